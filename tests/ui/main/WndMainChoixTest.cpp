// Opening, page navigation, the choice page, the options page and the management windows of the main window.
#include "FenetrePrincipaleTest.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/ParametreRepository.h"
#include "storage/VentilationRepository.h"
#include "support/DossierTemporaire.h"
#include "support/Molette.h"
#include "support/Remplacements.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <chrono>
#include <functional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

// Three shorthands read by every case below: the index of the stacked page panel, a label's text
// by object name, and whether the next-step button can be pressed.
class WndMainChoixTest : public FenetrePrincipaleTest
{
protected:
    // Index 0 is the choice page, 1 the options page and 3 the management page, as the titles
    // checked in ChaquePageASonEnTeteEtSaRangeeDuBas show.
    int Page() { return C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(); }
    QString Texte(const QString &nom) { return C<QLabel>(nom)->text(); }
    // The cases below find it enabled exactly when the missing-choice message takes the success
    // colour.
    bool SuivantActif() { return C<QPushButton>(u"BoutonSuivant"_s)->isEnabled(); }
};

// With no client file stored, both menus hold only their placeholder, the warning-coloured message
// asks for a first client file, and no call to open the first-run wizard is recorded.
TEST_F(WndMainChoixTest, UneBaseVideDemandeDeCreerUnDossier)
{
    Ouvrir();
    // The title joins the product name and the short version; on page 0 the page header repeats
    // the same text.
    EXPECT_EQ(mFenetre->windowTitle(), u"Quillmare "_s + Environnement::VersionCourte());
    EXPECT_EQ(Texte(u"TitrePage"_s), mFenetre->windowTitle());
    EXPECT_EQ(ElementsCombo(u"ChoixDossier"_s), QStringList {u"— Choisissez un dossier —"_s});
    EXPECT_EQ(ElementsCombo(u"ChoixJournal"_s), QStringList {u"— Choisissez d'abord un dossier —"_s});
    EXPECT_EQ(Texte(u"MessageManquant"_s), u"Aucun dossier n'existe encore. Créez-en un pour commencer."_s);
    EXPECT_EQ(CouleurTexte(u"MessageManquant"_s), Theme::CouleurAvertissement().name());
    EXPECT_FALSE(SuivantActif());
    EXPECT_FALSE(mEnv.Fabrique().Appels.contains(u"OuvrirPremierLancement"_s));
}

// Client files and journals are inserted out of order and with inactive ones among them, so the
// lists must both filter and sort by name.
TEST_F(WndMainChoixTest, LesListesNeProposentQueLesActifsDansLOrdreDesNoms)
{
    const Dossier zeta = AjouterDossier(u"zeta"_s);
    const Dossier alpha = AjouterDossier(u"Alpha"_s);
    // The third argument is the waiting account and false marks the client file inactive, so it
    // never reaches the menu.
    AjouterDossier(u"Inactif"_s, u"471000"_s, false);
    // Journals appear as the name, two spaces, then the code in brackets, as the expected lists
    // below show.
    AjouterJournal(alpha.Id, u"société générale"_s, u"SG"_s);
    AjouterJournal(alpha.Id, u"Banque"_s, u"BQ"_s);
    AjouterJournal(alpha.Id, u"Ancien"_s, u"AN"_s, u"512000"_s, false);
    AjouterJournal(zeta.Id, u"Fermé"_s, u"FE"_s, u"512000"_s, false);
    Ouvrir();
    EXPECT_EQ(ElementsCombo(u"ChoixDossier"_s),
        (QStringList {u"— Choisissez un dossier —"_s, u"Alpha"_s, u"zeta"_s}));

    // Index 1 is Alpha, since the placeholder takes index 0; its inactive journal Ancien is left
    // out of the list.
    C<QComboBox>(u"ChoixDossier"_s)->setCurrentIndex(1);
    EXPECT_EQ(ElementsCombo(u"ChoixJournal"_s),
        (QStringList {u"— Choisissez un journal —"_s, u"Banque  (BQ)"_s, u"société générale  (SG)"_s}));

    // zeta's only journal is inactive, so its list holds just the placeholder and the message
    // turns to asking for a journal, in the warning colour.
    C<QComboBox>(u"ChoixDossier"_s)->setCurrentIndex(2);
    EXPECT_EQ(ElementsCombo(u"ChoixJournal"_s), QStringList {u"— Choisissez un journal —"_s});
    EXPECT_EQ(Texte(u"MessageManquant"_s),
        u"Ce dossier n'a aucun journal de banque. Créez-en un pour continuer."_s);
    EXPECT_EQ(CouleurTexte(u"MessageManquant"_s), Theme::CouleurAvertissement().name());

    // Back on the placeholder, the journal menu returns to its choose-a-client-file-first text.
    C<QComboBox>(u"ChoixDossier"_s)->setCurrentIndex(0);
    EXPECT_EQ(ElementsCombo(u"ChoixJournal"_s), QStringList {u"— Choisissez d'abord un dossier —"_s});
}

// Changing the client file reads its journals without counting their batches, which this page never shows: that
// count walks the whole history of each journal, on the window's thread, at every keystroke in the choice. With
// the batch table out of reach, the journals are still offered.
TEST_F(WndMainChoixTest, ChangerDeDossierNeCompteAucunTraitement)
{
    const Dossier alpha = AjouterDossier(u"Alpha"_s);
    AjouterJournal(alpha.Id, u"Banque"_s, u"BQ"_s);
    Ouvrir();
    // After the rename, any query on lot_traitement fails, so the journal list below can only fill
    // if changing the client file never reads that table.
    Environnement::Base->Executer("ALTER TABLE lot_traitement RENAME TO lot_hors_de_portee");
    C<QComboBox>(u"ChoixDossier"_s)->setCurrentIndex(1);
    EXPECT_EQ(
        ElementsCombo(u"ChoixJournal"_s), (QStringList {u"— Choisissez un journal —"_s, u"Banque  (BQ)"_s}));
}

