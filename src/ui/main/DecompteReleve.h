#pragma once

#include "import/CompteReleve.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <memory>

class IReleveParser;
class QWidget;
class TacheFond;
namespace FormatReleve {
enum class Formats : qint64;
}

// The count of a statement's operations for the options page: the whole file read on a worker, so that the window
// keeps answering meanwhile, and only the count, the reader's message and the number of lines set aside handed
// back; the operations themselves live and die on the worker. One count at a time.
class DecompteReleve
{
public:
    struct Resultat
    {
        QString Erreur; // the reader's message, empty when the file was read
        qsizetype Nombre = 0;
        qsizetype Ecartees = 0;       // operations left out
        qsizetype Avertissements = 0; // the reader's other warnings
        QList<CompteReleve> Comptes;  // several: the file holds several accounts' statements, one to choose
    };

    // `fenetre` is the window the count is for.
    explicit DecompteReleve(QWidget *fenetre);
    ~DecompteReleve();
    Q_DISABLE_COPY(DecompteReleve)

    // How the reader is created for a format (tests install a fake); nullptr puts back the statement readers.
    static void RemplacerFabriqueLecteur(
        std::function<std::unique_ptr<IReleveParser>(FormatReleve::Formats)> fabrique);

    // Counts `fichier`'s operations with the reader of `format`; `fin` runs on the window's thread with the
    // error the read raised (for the caller to rethrow once the window is as before) or the count. False when a
    // count is already under way.
    bool Lancer(const QString &fichier, FormatReleve::Formats format,
        std::function<void(std::exception_ptr, const Resultat &)> fin);
    // True from Lancer until `fin` has run or was dropped.
    bool EnCours() const;
    // The window closes: the count under way is finished and shown; or dropped.
    void Terminer();
    void Abandonner();

private:
    std::unique_ptr<TacheFond> mTache;
};
