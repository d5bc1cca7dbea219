// The first-run wizard's steps and its completion, each built alone, without the wizard around it.
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/ParametreRepository.h"
#include "support/EnvironnementFenetres.h"
#include "ui/settings/ConclusionAssistant.h"
#include "ui/settings/ConfigurationAssistant.h"
#include "ui/settings/EtapeDonnees.h"
#include "ui/settings/EtapeDossier.h"
#include "ui/settings/EtapeJournal.h"
#include "ui/settings/EtapeMotDePasse.h"
#include "ui/settings/EtapeRecapitulatif.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QLineEdit *Champ(const QWidget &etape, const QString &nom)
{
    auto *champ = etape.findChild<QLineEdit *>(nom);
    EXPECT_NE(champ, nullptr) << nom.toStdString();
    return champ;
}

// The field a refusal names, by its objectName; empty when it names none.
QString NomChamp(const RefusEtape &refus)
{
    return refus.Champ ? refus.Champ->objectName() : QString();
}

// Every step answered, a password chosen, the data in /srv/cabinet.
ConfigurationAssistant Reponses()
{
    ConfigurationAssistant configuration;
    configuration.Donnees = u"/srv/cabinet"_s;
    configuration.MotDePasseSaisi = u"Secret 2024"_s;
    configuration.Client.RaisonSociale = u"Société Générale de Boulangerie du Val"_s;
    configuration.Client.CompteAttente = u"471000"_s;
    configuration.Journal.NomJournal = u"Crédit Agricole"_s;
    configuration.Journal.CodeJournal = u"CA"_s;
    configuration.Journal.CompteBanque = u"512100"_s;
    return configuration;
}

} // namespace

// The start-up folder is proposed until another is chosen; a cancelled choice keeps the folder chosen before.
TEST(EtapesPremierLancement, DonneesProposeLeDossierChoisiSinonCeluiDuDemarrage)
{
    TestSupport::EnvironnementFenetres env;
    TestSupport::DossierTemporaire autre;
    EtapeDonnees etape(nullptr);
    etape.PreparerTextes();
    EXPECT_EQ(etape.CheminInitial(), Environnement::RepertoireDonnees);
    EXPECT_EQ(etape.CheminPropose(), Environnement::RepertoireDonnees);
    EXPECT_TRUE(etape.Refus().Accepte());

    env.Dialogues().RepondreFichier(autre.Chemin());
    etape.findChild<QPushButton *>(u"BoutonChoisirChemin"_s)->click();
    env.Dialogues().RepondreFichier(QString());
    etape.findChild<QPushButton *>(u"BoutonChoisirChemin"_s)->click();
    EXPECT_EQ(Champ(etape, u"ChampChemin"_s)->text(), autre.Chemin());
    EXPECT_EQ(etape.CheminPropose(), autre.Chemin());
    EXPECT_EQ(etape.CheminInitial(), Environnement::RepertoireDonnees);

    // A folder closed to writing is refused without a field to fill again.
    env.Dialogues().RepondreFichier(u"/proc"_s);
    etape.findChild<QPushButton *>(u"BoutonChoisirChemin"_s)->click();
    const RefusEtape refus = etape.Refus();
    EXPECT_EQ(refus.Message, u"Ce répertoire n'autorise pas l'écriture. Choisissez-en un autre."_s);
    EXPECT_EQ(refus.Champ, nullptr);
}

TEST(EtapesPremierLancement, MotDePasseFacultatifSaisiDeuxFois)
{
    TestSupport::EnvironnementFenetres env;
    EtapeMotDePasse etape(nullptr);
    QLineEdit *mdp = Champ(etape, u"ChampMdp"_s);
    QLineEdit *confirmation = Champ(etape, u"ChampConfirmation"_s);
    EXPECT_TRUE(etape.Refus().Accepte());
    EXPECT_TRUE(etape.MotDePasseSaisi().isEmpty());

    // Two entries that differ are both cleared, the first to be typed again.
    mdp->setText(u"Secret-2024"_s);
    confirmation->setText(u"Secret-2025"_s);
    RefusEtape refus = etape.Refus();
    EXPECT_EQ(refus.Message, u"Les deux saisies ne correspondent pas."_s);
    EXPECT_EQ(NomChamp(refus), u"ChampMdp"_s);
    EXPECT_TRUE(mdp->text().isEmpty());
    EXPECT_TRUE(confirmation->text().isEmpty());

    // A password too short keeps what was typed.
    mdp->setText(u"abc"_s);
    confirmation->setText(u"abc"_s);
    refus = etape.Refus();
    EXPECT_EQ(refus.Message, u"Le mot de passe doit compter au moins 8 caractères."_s);
    EXPECT_EQ(mdp->text(), u"abc"_s);

    // Kept as typed, spaces included.
    mdp->setText(u" Secret 2024 "_s);
    confirmation->setText(u" Secret 2024 "_s);
    EXPECT_TRUE(etape.Refus().Accepte());
    EXPECT_EQ(etape.MotDePasseSaisi(), u" Secret 2024 "_s);
}

