/*
 * Holds the state behind the Dialogues interface in function-local statics: the installed
 * implementation, made as Qt's on first use when none is installed, and the folder of the last PDF
 * saved. The save and folder choosers pick the start folder here, then call the implementation's
 * protected dialog.
 */
#include "ui/common/Dialogues.h"

#include "platform/DossiersSysteme.h"

#include <QDir>
#include <QFileInfo>

namespace {
std::shared_ptr<Dialogues> &Installes()
{
    static std::shared_ptr<Dialogues> dialogues;
    return dialogues;
}
// The folder of the last PDF chosen in a save dialog: the printed lists and the preview all start there, so that
// the documents of one task land together.
QString &DernierDossierPdf()
{
    static QString dossier;
    return dossier;
}

bool EstDossier(const QString &chemin)
{
    return !chemin.isEmpty() && QFileInfo(chemin).isDir();
}

} // namespace

Dialogues::~Dialogues() = default;

QString Dialogues::ChoisirFichierAEnregistrer(QWidget *parent, const QString &titre,
    const QString &nomPropose, const QString &dossierInitial, const QString &filtre)
{
    const QString dossier = dossierInitial.isEmpty() ? DossierEnregistrement() : dossierInitial;
    const QString fichier = OuvrirEnregistrement(parent, titre, nomPropose, dossier, filtre);
    // Only a non-empty path ending in .pdf, in any case, moves the remembered folder:
    // "Rapport.PDF" counts, and a cancel leaves it as it was.
    if (!fichier.isEmpty() && fichier.endsWith(u".pdf", Qt::CaseInsensitive))
        DernierDossierPdf() = QFileInfo(fichier).absolutePath();
    return fichier;
}

QString Dialogues::ChoisirDossier(QWidget *parent, const QString &titre, const QString &dossierInitial)
{
    return OuvrirChoixDossier(parent, titre, DossierExistantOuDocuments(dossierInitial));
}

QString Dialogues::DossierEnregistrement()
{
    return DossierExistantOuDocuments(DernierDossierPdf());
}

QString Dialogues::DossierExistantOuDocuments(const QString &dossier)
{
    // An existing folder comes back absolute and cleaned; an empty or missing one falls through.
    if (EstDossier(dossier))
        return QDir::cleanPath(QFileInfo(dossier).absoluteFilePath());
    if (const QString documents = DossiersSysteme::Courant().Documents(); EstDossier(documents))
        return documents;
    return QDir::homePath();
}

void Dialogues::OublierDernierDossierPdf()
{
    DernierDossierPdf().clear();
}

Dialogues &Dialogues::Courant()
{
    auto &installes = Installes();
    if (!installes)
        installes = DialoguesDeQt();
    return *installes;
}

std::shared_ptr<Dialogues> Dialogues::CourantPartage()
{
    // Called first so that an empty slot is filled with Qt's dialogs before the pointer is shared.
    Courant();
    return Installes();
}

void Dialogues::Installer(std::shared_ptr<Dialogues> dialogues)
{
    Installes() = std::move(dialogues);
}