// A name holding a bidirectional override or a line separator is offered as it reads, in its order and on one
// line, in the lists of choices and in the recapitulation; the client file chosen is still the stored one.
TEST_F(WndMainChoixTest, LesChoixMontrentLesControlesNeutralises)
{
    // The right-to-left override at the start of the name is shown as a space, so the text reads
    // in stored order.
    const Dossier d = AjouterDossier(u"\u202Eexe.pdf7"_s);
    // Both the line separator in the name and the isolate mark in the code are also shown as
    // spaces.
    AjouterJournal(d.Id, u"Banque\u2028Populaire"_s, u"B\u2067P"_s);
    Ouvrir();
    EXPECT_EQ(
        ElementsCombo(u"ChoixDossier"_s), (QStringList {u"— Choisissez un dossier —"_s, u" exe.pdf7"_s}));
    C<QComboBox>(u"ChoixDossier"_s)->setCurrentIndex(1);
    EXPECT_EQ(ElementsCombo(u"ChoixJournal"_s),
        (QStringList {u"— Choisissez un journal —"_s, u"Banque Populaire  (B P)"_s}));
    // Choisir takes the client-file index, the journal index and a statement path.
    Choisir(1, 1, Releve(u"qif_simple.qif"_s));
    C<QPushButton>(u"BoutonSuivant"_s)->click();
    // The recapitulation shows two spaces after the colon: the label's own and the one the
    // override became.
    EXPECT_TRUE(
        Texte(u"Recapitulatif"_s).contains(u"Dossier          :  exe.pdf7\nJournal de banque : B P\n"_s))
        << Texte(u"Recapitulatif"_s).toStdString();
}

// A wheel turned over the menus of the choice page on the pointer's way changes neither the client file nor the
// journal that the next run would store into, and takes no focus; a menu that has the focus still turns.
TEST_F(WndMainChoixTest, LaMoletteNeChangeUnChoixQueSiLeMenuALeFocus)
{
    const Dossier a = AjouterDossier(u"Alpha"_s);
    AjouterJournal(a.Id, u"Banque"_s, u"BQ"_s);
    AjouterJournal(a.Id, u"Caisse"_s, u"CA"_s);
    AjouterDossier(u"Beta"_s);
    Ouvrir();
    // The window is made active first so focus can move at all; otherwise the focus checks below
    // would prove nothing.
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    Choisir(1, 1, Releve(u"qif_simple.qif"_s));
    auto *parcourir = C<QPushButton>(u"BoutonParcourir"_s);
    // Focus is put on Browse, away from both menus, so the wheel passes over menus that do not
    // hold it.
    parcourir->setFocus(Qt::TabFocusReason);
    for (const QString &nom : {u"ChoixDossier"_s, u"ChoixJournal"_s}) {
        SCOPED_TRACE(nom.toStdString());
        // After the turn the index is still 1 and focus has not moved: the wheel was ignored.
        TestSupport::TournerMolette(C<QComboBox>(nom));
        EXPECT_EQ(C<QComboBox>(nom)->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), parcourir);
    }
    // Once it has the focus, the journal menu does turn, moving from Banque to Caisse.
    C<QComboBox>(u"ChoixJournal"_s)->setFocus(Qt::TabFocusReason);
    TestSupport::TournerMolette(C<QComboBox>(u"ChoixJournal"_s));
    EXPECT_EQ(C<QComboBox>(u"ChoixJournal"_s)->currentText(), u"Caisse  (CA)"_s);
}

TEST_F(WndMainChoixTest, LeMessageDitCeQuiManqueEncore)
{
    const Dossier d = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(d.Id, u"Banque"_s, u"BQ"_s);
    const QString qif = Releve(u"qif_simple.qif"_s);
    Ouvrir();
    // Each case gives the two menu indexes, whether a file is taken, and the message and colour
    // expected for that state.
    struct Cas
    {
        int Dossier;
        int Journal;
        bool Fichier;
        QString Message;
        QColor Couleur;
    };
    const QString debut = u"Pour continuer, choisissez encore "_s;
    // The cases move forward until all is chosen, then back. Since the file stays once taken, the
    // last two cases only clear menu choices.
    const QList<Cas> cas {
        {0, 0, false, debut + u"un dossier, un journal de banque et un fichier de relevé."_s,
            Theme::CouleurTexteSecondaire()},
        {1, 0, false, debut + u"un journal de banque et un fichier de relevé."_s,
            Theme::CouleurTexteSecondaire()},
        {1, 1, false, debut + u"un fichier de relevé."_s, Theme::CouleurTexteSecondaire()},
        {1, 1, true, u"Tout est prêt. Cliquez sur « Étape suivante »."_s, Theme::CouleurSucces()},
        {1, 0, true, debut + u"un journal de banque."_s, Theme::CouleurTexteSecondaire()},
        {0, 0, true, debut + u"un dossier et un journal de banque."_s, Theme::CouleurTexteSecondaire()},
    };
    // A path is passed to Choisir only the first time a case asks for a file. Later cases rely on
    // an empty path leaving the taken file in place.
    bool fichierPris = false;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Message.toStdString());
        Choisir(c.Dossier, c.Journal, c.Fichier && !fichierPris ? qif : QString());
        fichierPris = fichierPris || c.Fichier;
        EXPECT_EQ(Texte(u"MessageManquant"_s), c.Message);
        EXPECT_EQ(CouleurTexte(u"MessageManquant"_s), c.Couleur.name());
        // The next-step button is enabled only in the ready case, the one shown in the success
        // colour.
        EXPECT_EQ(SuivantActif(), c.Couleur == Theme::CouleurSucces());
    }

    // A file removed after it was taken counts as missing, its name staying in the field.
    Choisir(1, 1, QString());
    ASSERT_TRUE(SuivantActif());
    // Switching the journal away and back makes the page check again what is missing; by then the
    // file is gone.
    QFile::remove(qif);
    C<QComboBox>(u"ChoixJournal"_s)->setCurrentIndex(0);
    C<QComboBox>(u"ChoixJournal"_s)->setCurrentIndex(1);
    EXPECT_EQ(Texte(u"MessageManquant"_s), debut + u"un fichier de relevé."_s);
    EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), u"qif_simple.qif"_s);
    // No error line appears for the vanished file here, unlike a missing file picked through the
    // dialog in the next case.
    EXPECT_TRUE(Texte(u"ErreurFichier"_s).isEmpty());
}