// The client file and the journal: each required field refused in its order, naming itself; what is collected is
// trimmed, the journal's code in capitals, both active.
TEST(EtapesPremierLancement, DossierEtJournalObligatoiresPuisCollectes)
{
    TestSupport::EnvironnementFenetres env;
    EtapeDossier dossier(nullptr);
    EtapeJournal journal(nullptr);
    dossier.PreparerTextes();
    journal.PreparerTextes();
    const struct
    {
        EtapeAssistant *Etape;
        QString Champ;
        QString Message;
    } requis[] = {
        {&dossier, u"ChampRaisonSociale"_s, u"La raison sociale est obligatoire."_s},
        {&dossier, u"ChampCompteAttente"_s, u"Le compte d'attente est obligatoire."_s},
        {&journal, u"ChampNomJournal"_s, u"Le nom du journal est obligatoire."_s},
        {&journal, u"ChampCodeJournal"_s, u"Le code journal est obligatoire."_s},
        {&journal, u"ChampCompteBanque"_s, u"Le compte comptable de banque est obligatoire."_s},
    };
    Champ(dossier, u"ChampCompteAttente"_s)->clear();
    Champ(journal, u"ChampCompteBanque"_s)->clear();
    for (const auto &r : requis) {
        const RefusEtape refus = r.Etape->Refus();
        EXPECT_EQ(refus.Message, r.Message) << r.Champ.toStdString();
        EXPECT_EQ(NomChamp(refus), r.Champ);
        Champ(*r.Etape, r.Champ)->setText(u"  x "_s);
    }
    EXPECT_TRUE(dossier.Refus().Accepte());
    EXPECT_TRUE(journal.Refus().Accepte());

    Champ(dossier, u"ChampRaisonSociale"_s)->setText(u" Boulangerie Martin "_s);
    Champ(dossier, u"ChampCompteAttente"_s)->setText(u" 471000 "_s);
    Champ(journal, u"ChampNomJournal"_s)->setText(u" Banque Populaire "_s);
    Champ(journal, u"ChampCodeJournal"_s)->setText(u" bp "_s);
    Champ(journal, u"ChampCompteBanque"_s)->setText(u" 512000 "_s);
    const Dossier client = dossier.DossierSaisi();
    EXPECT_EQ(client.RaisonSociale, u"Boulangerie Martin"_s);
    EXPECT_EQ(client.CompteAttente, u"471000"_s);
    EXPECT_TRUE(client.Actif);
    const JournalBanque banque = journal.JournalSaisi();
    EXPECT_EQ(banque.NomJournal, u"Banque Populaire"_s);
    EXPECT_EQ(banque.CodeJournal, u"BP"_s);
    EXPECT_EQ(banque.CompteBanque, u"512000"_s);
    EXPECT_TRUE(banque.Actif);
}

TEST(EtapesPremierLancement, RecapitulatifDeCeQuiSeraEnregistre)
{
    TestSupport::EnvironnementFenetres env;
    EtapeRecapitulatif etape(nullptr);
    QLabel *recapitulatif = etape.findChild<QLabel *>(u"Recapitulatif"_s);
    ASSERT_NE(recapitulatif, nullptr);
    // Empty, it is not a stop of the keyboard.
    EXPECT_EQ(recapitulatif->focusPolicy(), Qt::NoFocus);

    const ConfigurationAssistant configuration = Reponses();
    etape.RemplirRecapitulatif(configuration);
    EXPECT_EQ(recapitulatif->text(),
        u"Données            : /srv/cabinet\n"
        u"Mot de passe       : défini\n"
        u"\n"
        u"Dossier            : Société Générale de Boulangerie du Val\n"
        u"Compte d'attente   : 471000\n"
        u"\n"
        u"Journal            : Crédit Agricole\n"
        u"Code journal       : CA\n"
        u"Compte de banque   : 512100\n"_s);
    EXPECT_FALSE(recapitulatif->text().contains(configuration.MotDePasseSaisi));
    EXPECT_EQ(recapitulatif->focusPolicy(), Qt::StrongFocus);
    // A caption longer than the column is kept whole.
    EXPECT_EQ(EtapeRecapitulatif::Ligne(u"Un libellé bien trop long"_s, u"v"_s),
        u"Un libellé bien trop long : v\n"_s);
}

// The completion stores the answers it is handed, all or nothing, and says what came of it: a failure with its
// reason and nothing stored, then, once the database takes them, every record in the folder the program works on.
TEST(EtapesPremierLancement, ConclusionEnregistreLesReponsesRecues)
{
    TestSupport::EnvironnementFenetres env;
    QWidget fenetre;
    ConfigurationAssistant configuration = Reponses();
    configuration.Donnees = Environnement::RepertoireDonnees;
    ConclusionAssistant conclusion(&fenetre, Environnement::RepertoireDonnees);

    env.Base().FaireEchouer(u"journal_banque"_s);
    ASSERT_EQ(conclusion.Terminer(configuration), ConclusionAssistant::Issue::Echec);
    EXPECT_TRUE(conclusion.Echec().startsWith(u"Le journal n'a pas pu être créé : "_s))
        << conclusion.Echec().toStdString();
    EXPECT_EQ(env.Base().NombreLignes(u"dossier"_s), 0);
    EXPECT_FALSE(ParametreRepository(Environnement::Base).Charger()->AssistantTermine);

    env.Base().Retablir();
    ASSERT_EQ(conclusion.Terminer(configuration), ConclusionAssistant::Issue::Enregistree);
    EXPECT_TRUE(conclusion.Echec().isEmpty());
    const QList<Dossier> dossiers = DossierRepository(Environnement::Base).ListerTous();
    ASSERT_EQ(dossiers.size(), 1);
    EXPECT_EQ(dossiers[0].RaisonSociale, u"Société Générale de Boulangerie du Val"_s);
    EXPECT_EQ(JournalBanqueRepository(Environnement::Base).ListerParDossier(dossiers[0].Id).size(), 1);
    const Parametre parametre = *ParametreRepository(Environnement::Base).Charger();
    EXPECT_TRUE(parametre.AssistantTermine);
    EXPECT_TRUE(parametre.MotDePasseDefini());
    EXPECT_TRUE(env.Dialogues().Affichages().isEmpty());
}
