#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "ui/clients/FenetreEnregistrements.h"

#include <QHash>
#include <memory>
#include <optional>

class JournalBanqueRepository;
class LectureSansAttente;
class QComboBox;

// The modal window listing the bank journals of one client file, chosen in a pop-up menu, or of all: live search
// on the name, the code and the bank account, sort by a clicked column, creation (for the chosen client file) and
// modification through the edit dialog (opened by the window factory), deletion of a journal without batches or
// deactivation of one with batches, and the printed list. Create it, exec() it, let it go: every change is stored
// when it is made. Database read failures are shown in a message box and leave the window usable.
class WndJournaux : public FenetreEnregistrements<JournalBanque>
{
    Q_OBJECT

public:
    explicit WndJournaux(QWidget *parent = nullptr);
    ~WndJournaux() override;

private:
    QLabel *LibelleFiltre = nullptr;
    QComboBox *FiltreDossier = nullptr;

    void FiltreDossier_SelectionChanged();
    void BoutonNouveau_Pressed() override;

    void done(int resultat) override;
    void AppliquerTheme() override;
    void LireALOuverture() override;
    // Reads the client files of the filter, then the journals.
    void ChargerDossiers();
    std::optional<Dossier> DossierFiltre() const;
    Lecture PreparerLecture() const override;
    // The company name of a client file of the filter's list, "(dossier supprimé)" when none has this id.
    QString NomDossier(qint64 dossierId) const;
    QString TexteAucuneLigne() const override;
    QString EchecLecture() const override;
    void MettreAJourBoutons() override;
    std::optional<JournalBanque> JournalSelectionne() const { return Selection(); }
    void ModifierLigne(const JournalBanque &j) override;
    void SupprimerLigne(const JournalBanque &j) override;
    void ProposerDesactivation(
        const JournalBanque &journal, qint64 nombreLots, JournalBanqueRepository &depot);
    QString SousTitreImpression() const override;
    void DocumentEnregistre(const QString &fichier, qint64 lignes) override;

    QStringList Cellules(const JournalBanque &journal) const override;
    CleTri Cle(const JournalBanque &journal, qint64 colonne) const override;

    QList<Dossier> mDossiers;
    // Company name by client-file id, the first client file of mDossiers winning, as the filter's rows show them.
    QHash<qint64, QString> mNomsDossiers;
    // Rank of each client file's name in the ascending order of column 0, and the rank of "(dossier supprimé)":
    // sorting by client file then compares integers.
    QHash<qint64, qint64> mRangsNoms;
    qint64 mRangDossierSupprime = 0;
    std::unique_ptr<LectureSansAttente> mLectureDossiers;
};
