// The Enter key on the pages of the main window: a focused push button presses itself, any other control passes
// Enter to "Étape suivante" (or the caption it has on the page).
#include "FenetrePrincipaleTest.h"
#include "platform/OuvreurSysteme.h"
#include "storage/Environnement.h"
#include "storage/ParametreRepository.h"
#include "support/ClavierFenetres.h"
#include "support/DossierTemporaire.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestSupport::Touche;

namespace {

class ToucheEntreePrincipale : public FenetrePrincipaleTest
{
protected:
    void SetUp() override
    {
        FenetrePrincipaleTest::SetUp();
        OuvreurSysteme::Remplacer([](const QUrl &) { return true; });
        const Dossier d = AjouterDossier(u"SARL Martin"_s);
        AjouterJournal(d.Id, u"Banque Populaire"_s, u"BP"_s);
        ParametreRepository depot(Environnement::Base);
        std::optional<Parametre> parametre = depot.Charger();
        ASSERT_TRUE(parametre.has_value());
        // The export folder is set to a temporary directory owned by the fixture; if the save
        // fails, SetUp stops and reports the repository's last error.
        parametre->RepertoireExport = mExports.Chemin();
        ASSERT_TRUE(depot.Enregistrer(&*parametre)) << depot.DerniereErreur().toStdString();
        mReleve = Releve(u"qif_simple.qif"_s);
    }

    // A new window on the page, with the client file, the journal and the statement chosen; page 2 after a
    // successful run.
    void OuvrirPage(int page)
    {
        // The fake service gets its lines and lot before Ouvrir, so that a run started later in
        // the case has something to return.
        const auto pilote = InstallerServiceFactice();
        pilote->Ecritures = LignesEquilibrees(1, 2500);
        pilote->Lot = LotTraitement();
        pilote->Lot->Reference = u"20240131-0007"_s;
        Ouvrir();
        Choisir(1, 1, mReleve);
        // Dialogs raised while choosing are cleared, so ReponsesEpuisees and Dernier later reflect
        // only what the key press caused.
        mEnv.Dialogues().Effacer();
        // Page 3 is reached from page 0 through BoutonBases, while pages 1 and 2 go through the
        // options page.
        if (page == 3)
            C<QPushButton>(u"BoutonBases"_s)->click();
        if (page == 1 || page == 2)
            AllerAuxOptions();
        // Page 2 needs a finished run: Suivant starts it, Avancer lets the fake service go on, and
        // the wait must succeed before the page is checked.
        if (page == 2) {
            C<QPushButton>(u"BoutonSuivant"_s)->click();
            pilote->Avancer();
            ASSERT_TRUE(AttendreFinTraitement());
        }
        // A failed ASSERT here only leaves OuvrirPage, so callers check HasFatalFailure to stop
        // the whole test.
        ASSERT_EQ(Page(), page);
    }

    int Page() { return C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(); }

