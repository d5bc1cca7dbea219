#pragma once

#include "records/Dossier.h"
#include "ui/clients/FenetreEnregistrements.h"

#include <optional>

// The modal window listing every client file, active or not, with its numbers of bank journals and keyword
// rules: live search on the company name and the suspense account, sort by a clicked column, creation and
// modification through the edit dialog (opened by the window factory), deletion with everything that belongs to
// the client file after a confirmation, and the printed list. Create it, exec() it, let it go: every change is
// stored when it is made. Database read failures are shown in a message box and leave the window usable.
class WndDossiers : public FenetreEnregistrements<Dossier>
{
    Q_OBJECT

public:
    explicit WndDossiers(QWidget *parent = nullptr);

private:
    void BoutonNouveau_Pressed() override;
    Lecture PreparerLecture() const override;
    void ModifierLigne(const Dossier &dossier) override;
    void SupprimerLigne(const Dossier &d) override;
    QString SousTitreImpression() const override;
    std::optional<std::pair<QString, QString>> TotalImpression() const override;
    void DocumentEnregistre(const QString &fichier, qint64 lignes) override;

    QStringList Cellules(const Dossier &dossier) const override;
};