TEST_F(WndMainChoixTest, LeFichierChoisiEstReconnuAussitot)
{
    Ouvrir();
    struct Cas
    {
        QString Chemin;
        QString Erreur;
        QString SousTitre; // empty: unchanged
    };
    // The file holds plain text that is neither OFX nor QIF, written into the test base's folder.
    const QString inconnu = mEnv.Base().Dossier().Ecrire(u"notes.txt"_s, "bonjour\r\n");
    // Accepted and refused files alternate, so each refusal is checked against the subtitle left
    // by the case before it.
    const QList<Cas> cas {
        {Releve(u"qif_simple.qif"_s), QString(), u"Format reconnu : QIF."_s},
        {inconnu, u"Ce fichier n'est ni un relevé OFX ni un relevé QIF."_s, QString()},
        {mEnv.Base().Dossier().Fichier(u"absent.qif"_s), u"Ce fichier n'existe plus."_s, QString()},
        {Releve(u"ofx2_simple.ofx"_s), QString(), u"Format reconnu : OFX 2."_s},
        {Releve(u"ofx1_simple.ofx"_s), QString(), u"Format reconnu : OFX."_s},
    };
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        const QString sousTitreAvant = Texte(u"SousTitre"_s);
        // The dialog helper is set to answer the next file request with this path; the click on
        // Browse then uses that answer.
        mEnv.Dialogues().RepondreFichier(c.Chemin);
        // Browse holds the focus, so the announcement checked below has a known place to go.
        C<QPushButton>(u"BoutonParcourir"_s)->setFocus(Qt::TabFocusReason);
        C<QPushButton>(u"BoutonParcourir"_s)->click();
        // A refusal is said where the focus is, the window only painting it.
        if (!c.Erreur.isEmpty()) {
            EXPECT_EQ(Accessibilite::AnnonceEnCours(), c.Erreur);
        }
        EXPECT_EQ(mEnv.Dialogues().Dernier().Titre, u"Choisissez le relevé bancaire"_s);
        // Even a refused or missing file has its name shown in the field.
        EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), QFileInfo(c.Chemin).fileName());
        EXPECT_EQ(Texte(u"ErreurFichier"_s), c.Erreur);
        // A refusal keeps the subtitle from before; a recognised file replaces it with its format.
        EXPECT_EQ(Texte(u"SousTitre"_s), c.SousTitre.isEmpty() ? sousTitreAvant : c.SousTitre);
    }
    // Cancelling the dialog keeps the file taken before.
    mEnv.Dialogues().RepondreFichier(QString());
    C<QPushButton>(u"BoutonParcourir"_s)->click();
    EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), u"ofx1_simple.ofx"_s);
    // The error label keeps its error colour, even though the last recognised file left it empty.
    EXPECT_EQ(CouleurTexte(u"ErreurFichier"_s), Theme::CouleurErreur().name());
}

TEST_F(WndMainChoixTest, LeReleveSOuvreDansLeDossierDuDernierReleveChoisi)
{
    const TestSupport::DossierTemporaire dossier;
    const QString documents = dossier.Fichier(u"Documents"_s);
    const QString releves = dossier.Fichier(u"Relevés 2024"_s);
    ASSERT_TRUE(QDir().mkpath(documents) && QDir().mkpath(releves));
    const QString ini = dossier.Fichier(u"quillmare.ini"_s);
    // The documents folder is fixed to this temporary one, so the first dialog is expected to open
    // there.
    const TestSupport::DocumentsFixes documentsFixes(documents);
    // The configuration points at a new ini file in the temporary folder; the guard clears it on
    // every way out so later cases start without it.
    Environnement::Configuration = std::make_shared<IniFile>(ini);
    const auto remettre = qScopeGuard([] { Environnement::Configuration.reset(); });
    // The helper answers one dialog with the given path and returns the folder that dialog opened
    // in, checking the title and that no filter is set.
    auto parcourir = [&](const QString &reponse) {
        mEnv.Dialogues().RepondreFichier(reponse);
        C<QPushButton>(u"BoutonParcourir"_s)->click();
        const auto affiche = mEnv.Dialogues().Dernier();
        EXPECT_EQ(affiche.Titre, u"Choisissez le relevé bancaire"_s);
        EXPECT_TRUE(affiche.Filtre.isEmpty());
        return affiche.DossierInitial;
    };

    // First use: the documents folder; a cancelled dialog remembers nothing.
    Ouvrir();
    EXPECT_EQ(parcourir(QString()), documents);
    // The dialog opens before its answer is taken, so this one still starts in documents; only the
    // next one opens in the statements folder.
    EXPECT_EQ(parcourir(QDir(releves).filePath(u"banque.qif"_s)), documents);
    EXPECT_EQ(parcourir(QString()), releves);
    EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), u"banque.qif"_s);

    // Kept in the configuration file, so the next start opens there too.
    mFenetre->close();
    // A new IniFile on the same path reads back what the window wrote: the RELEVES key under
    // CHEMINS holds the statements folder.
    Environnement::Configuration = std::make_shared<IniFile>(ini);
    EXPECT_EQ(Environnement::Configuration->Lire(u"CHEMINS"_s, u"RELEVES"_s), releves);
    Ouvrir();
    EXPECT_EQ(parcourir(QString()), releves);

    // A remembered folder that is gone: the documents folder again.
    ASSERT_TRUE(QDir(releves).removeRecursively());
    EXPECT_EQ(parcourir(QString()), documents);

    // A configuration that cannot be written: the file is taken all the same and the failure is logged only.
    Environnement::Configuration = std::make_shared<IniFile>(u"/proc/quillmare-absent/quillmare.ini"_s);
    const QString qif = Releve(u"qif_simple.qif"_s);
    // The remembered folder was deleted before, so this dialog opens in documents; the answer is
    // still taken.
    EXPECT_EQ(parcourir(qif), documents);
    EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), u"qif_simple.qif"_s);
    // The failure produces no message box and exactly one log line naming it.
    EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());
    EXPECT_TRUE(mEnv.LignesJournal().filter(u"Dossier des relevés non mémorisé ("_s).size() == 1)
        << mEnv.LignesJournal().join(u'\n').toStdString();
}

TEST_F(WndMainChoixTest, ChaquePageASonEnTeteEtSaRangeeDuBas)
{
    const Dossier d = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(d.Id, u"Banque"_s, u"BQ"_s);
    Ouvrir();
    Choisir(1, 1, Releve(u"qif_simple.qif"_s));
    struct Cas
    {
        int Page;
        QString Titre, SousTitre, Suivant, Quitter;
        bool SuivantVisible, BasesVisible;
    };
    // The pages are visited in the order options, choice, then management. Off page 0 the Bases
    // and Options buttons are hidden, and on page 3 the next-step button is hidden too.
    const QList<Cas> cas {
        {1, u"Options de traitement"_s, u"Vérifiez le récapitulatif, puis lancez le traitement."_s,
            u"Lancer le traitement"_s, u"Étape précédente"_s, true, false},
        {0, u"Quillmare "_s + Environnement::VersionCourte(),
            u"Choisissez le dossier, le journal et le fichier à traiter."_s, u"Étape suivante"_s,
            u"Quitter"_s, true, true},
        {3, u"Gestion des bases"_s, u"Dossiers clients, journaux de banque et règles de ventilation."_s,
            u"Étape suivante"_s, u"Retour à l'accueil"_s, false, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Page);
        // From page 1, the Quitter button, labelled Étape précédente there, leads back to page 0.
        if (c.Page == 3)
            C<QPushButton>(u"BoutonBases"_s)->click();
        else if (c.Page == 1)
            AllerAuxOptions();
        else
            C<QPushButton>(u"BoutonQuitter"_s)->click();
        EXPECT_EQ(Page(), c.Page);
        EXPECT_EQ(Texte(u"TitrePage"_s), c.Titre);
        EXPECT_EQ(Texte(u"SousTitre"_s), c.SousTitre);
        EXPECT_EQ(C<QPushButton>(u"BoutonSuivant"_s)->text(), c.Suivant);
        EXPECT_EQ(C<QPushButton>(u"BoutonQuitter"_s)->text(), c.Quitter);
        EXPECT_EQ(C<QPushButton>(u"BoutonSuivant"_s)->isVisible(), c.SuivantVisible);
        EXPECT_EQ(C<QPushButton>(u"BoutonBases"_s)->isVisible(), c.BasesVisible);
        EXPECT_EQ(C<QPushButton>(u"BoutonOptions"_s)->isVisible(), c.BasesVisible);
    }
}

