#pragma once

#include "support/DialoguesFactices.h"
#include "support/DossierTemporaire.h"
#include "support/FabriqueFactice.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace TestApp {

// A machine in a temporary folder for the start-up: the executable's folder "exe", the home folder "maison"
// (system folder and root of the volume), the shared application-data folder "partage"; fake dialogs and a fake
// window factory; the environment's globals empty before and after.
class MachineFactice
{
public:
    MachineFactice();
    ~MachineFactice();
    MachineFactice(const MachineFactice &) = delete;
    MachineFactice &operator=(const MachineFactice &) = delete;

    QString Executable() const;
    QString Maison() const;
    QString Partage() const;
    QString Ini() const;
    // Where the start-up puts its data without configuration: maison/MARBELOT/QUILLMARE/DATA.
    QString Habituel() const;
    // Fallback: partage/MARBELOT/Quillmare.
    QString Secours() const;
    // Writes the configuration file beside the executable.
    void EcrireIni(const QByteArray &contenu) const;
    // A path inside the machine's folder.
    QString Chemin(const QString &relatif) const;

    TestSupport::DialoguesFactices &Dialogues() { return *mDialogues; }
    TestSupport::FabriqueFactice &Fabrique() { return *mFabrique; }

    // The lines of the log of a data directory as "LEVEL message" ("INFO Base ouverte : quillmare.sqlite").
    static QStringList Journal(const QString &dossier);

private:
    TestSupport::DossierTemporaire mRacine;
    std::shared_ptr<TestSupport::DialoguesFactices> mDialogues;
    std::shared_ptr<TestSupport::FabriqueFactice> mFabrique;
};

// Empties the four globals of the environment.
void ViderEnvironnement();

// Makes a file or folder refuse writing, even to the superuser (an immutable attribute when the permissions are
// not enough); false when this system does not allow it. Rendu writable again by the object's destruction.
class LectureSeule
{
public:
    explicit LectureSeule(const QString &chemin);
    ~LectureSeule();
    LectureSeule(const LectureSeule &) = delete;
    LectureSeule &operator=(const LectureSeule &) = delete;
    bool Obtenue() const { return mObtenue; }

private:
    QString mChemin;
    bool mImmuable = false;
    bool mObtenue = false;
};

// The sqlite3 program on a database file, as another workstation's program: it runs the script it is given, waiting
// for a lock rather than failing when this process holds one a moment. Killed if still running when it goes.
class AutreProgramme
{
public:
    AutreProgramme(const QString &cli, const QString &fichier, const QByteArray &script);
    ~AutreProgramme();
    AutreProgramme(const AutreProgramme &) = delete;
    AutreProgramme &operator=(const AutreProgramme &) = delete;

    // True once the program has printed the line (.print), false when it ended or stayed silent a minute before.
    bool Attendre(const QByteArray &ligne);
    // The program's exit status once it has ended (-1 when it did not within a minute).
    int Terminer();
    QString Erreurs();

private:
    QProcess mProcessus;
    QByteArray mSortie;
};

// A script line for AutreProgramme that waits as long as the file exists.
QByteArray TantQueLeFichierExiste(const QString &fichier);

// Counts, while it lives, the openings of each file through the program's open (the database engine's included),
// by the file's cleaned path; the system's open again after it.
class CompteurOuvertures
{
public:
    CompteurOuvertures();
    ~CompteurOuvertures();
    CompteurOuvertures(const CompteurOuvertures &) = delete;
    CompteurOuvertures &operator=(const CompteurOuvertures &) = delete;

    int De(const QString &fichier) const;
    // The files opened more than once, each with its count ("path ×3").
    QStringList PlusDUneFois(const QString &sous = {}) const;
    void Oublier();

    // While one lives, the openings of the calling thread are not counted: the test's own look at the files.
    class Ignorees
    {
    public:
        Ignorees();
        ~Ignorees();
        Ignorees(const Ignorees &) = delete;
        Ignorees &operator=(const Ignorees &) = delete;
    };

private:
    std::shared_ptr<struct CompteOuvertures> mCompte;
};

} // namespace TestApp
