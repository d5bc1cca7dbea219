#pragma once

#include "DossierTemporaire.h"

#include <QString>
#include <memory>

class Connexion;

namespace TestSupport {

// A database file in a fresh temporary folder, opened the way the program opens it (foreign keys on) and
// brought to the current schema version by the real migration. Fails the current test when any of that fails.
class BaseTemporaire
{
public:
    BaseTemporaire();
    ~BaseTemporaire();

    const std::shared_ptr<Connexion> &Base() const { return mBase; }
    QString Chemin() const;
    const DossierTemporaire &Dossier() const { return mDossier; }

    // Makes writes to `table` fail from now on: a trigger raises `message` before each `operation` (INSERT,
    // UPDATE or DELETE) for which `condition` holds (an SQL expression that may use NEW. and OLD.; always
    // when empty). The failed statement is refused with the message as the engine's error text, which lets a
    // test make, say, the third insert of a transaction fail, or imitate a UNIQUE refusal.
    void FaireEchouer(const QString &table, const QString &operation = QStringLiteral("INSERT"),
        const QString &condition = QString(), const QString &message = QStringLiteral("échec provoqué"));
    // Removes every trigger set by FaireEchouer.
    void Retablir();

    // Number of rows of a table (-1 when it cannot be read).
    qint64 NombreLignes(const QString &table) const;

private:
    DossierTemporaire mDossier;
    std::shared_ptr<Connexion> mBase;
    int mNombreDeclencheurs = 0;
};

} // namespace TestSupport