TEST_F(WndMainChoixTest, LaGestionRamèneAuxChoixRetenusEtGardeLeFichier)
{
    const Dossier a = AjouterDossier(u"Alpha"_s);
    const Dossier b = AjouterDossier(u"Beta"_s);
    AjouterJournal(a.Id, u"Banque A1"_s, u"A1"_s);
    AjouterJournal(a.Id, u"Banque A2"_s, u"A2"_s);
    AjouterJournal(b.Id, u"Banque B"_s, u"BB"_s);
    Ouvrir();
    // Alpha is chosen with its second journal, Banque A2.
    Choisir(1, 2, Releve(u"qif_simple.qif"_s));
    AllerAuxOptions();
    ASSERT_EQ(Page(), 1);
    // The bottom-left button on the options page goes back to page 0.
    C<QPushButton>(u"BoutonQuitter"_s)->click();
    // Page 1 back to page 0 keeps everything as it was; a choice made by hand afterwards is not remembered.
    EXPECT_EQ(C<QComboBox>(u"ChoixJournal"_s)->currentIndex(), 2);
    // Beta and its only journal are chosen by hand, keeping the file already taken.
    Choisir(2, 1, QString());
    C<QPushButton>(u"BoutonBases"_s)->click();
    // Leaving the management page restores Alpha and Banque A2, the choices held when the options
    // page was reached, not Beta.
    C<QPushButton>(u"BoutonGestionAccueil"_s)->click();
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(C<QComboBox>(u"ChoixDossier"_s)->currentText(), u"Alpha"_s);
    EXPECT_EQ(C<QComboBox>(u"ChoixJournal"_s)->currentText(), u"Banque A2  (A2)"_s);
    EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), u"qif_simple.qif"_s);
    EXPECT_TRUE(SuivantActif());
}

TEST_F(WndMainChoixTest, LesRaccourcisDeCreationSelectionnentLeNouvelEnregistrement)
{
    const Dossier existant = AjouterDossier(u"Existant"_s);
    AjouterDossier(u"Zèbre"_s); // of two client files, none is chosen at the opening
    Ouvrir();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    // "Créer un journal" without a client file: the message, no dialog.
    C<QPushButton>(u"BoutonCreerJournal"_s)->click();
    EXPECT_EQ(mEnv.Dialogues().Messages().value(0),
        u"Choisissez d'abord un dossier client.\n\nUn journal de banque appartient toujours à un dossier client précis."_s);
    // No call to the journal entry was recorded, so no journal dialog opened.
    EXPECT_FALSE(mEnv.Fabrique().Appels.contains(u"SaisirJournal"_s));

    // Cancelled creation: nothing changes.
    C<QPushButton>(u"BoutonCreerDossier"_s)->click();
    // The entry returns nothing, so the menu stays on its placeholder.
    EXPECT_EQ(C<QComboBox>(u"ChoixDossier"_s)->currentIndex(), 0);

    // The hook stands in for the entry dialog. It is asked for a new client file, so no existing
    // one is passed, and it returns the one it stored.
    mEnv.Fabrique().QuandSaisirDossier = [this](QWidget *, const std::optional<Dossier> &dossier) {
        EXPECT_FALSE(dossier.has_value());
        return std::optional<Dossier>(AjouterDossier(u"Nouveau"_s));
    };
    C<QPushButton>(u"BoutonCreerDossier"_s)->setFocus(Qt::TabFocusReason);
    C<QPushButton>(u"BoutonCreerDossier"_s)->click();
    EXPECT_EQ(C<QComboBox>(u"ChoixDossier"_s)->currentText(), u"Nouveau"_s);
    // The new choice is said where the focus is, as the menu shows it.
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), u"Dossier client : Nouveau"_s);
    EXPECT_EQ(Texte(u"MessageManquant"_s),
        u"Ce dossier n'a aucun journal de banque. Créez-en un pour continuer."_s);

    std::optional<Dossier> dossierRecu;
    // The journal entry receives the client file just chosen; the hook captures it and uses its Id
    // as the owner of the journal it stores.
    mEnv.Fabrique().QuandSaisirJournal
        = [&](QWidget *, const std::optional<JournalBanque> &journal, const std::optional<Dossier> &dossier) {
              EXPECT_FALSE(journal.has_value());
              dossierRecu = dossier;
              return std::optional<JournalBanque>(AjouterJournal(dossier->Id, u"Banque"_s, u"BQ"_s));
          };
    C<QPushButton>(u"BoutonCreerJournal"_s)->click();
    ASSERT_TRUE(dossierRecu.has_value());
    EXPECT_EQ(dossierRecu->RaisonSociale, u"Nouveau"_s);
    EXPECT_EQ(C<QComboBox>(u"ChoixJournal"_s)->currentText(), u"Banque  (BQ)"_s);
    // The announcement uses the menu's own form, with two spaces before the bracketed code.
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), u"Journal de banque : Banque  (BQ)"_s);
    // With a client file and a journal chosen, only the statement file is still missing.
    EXPECT_EQ(Texte(u"MessageManquant"_s), u"Pour continuer, choisissez encore un fichier de relevé."_s);
    Q_UNUSED(existant);
}