    TestSupport::DossierTemporaire mExports;
    QString mReleve;
};

// One button pressed on one page, with what the press must lead to.
struct CasBouton
{
    int PageOuverte;
    const char *Nom;
    // The answer of the dialog that the button opens, when it opens one.
    std::optional<Bouton> Reponse;
    // When true, the press opens a file dialog, which is answered with an empty path.
    bool Fichier = false;
    // The page shown after the key (-1: the window closed).
    int PageApres = 0;
    // The window opened through the factory, when the button opens one.
    const char *Fenetre = nullptr;
};

TEST_F(ToucheEntreePrincipale, UnBoutonQuiALeFocusEstCeluiQueLaToucheActionne)
{
    // The same button can lead to different pages: BoutonQuitter closes the window on page 0 (-1)
    // but returns to page 0 from pages 1 and 3.
    const CasBouton cas[] = {
        {0, "BoutonCreerDossier", {}, false, 0, "SaisirDossier"},
        {0, "BoutonCreerJournal", {}, false, 0, "SaisirJournal"},
        {0, "BoutonParcourir", {}, true, 0},
        {0, "BoutonBases", {}, false, 3},
        {0, "BoutonOptions", {}, false, 0, "OuvrirParametres"},
        {0, "BoutonQuitter", {}, false, -1},
        {0, "BoutonSuivant", {}, false, 1},
        {1, "BoutonQuitter", {}, false, 0},
        {1, "BoutonSuivant", {}, false, 2},
        {2, "BoutonCopier", {}, false, 2},
        {2, "BoutonExcel", Bouton::Annuler, false, 2},
        {2, "BoutonApercuPdf", {}, false, 2, "OuvrirApercuImpression"},
        {2, "BoutonAideImport", {}, false, 2, "OuvrirAideImportCoala"},
        {2, "BoutonSuivant", {}, false, 0},
        {3, "BoutonGestionDossiers", {}, false, 3, "OuvrirDossiers"},
        {3, "BoutonGestionJournaux", {}, false, 3, "OuvrirJournaux"},
        {3, "BoutonGestionRegles", {}, false, 3, "OuvrirVentilations"},
        {3, "BoutonGestionAccueil", {}, false, 0},
        {3, "BoutonQuitter", {}, false, 0},
    };
    for (const CasBouton &c : cas) {
        // Every key gets a fresh window, since a press can change the page or close the window.
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave, TestSupport::Espace}) {
            SCOPED_TRACE("page " + std::to_string(c.PageOuverte) + " " + c.Nom + " " + touche.Nom);
            OuvrirPage(c.PageOuverte);
            if (HasFatalFailure())
                return;
            // Factory calls and the clipboard are emptied, so the checks below count only this
            // press.
            mEnv.Fabrique().Appels.clear();
            QApplication::clipboard()->clear();
            if (c.Reponse)
                mEnv.Dialogues().RepondreDemande(*c.Reponse);
            if (c.Fichier)
                mEnv.Dialogues().RepondreFichier(QString());
            // PresserBouton returns the names of the buttons that went off, and it must be exactly
            // the focused one.
            EXPECT_EQ(TestSupport::PresserBouton(mFenetre.get(), QString::fromLatin1(c.Nom), touche),
                QStringList {QString::fromLatin1(c.Nom)});
            // A read, an export or a preview started by the key ends on its worker; a run is let go to its end.
            EXPECT_TRUE(AttendreDecompte());
            EXPECT_TRUE(
                QTest::qWaitFor([this] { return !mFenetre->ExportEnCours() && !mFenetre->ApercuEnCours(); }));
            // For example, BoutonSuivant on page 1 starts a run; Avancer lets the fake service
            // finish it before page 2 is checked.
            if (mFenetre->TraitementEnCours()) {
                mPilote->Avancer();
                EXPECT_TRUE(AttendreFinTraitement());
            }
            if (c.PageApres < 0) {
                EXPECT_FALSE(mFenetre->isVisible());
            } else {
                EXPECT_TRUE(mFenetre->isVisible());
                EXPECT_EQ(Page(), c.PageApres);
            }
            EXPECT_EQ(mEnv.Fabrique().Appels,
                c.Fenetre ? QStringList {QString::fromLatin1(c.Fenetre)} : QStringList());
            EXPECT_TRUE(mEnv.Dialogues().ReponsesEpuisees());
            // On page 2, the clipboard was emptied before the press, so only BoutonCopier may
            // leave text in it.
            if (c.PageOuverte == 2) {
                EXPECT_EQ(!QApplication::clipboard()->text().isEmpty(), qstrcmp(c.Nom, "BoutonCopier") == 0);
            }
            // Only BoutonExcel has an answer (Annuler), and the last dialog must still be the
            // export's end message.
            if (c.Reponse) {
                EXPECT_EQ(mEnv.Dialogues().Dernier().Texte, u"L'export Excel est terminé."_s);
            }
            if (c.Fichier) {
                EXPECT_EQ(mEnv.Dialogues().Dernier().Genre, u"ouvrir"_s);
            }
        }
    }
}

// Unlike the button test, Space is left out: only Return and keypad Enter are expected to reach
// BoutonSuivant from these controls.
TEST_F(ToucheEntreePrincipale, DepuisLesAutresControlesEntreePresseEtapeSuivante)
{
    const struct
    {
        int PageOuverte;
        const char *Controle;
        int PageApres;
    } cas[] = {
        {0, "ChoixDossier", 1},
        {0, "ChampFichier", 1},
        {1, "CaseExcel", 2},
        {2, "JournalTraitement", 0},
        {2, "Apercu", 0},
    };
    for (const auto &c : cas) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave}) {
            SCOPED_TRACE("page " + std::to_string(c.PageOuverte) + " " + c.Controle + " " + touche.Nom);
            OuvrirPage(c.PageOuverte);
            if (HasFatalFailure())
                return;
            // For CaseExcel, where the press starts a run, the fake service is let on beforehand
            // so that run can end at the wait below.
            if (c.PageApres == 2)
                mPilote->Avancer();
            // PresserDepuis sends the key to the named control and returns the buttons that went
            // off; only BoutonSuivant may appear.
            EXPECT_EQ(TestSupport::PresserDepuis(
                          mFenetre.get(), QString::fromLatin1(c.Controle), u"BoutonSuivant"_s, touche),
                QStringList {u"BoutonSuivant"_s});
            EXPECT_EQ(Page(), c.PageApres);
            EXPECT_TRUE(AttendreDecompte());
            // No window may open through the factory when Enter comes from these controls.
            EXPECT_TRUE(mEnv.Fabrique().Appels.isEmpty());
            if (c.PageApres == 2) {
                EXPECT_TRUE(AttendreFinTraitement());
            }
        }
    }
}

} // namespace