// The client file the first-run wizard has just created is the one chosen, even beside client files made before it
// (the wizard left for later, then completed at another start); left for later again, nothing is chosen among them.
TEST_F(WndMainChoixTest, LAssistantDePremierLancementPrecedeLesListesEtSonDossierEstChoisi)
{
    AjouterDossier(u"Ancien"_s);
    AjouterDossier(u"Zèbre"_s);
    // Marking the wizard as not done makes the opening run it. The hook stands in for the wizard:
    // it creates a client file with a journal, then marks the wizard done.
    AssistantTermine(false);
    mEnv.Fabrique().QuandOuvrirPremierLancement = [this](QWidget *) {
        const Dossier d = AjouterDossier(u"Premier dossier"_s);
        AjouterJournal(d.Id, u"Banque"_s, u"BQ"_s);
        AssistantTermine(true);
    };
    Ouvrir();
    // The wizard ran once and before the lists were filled, since its client file appears in them.
    EXPECT_EQ(mEnv.Fabrique().Appels.count(u"OuvrirPremierLancement"_s), 1);
    EXPECT_EQ(ElementsCombo(u"ChoixDossier"_s),
        (QStringList {u"— Choisissez un dossier —"_s, u"Ancien"_s, u"Premier dossier"_s, u"Zèbre"_s}));
    // Of three active client files, the wizard's is chosen, where several would otherwise leave
    // the menu on its placeholder.
    EXPECT_EQ(C<QComboBox>(u"ChoixDossier"_s)->currentText(), u"Premier dossier"_s);
    EXPECT_EQ(
        ElementsCombo(u"ChoixJournal"_s), (QStringList {u"— Choisissez un journal —"_s, u"Banque  (BQ)"_s}));
    // Its only journal is listed but not chosen.
    EXPECT_EQ(Texte(u"MessageManquant"_s),
        u"Pour continuer, choisissez encore un journal de banque et un fichier de relevé."_s);

    // The wizard shown again and left for later creates nothing: of several client files none is chosen.
    mFenetre.reset();
    AssistantTermine(false);
    // An empty hook means the wizard ends without creating anything.
    mEnv.Fabrique().QuandOuvrirPremierLancement = {};
    Ouvrir();
    // The count covers both openings, hence 2.
    EXPECT_EQ(mEnv.Fabrique().Appels.count(u"OuvrirPremierLancement"_s), 2);
    EXPECT_EQ(C<QComboBox>(u"ChoixDossier"_s)->currentIndex(), 0);
}

// At the opening, with nothing remembered, the firm's only active client file is chosen and its journals listed; of
// several, none is.
TEST_F(WndMainChoixTest, ALOuvertureLeSeulDossierEstChoisi)
{
    const Dossier seul = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(seul.Id, u"Banque"_s, u"BQ"_s);
    // The inactive client file does not count, so SARL Martin is the only one to choose.
    AjouterDossier(u"Inactif"_s, u"471000"_s, false);
    Ouvrir();
    EXPECT_EQ(C<QComboBox>(u"ChoixDossier"_s)->currentText(), u"SARL Martin"_s);
    EXPECT_EQ(
        ElementsCombo(u"ChoixJournal"_s), (QStringList {u"— Choisissez un journal —"_s, u"Banque  (BQ)"_s}));
    EXPECT_EQ(Texte(u"MessageManquant"_s),
        u"Pour continuer, choisissez encore un journal de banque et un fichier de relevé."_s);
    // Focus goes to the journal menu, the next thing left to choose.
    EXPECT_EQ(mFenetre->focusWidget(), C<QComboBox>(u"ChoixJournal"_s));

    mFenetre.reset();
    // A second active client file leaves more than one choice, so the next opening picks none.
    AjouterDossier(u"Autre"_s);
    Ouvrir();
    EXPECT_EQ(C<QComboBox>(u"ChoixDossier"_s)->currentIndex(), 0);
    EXPECT_EQ(ElementsCombo(u"ChoixJournal"_s), QStringList {u"— Choisissez d'abord un dossier —"_s});
}

TEST_F(WndMainChoixTest, LeRecapitulatifEtLesReglesDuDossier)
{
    const Dossier d = AjouterDossier(u"SARL Martin"_s, u"471000"_s);
    AjouterJournal(d.Id, u"Banque Populaire"_s, u"BP"_s, u"512200"_s);
    AjouterRegle(d.Id, u"EDF"_s, u"606100"_s);
    AjouterRegle(d.Id, u"LOYER"_s, u"613200"_s);
    const Dossier sansRegle = AjouterDossier(u"Sans règle"_s, u"471999"_s);
    AjouterJournal(sansRegle.Id, u"Banque"_s, u"BQ"_s);
    Ouvrir();
    Choisir(2, 1, Releve(u"qif_simple.qif"_s)); // "Sans règle" comes before "SARL Martin"
    C<QCheckBox>(u"CaseSansCentralisation"_s)->setChecked(true);
    AllerAuxOptions();
    // The journal is shown by its code, the bank account comes from the journal, the waiting
    // account from the client file, and the count is its two rules.
    EXPECT_EQ(Texte(u"Recapitulatif"_s),
        u"Type du fichier  : QIF\nDossier          : SARL Martin\nJournal de banque : BP\n"
        u"Compte de banque : 512200\nCompte d'attente : 471000\nNb ventilations  : 2"_s);
    // The client file has rules, so ventilation is ticked and can be changed.
    EXPECT_TRUE(C<QCheckBox>(u"CaseVentiler"_s)->isChecked());
    EXPECT_TRUE(C<QCheckBox>(u"CaseVentiler"_s)->isEnabled());
    EXPECT_EQ(Texte(u"AideVentilation"_s),
        u"Les opérations qu'aucune règle ne reconnaît iront au compte d'attente 471000."_s);

    // Unticked by hand, ticked again at the next visit; "Pas de centralisation" keeps the user's choice.
    C<QCheckBox>(u"CaseVentiler"_s)->setChecked(false);
    C<QPushButton>(u"BoutonQuitter"_s)->click();
    AllerAuxOptions();
    EXPECT_TRUE(C<QCheckBox>(u"CaseVentiler"_s)->isChecked());
    EXPECT_TRUE(C<QCheckBox>(u"CaseSansCentralisation"_s)->isChecked());

    C<QPushButton>(u"BoutonQuitter"_s)->click();
    // Index 1 is Sans règle, the client file with no rules and the waiting account 471999.
    Choisir(1, 1, QString());
    AllerAuxOptions();
    EXPECT_TRUE(Texte(u"Recapitulatif"_s).endsWith(u"Nb ventilations  : Aucune"_s));
    // With no rules, the box is unticked and disabled and a tooltip explains why; the help line
    // names this file's waiting account.
    EXPECT_FALSE(C<QCheckBox>(u"CaseVentiler"_s)->isChecked());
    EXPECT_FALSE(C<QCheckBox>(u"CaseVentiler"_s)->isEnabled());
    EXPECT_EQ(C<QCheckBox>(u"CaseVentiler"_s)->toolTip(), u"Aucune règle de ventilation pour ce dossier."_s);
    EXPECT_EQ(Texte(u"AideVentilation"_s),
        u"Ce dossier n'a aucune règle de ventilation : toutes les opérations iront au compte d'attente "
        u"471999.\n"
        u"Vous pouvez en créer par le menu « Bases »."_s);
}

// A window opened from the options page (through the "Bases" menu) may change what the page shows: once it has
// closed, the recapitulation, "Ventiler les écritures" and the help line follow the database, and the run does
// what the page shows. What the user set on the page stays while it still holds; the statement is not read again.
TEST_F(WndMainChoixTest, LaPageDesOptionsSuitLaBaseApresChaqueFenetre)
{
    // Each case builds its own client file with ReglesAvant rules and opens the options page. A
    // management window then changes the base through Changement, and the case checks the page and
    // the run.
    struct Cas
    {
        const char *Nom;
        int ReglesAvant;
        bool DecocherVentiler; // the user unticks "Ventiler les écritures" before opening the window
        const char *Menu;
        std::function<void(const Dossier &, const JournalBanque &)> Changement;
        QString FinRecapitulatif;
        bool Ventiler;
        bool VentilerActif;
        QString Aide;
    };
    const QString aideAvecRegles
        = u"Les opérations qu'aucune règle ne reconnaît iront au compte d'attente "_s;
    const QString aideSansRegle
        = u"Ce dossier n'a aucune règle de ventilation : toutes les opérations iront au compte d'attente "_s;
    const auto ajouterRegle
        = [this](const Dossier &d, const JournalBanque &) { AjouterRegle(d.Id, u"EDF"_s, u"606100"_s); };
    // Second case, as an example: two rules before and one added gives a count of 3, and the box
    // stays unticked because the user unticked it and rules still exist.
    const Cas cas[] = {
        {"règle créée pour un dossier qui n'en avait pas", 0, false, "MenuRegles", ajouterRegle,
            u"Nb ventilations  : 1"_s, true, true, aideAvecRegles + u"471000."_s},
        {"règle ajoutée, ventilation décochée par l'utilisateur", 2, true, "MenuRegles", ajouterRegle,
            u"Nb ventilations  : 3"_s, false, true, aideAvecRegles + u"471000."_s},
        {"règles toutes supprimées", 1, false, "MenuRegles",
            [this](const Dossier &d, const JournalBanque &) {
                // SupprimerParDossier returns how many rules were removed: here the one made
                // before.
                EXPECT_EQ(VentilationRepository(mEnv.Base().Base()).SupprimerParDossier(d.Id), 1);
            },
            u"Nb ventilations  : Aucune"_s, false, false,
            aideSansRegle + u"471000.\nVous pouvez en créer par le menu « Bases »."_s},
        {"compte d'attente du dossier changé", 1, true, "MenuDossiers",
            [this](const Dossier &d, const JournalBanque &) {
                Dossier change = d;
                change.CompteAttente = u"471500"_s;
                // Only the waiting account changes, so the recapitulation ends with the new
                // account and the unchanged count of one rule.
                EXPECT_TRUE(DossierRepository(mEnv.Base().Base()).Enregistrer(&change));
            },
            u"Compte d'attente : 471500\nNb ventilations  : 1"_s, false, true, aideAvecRegles + u"471500."_s},
        {"compte de banque du journal changé", 0, false, "MenuJournaux",
            [this](const Dossier &, const JournalBanque &j) {
                JournalBanque change = j;
                change.CompteBanque = u"512900"_s;
                // A new bank account on the journal shows in the recapitulation; the client file
                // has no rules, so the box stays disabled.
                EXPECT_TRUE(JournalBanqueRepository(mEnv.Base().Base()).Enregistrer(&change));
            },
            u"Compte de banque : 512900\nCompte d'attente : 471000\nNb ventilations  : Aucune"_s, false,
            false, aideSansRegle + u"471000.\nVous pouvez en créer par le menu « Bases »."_s},
    };
    // The returned driver records the ventilation and no-centralisation options that the run
    // receives.
    const auto pilote = InstallerServiceFactice();
    const QString releve = Releve(u"qif_simple.qif"_s);
    int numero = 0;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        // Each case gets its own numbered client file; findText finds it, since sorting places it
        // among those of earlier cases.
        const Dossier d = AjouterDossier(u"Dossier %1"_s.arg(++numero), u"471000"_s);
        const JournalBanque j = AjouterJournal(d.Id, u"Banque"_s, u"BQ"_s);
        // The rules are named MOT0, MOT1 and so on, with accounts 60, 61 and so on; only their
        // count matters here.
        for (int i = 0; i < c.ReglesAvant; ++i)
            AjouterRegle(d.Id, u"MOT%1"_s.arg(i), u"6%1"_s.arg(i));
        Ouvrir();
        Choisir(C<QComboBox>(u"ChoixDossier"_s)->findText(d.RaisonSociale), 1, releve);
        AllerAuxOptions();
        C<QCheckBox>(u"CaseSansCentralisation"_s)->setChecked(true);
        if (c.DecocherVentiler)
            C<QCheckBox>(u"CaseVentiler"_s)->setChecked(false);
        // The same hook goes on all three windows, so whichever menu the case triggers runs its
        // change.
        const auto fenetre = [&c, d, j](QWidget *) { c.Changement(d, j); };
        mEnv.Fabrique().QuandOuvrirVentilations = fenetre;
        mEnv.Fabrique().QuandOuvrirDossiers = fenetre;
        mEnv.Fabrique().QuandOuvrirJournaux = fenetre;
        // The menu action is found by object name and triggered as a click would.
        mFenetre->findChild<QAction *>(QString::fromLatin1(c.Menu))->trigger();
        // The rules window is opened on the client file of the page.
        if (QLatin1StringView(c.Menu) == "MenuRegles"_L1) {
            EXPECT_EQ(mEnv.Fabrique().DossierVentilations, d.Id);
        }

        // Once the window has closed, the page is still the options page.
        ASSERT_EQ(Page(), 1);
        EXPECT_TRUE(Texte(u"Recapitulatif"_s).endsWith(c.FinRecapitulatif))
            << Texte(u"Recapitulatif"_s).toStdString();
        auto *ventiler = C<QCheckBox>(u"CaseVentiler"_s);
        EXPECT_EQ(ventiler->isChecked(), c.Ventiler);
        EXPECT_EQ(ventiler->isEnabled(), c.VentilerActif);
        // A tooltip is shown exactly when the box is disabled.
        EXPECT_EQ(ventiler->toolTip().isEmpty(), c.VentilerActif);
        EXPECT_EQ(Texte(u"AideVentilation"_s), c.Aide);
        EXPECT_TRUE(C<QCheckBox>(u"CaseSansCentralisation"_s)->isChecked());
        // The count of the statement read when the page was shown stays, and so does the way to the run.
        EXPECT_FALSE(mFenetre->LectureEnCours());
        // qif_simple.qif holds four operations, read once when the page was shown.
        EXPECT_EQ(Texte(u"NbOperations"_s), u"4 opération(s) détectée(s) dans le fichier."_s);
        ASSERT_TRUE(SuivantActif());

        C<QPushButton>(u"BoutonSuivant"_s)->click();
        pilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
        // The run receives ventilation exactly as the box shows it after the window closed.
        EXPECT_EQ(pilote->VentilationRecue, c.Ventiler);
        EXPECT_TRUE(pilote->SansCentralisationRecue);
        // The window is destroyed so the next case opens a fresh one.
        mFenetre.reset();
    }
}

TEST_F(WndMainChoixTest, LeDecompteDesOperations)
{
    const Dossier d = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(d.Id, u"Banque"_s, u"BQ"_s);
    Ouvrir();
    // A copy of the statement, removed after being chosen so that its read fails as not found.
    const QString supprime = Releve(u"qif_simple.qif"_s, u"supprime.qif"_s);
    // A folder named like a QIF file: opening it as a file fails, and its Qt error text is
    // captured to build the expected message.
    const QString repertoire = mEnv.Base().Dossier().Chemin() + u"/releve.qif"_s;
    ASSERT_TRUE(QDir().mkpath(repertoire));
    QFile ouverture(repertoire);
    ASSERT_FALSE(ouverture.open(QIODevice::ReadOnly));
    const QString raisonRepertoire = ouverture.errorString();
    struct Cas
    {
        QString Fichier;
        QString Texte;
        QColor Couleur;
        bool Lancer;
    };
    const QList<Cas> cas {
        {Releve(u"qif_simple.qif"_s), u"4 opération(s) détectée(s) dans le fichier."_s,
            Theme::CouleurAccent(), true},
        // Its "!Account" block names the account, no record left out.
        {Releve(u"qif_avertissements.qif"_s),
            u"1 opération(s) détectée(s) dans le fichier.  (8 ligne(s) écartée(s))  (7 avertissement(s))"_s,
            Theme::CouleurAccent(), true},
        {supprime, u"Ce fichier n'a pas pu être lu : Le fichier est introuvable."_s, Theme::CouleurErreur(),
            false},
        // The reader's own sentence says it already: one sentence, not two.
        {repertoire, u"Le fichier n'a pas pu être lu : "_s + raisonRepertoire, Theme::CouleurErreur(), false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Fichier.toStdString());
        // The back button is enabled whatever the previous case left, so the click below returns
        // to page 0.
        C<QPushButton>(u"BoutonQuitter"_s)->setEnabled(true);
        if (Page() != 0)
            C<QPushButton>(u"BoutonQuitter"_s)->click();
        Choisir(1, 1, c.Fichier);
        // The file is removed after the choice, so the choice page takes it and only the read on
        // page 1 fails.
        if (c.Fichier == supprime)
            QFile::remove(supprime);
        // AllerA(1) shows the options page directly; the count is then awaited.
        mFenetre->AllerA(1);
        ASSERT_TRUE(AttendreDecompte());
        EXPECT_EQ(Texte(u"NbOperations"_s), c.Texte);
        EXPECT_EQ(CouleurTexte(u"NbOperations"_s), c.Couleur.name());
        // A run can be launched only after a successful read.
        EXPECT_EQ(SuivantActif(), c.Lancer);
        if (c.Fichier == supprime) {
            // The removed file's type cannot be recognised, so the recapitulation says inconnu.
            EXPECT_TRUE(Texte(u"Recapitulatif"_s).startsWith(u"Type du fichier  : inconnu\n"_s));
        }
    }
}

TEST_F(WndMainChoixTest, LesFenetresDeGestionRechargentLesListes)
{
    const Dossier a = AjouterDossier(u"Alpha"_s);
    AjouterJournal(a.Id, u"Banque"_s, u"BQ"_s);
    Ouvrir();
    Choisir(1, 1, Releve(u"qif_simple.qif"_s));
    AllerAuxOptions();
    C<QPushButton>(u"BoutonQuitter"_s)->click();

    // A client file deactivated in the list window is no longer offered once it has closed.
    mEnv.Fabrique().QuandOuvrirDossiers = [&](QWidget *) {
        Dossier inactif = a;
        inactif.Actif = false;
        DossierRepository(Environnement::Base).Enregistrer(&inactif);
        AjouterDossier(u"Beta"_s);
    };
    C<QPushButton>(u"BoutonBases"_s)->click();
    C<QPushButton>(u"BoutonGestionDossiers"_s)->click();
    // Opening a window from the management page leaves the page on 3.
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(ElementsCombo(u"ChoixDossier"_s), (QStringList {u"— Choisissez un dossier —"_s, u"Beta"_s}));

    // The rules window reloads nothing; opened with no client file chosen, it is given none.
    mEnv.Fabrique().QuandOuvrirVentilations = [&](QWidget *) { AjouterDossier(u"Gamma"_s); };
    C<QPushButton>(u"BoutonGestionRegles"_s)->click();
    // Alpha has left the list, so no client file is chosen and 0 is passed to the rules window.
    EXPECT_EQ(mEnv.Fabrique().DossierVentilations, 0);
    // Gamma is stored, but the list still holds only the placeholder and Beta.
    EXPECT_EQ(ElementsCombo(u"ChoixDossier"_s).size(), 2);
    C<QPushButton>(u"BoutonGestionJournaux"_s)->click();
    // The journals window has no hook, yet its closing reloads the lists and brings in Gamma.
    EXPECT_EQ(ElementsCombo(u"ChoixDossier"_s).size(), 3);
    EXPECT_EQ(mEnv.Fabrique().Appels,
        (QStringList {u"OuvrirDossiers"_s, u"OuvrirVentilations"_s, u"OuvrirJournaux"_s}));
}

TEST_F(WndMainChoixTest, LesParametresPassentParLeMotDePasse)
{
    Ouvrir();
    // No password: the settings window at once, then the lists reloaded.
    mEnv.Fabrique().QuandOuvrirParametres = [this, n = 0](QWidget *) mutable {
        AjouterDossier(u"Créé dans les paramètres "_s + QString::number(++n));
    };
    C<QPushButton>(u"BoutonOptions"_s)->click();
    EXPECT_EQ(mEnv.Fabrique().Appels, QStringList {u"OuvrirParametres"_s});
    // The placeholder plus the client file created in the settings window.
    EXPECT_EQ(ElementsCombo(u"ChoixDossier"_s).size(), 2);

    // A password refused: no settings window, no reload.
    ASSERT_TRUE(ParametreRepository(Environnement::Base).EnregistrerMotDePasse(u"ab12"_s, u"cd34"_s));
    mEnv.Fabrique().Appels.clear();
    std::optional<Parametre> recu;
    // The prompt receives the stored setting row. It also adds a client file, so a reload would be
    // visible.
    mEnv.Fabrique().QuandDemanderMotDePasse = [&](QWidget *, const Parametre &parametre) {
        recu = parametre;
        AjouterDossier(u"Pendant l'invite"_s);
        return false;
    };
    C<QPushButton>(u"BoutonOptions"_s)->click();
    EXPECT_EQ(mEnv.Fabrique().Appels, QStringList {u"DemanderMotDePasse"_s});
    ASSERT_TRUE(recu.has_value());
    EXPECT_EQ(recu->MotDePasseHash, u"ab12"_s);
    EXPECT_EQ(ElementsCombo(u"ChoixDossier"_s).size(), 2);

    mEnv.Fabrique().QuandDemanderMotDePasse = [](QWidget *, const Parametre &) { return true; };
    C<QPushButton>(u"BoutonOptions"_s)->click();
    // mid(1) skips the refused prompt's call, recorded before.
    EXPECT_EQ(mEnv.Fabrique().Appels.mid(1), (QStringList {u"DemanderMotDePasse"_s, u"OuvrirParametres"_s}));
    // The reload brings in both the file added during the refused prompt and the one created in
    // settings: 2 + 2 = 4.
    EXPECT_EQ(ElementsCombo(u"ChoixDossier"_s).size(), 4);
}

TEST_F(WndMainChoixTest, ParametresIlliblesLeDisentSansRienOuvrir)
{
    Ouvrir();
    // With the setting row deleted, reading it fails; the message gives the reason and no window
    // is requested.
    mEnv.Base().Base()->Executer("DELETE FROM parametre");
    C<QPushButton>(u"BoutonOptions"_s)->click();
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        QStringList {
            u"Le paramétrage n'a pas pu être lu.\n\nLa ligne de paramétrage est absente de la base."_s});
    EXPECT_TRUE(mEnv.Fabrique().Appels.isEmpty());
}

// The statement is read on a worker: the page shows "Lecture du fichier…" with a wait cursor while the reader
// holds, nothing that would start another read or a run can be pressed, and the count comes when it ends.
TEST_F(WndMainChoixTest, LaLectureDuReleveSeFaitSurUnFil)
{
    const Dossier d = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(d.Id, u"Banque"_s, u"BQ"_s);
    Ouvrir();
    Choisir(1, 1, Releve(u"qif_simple.qif"_s));
    // The installed reader holds at the latch, then reports 12 operations and 2 discarded lines
    // once released.
    const std::shared_ptr<Loquet> loquet = InstallerLecteurRetenu(12, 2);
    C<QPushButton>(u"BoutonSuivant"_s)->click();
    // The wait ends once the reader reaches the latch; the short pause lets the window process
    // pending events before its waiting state is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loquet->EstAtteint(); }));
    QTest::qWait(20);

    EXPECT_EQ(Page(), 1);
    // SurUnFil records that the reader ran on a thread other than the window's.
    EXPECT_TRUE(loquet->SurUnFil);
    EXPECT_TRUE(mFenetre->LectureEnCours());
    EXPECT_EQ(Texte(u"NbOperations"_s), u"Lecture du fichier…"_s);
    EXPECT_TRUE(C<QLabel>(u"NbOperations"_s)->isVisible());
    // The recapitulation is already filled while the count is still pending.
    EXPECT_TRUE(Texte(u"Recapitulatif"_s).startsWith(u"Type du fichier  : QIF\n"_s));
    EXPECT_FALSE(SuivantActif());
    EXPECT_FALSE(C<QPushButton>(u"BoutonQuitter"_s)->isEnabled());
    EXPECT_FALSE(mFenetre->findChild<QAction *>(u"MenuOuvrir"_s)->isEnabled());
    EXPECT_EQ(mFenetre->cursor().shape(), Qt::WaitCursor);
    // Enter and Escape find nothing to press.
    QTest::keyClick(C<QWidget>(u"CaseExcel"_s), Qt::Key_Return);
    QTest::keyClick(C<QWidget>(u"CaseExcel"_s), Qt::Key_Escape);
    EXPECT_EQ(Page(), 1);
    EXPECT_TRUE(mFenetre->LectureEnCours());

    // Releasing the latch lets the reader finish; the count then arrives back on the window.
    loquet->Ouvrir();
    ASSERT_TRUE(AttendreDecompte());
    EXPECT_EQ(
        Texte(u"NbOperations"_s), u"12 opération(s) détectée(s) dans le fichier.  (2 ligne(s) écartée(s))"_s);
    EXPECT_EQ(CouleurTexte(u"NbOperations"_s), Theme::CouleurAccent().name());
    EXPECT_TRUE(SuivantActif());
    EXPECT_TRUE(C<QPushButton>(u"BoutonQuitter"_s)->isEnabled());
    EXPECT_TRUE(mFenetre->findChild<QAction *>(u"MenuOuvrir"_s)->isEnabled());
    EXPECT_EQ(mFenetre->cursor().shape(), Qt::ArrowCursor);
}

// Closing the window while the statement is read waits for the reader, which finishes its read.
TEST_F(WndMainChoixTest, FermerPendantLaLectureAttendLeFil)
{
    const Dossier d = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(d.Id, u"Banque"_s, u"BQ"_s);
    Ouvrir();
    Choisir(1, 1, Releve(u"qif_simple.qif"_s));
    // The reader is held until released and reports three operations.
    const std::shared_ptr<Loquet> loquet = InstallerLecteurRetenu(3);
    C<QPushButton>(u"BoutonSuivant"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loquet->EstAtteint(); }));

    // A second thread releases the latch after 200 ms, while close() blocks the test thread.
    std::thread ouverture([loquet] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        loquet->Ouvrir();
    });
    mFenetre->close();
    // This is read as soon as close() returns, so it is true only if closing waited for the reader
    // to pass the latch.
    const bool franchi = loquet->EstFranchi();
    // The helper thread is joined before the checks, so it never outlives the latch it touches.
    ouverture.join();
    EXPECT_TRUE(franchi);
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_FALSE(mFenetre->LectureEnCours());
    // The closed window still shows the count from the finished read.
    EXPECT_EQ(Texte(u"NbOperations"_s), u"3 opération(s) détectée(s) dans le fichier."_s);
}
