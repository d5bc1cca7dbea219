// Renders every page of the main window, with real data, at its design and minimum sizes, in light and dark
// mode, to PNG files for checking by eye (in the folder of TestSupport::DossierCaptures).
#include "FenetrePrincipaleTest.h"
#include "support/ClavierFenetres.h"
#include "support/ContrasteCases.h"
#include "ui/main/DecompteReleve.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Adds nothing to FenetrePrincipaleTest; the tests use its window and its data helpers.
class WndMainCapturesTest : public FenetrePrincipaleTest
{
};

TEST_F(WndMainCapturesTest, ChaquePageAChaqueTailleEnClairEtEnSombre)
{
    // Two folders, two journals on the first and one rule give each page real content to draw, the
    // first folder with a long name.
    const Dossier martin = AjouterDossier(
        u"Boulangerie Martin et Fils SARL, boulangerie-pâtisserie artisanale de la place du Marché"_s,
        u"471000"_s);
    AjouterDossier(u"Cabinet Dupont-Lefèvre"_s);
    AjouterJournal(martin.Id, u"Crédit Agricole compte courant"_s, u"CA"_s, u"512100"_s);
    AjouterJournal(martin.Id, u"Banque Populaire"_s, u"BP"_s, u"512200"_s);
    AjouterRegle(martin.Id, u"EDF"_s, u"606100"_s);
    const QString releve = Releve(u"qif_avertissements.qif"_s, u"Relevé janvier 2024.qif"_s);

    // Six passes, two modes by three sizes. Each pass writes eight captures, with a suffix naming
    // the size and the mode, such as "-min-sombre".
    for (const bool sombre : {false, true}) {
        for (const QString &format : {u"defaut"_s, u"min"_s, u"grande"_s}) {
            const QString suffixe = u"-%1-%2"_s.arg(format, sombre ? u"sombre"_s : u"clair"_s);
            TestSupport::EnvironnementFenetres::ModeSombre(sombre);
            // A new fake service for each pass. Its script, warning, six balanced lines, reference
            // and counts decide what pages 1 and 2 show.
            auto pilote = InstallerServiceFactice();
            pilote->Script = {{u"Lecture du relevé"_s, 15}};
            pilote->Avertissements = {u"ligne 7 : date invalide : 31/13/2024"_s};
            QList<LigneEcriture> ecritures = LignesEquilibrees(6, 125050);
            // Entry 3 gets a very long label for the preview to show.
            ecritures[3].Libelle
                = u"VIR SEPA SALAIRE JANVIER 2024 REF 0000123456789 DONNEUR D'ORDRE SOCIETE GENERALE DE SERVICES"_s;
            pilote->Ecritures = ecritures;
            LotTraitement lot;
            lot.Reference = u"20240131-0001"_s;
            pilote->Lot = lot;
            pilote->NbVentilees = 4;
            pilote->NbEnAttente = 2;

            Ouvrir();
            // "min" uses the window's own minimum, read after Ouvrir. "grande" is 1600 × 1000, and
            // any other format is the design size.
            const QSize taille = format == u"min"_s ? mFenetre->centralWidget()->minimumSize()
                : format == u"grande"_s             ? QSize(1600, 1000)
                                                    : QSize(1010, 672);
            TaillerContenu(taille.width(), taille.height());
            // One capture before any choice, then one with the folder, journal and statement
            // chosen.
            TestSupport::Capturer(mFenetre.get(), u"principale-p0-vide"_s + suffixe);
            Choisir(1, 1, releve);
            TestSupport::Capturer(mFenetre.get(), u"principale-p0"_s + suffixe);
            {
                // The options page while its reader holds: "Lecture du fichier…" and the wait cursor.
                const std::shared_ptr<Loquet> loquet = InstallerLecteurRetenu(0);
                C<QPushButton>(u"BoutonSuivant"_s)->click();
                ASSERT_TRUE(QTest::qWaitFor([&] { return loquet->EstAtteint(); }));
                // The 50 ms wait lets the page repaint before the capture.
                QTest::qWait(50);
                TestSupport::Capturer(mFenetre.get(), u"principale-p1-lecture"_s + suffixe);
                // Opening the latch lets the read finish, and AttendreDecompte waits for the
                // count.
                loquet->Ouvrir();
                ASSERT_TRUE(AttendreDecompte());
                // The reader factory is replaced with nullptr inside the block, before the later
                // statements are chosen.
                DecompteReleve::RemplacerFabriqueLecteur(nullptr);
                C<QPushButton>(u"BoutonQuitter"_s)->click();
            }
            AllerAuxOptions();
            TestSupport::Capturer(mFenetre.get(), u"principale-p1"_s + suffixe);
            // A statement that cannot be read: the reader's two-line message under the recapitulation.
            C<QPushButton>(u"BoutonQuitter"_s)->click();
            // A statement with no header, chosen for the unreadable case.
            Choisir(1, 1, Releve(u"qif_sans_entete.qif"_s, u"sans en-tête.qif"_s));
            mFenetre->AllerA(1);
            ASSERT_TRUE(AttendreDecompte());
            TestSupport::Capturer(mFenetre.get(), u"principale-p1-illisible"_s + suffixe);
            C<QPushButton>(u"BoutonQuitter"_s)->click();
            Choisir(1, 1, releve);
            AllerAuxOptions();
            C<QPushButton>(u"BoutonSuivant"_s)->click();
            // Waiting for the first run plus 200 ms captures page 2 while the run is still going;
            // Avancer then lets it finish.
            ASSERT_TRUE(QTest::qWaitFor([&] { return pilote->Executions == 1; }));
            QTest::qWait(200);
            TestSupport::Capturer(mFenetre.get(), u"principale-p2-encours"_s + suffixe);
            pilote->Avancer();
            ASSERT_TRUE(AttendreFinTraitement());
            TestSupport::Capturer(mFenetre.get(), u"principale-p2"_s + suffixe);
            // BoutonSuivant on page 2 brings back page 0, from which BoutonBases opens page 3.
            C<QPushButton>(u"BoutonSuivant"_s)->click();
            C<QPushButton>(u"BoutonBases"_s)->click();
            TestSupport::Capturer(mFenetre.get(), u"principale-p3"_s + suffixe);
            mFenetre.reset();
        }
    }
}

TEST_F(WndMainCapturesTest, LesCasesDesOptionsRestentVisiblesDansLesDeuxModes)
{
    const Dossier martin = AjouterDossier(u"Boulangerie Martin"_s);
    AjouterJournal(martin.Id, u"Banque Populaire"_s, u"BP"_s, u"512200"_s);
    const QString releve = Releve(u"qif_avertissements.qif"_s, u"releve.qif"_s);
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        InstallerServiceFactice();
        Ouvrir();
        Choisir(1, 1, releve);
        AllerAuxOptions();
        // Each of the three boxes is measured empty and then checked, in both modes. The contrast
        // of its border must be at least 3.0.
        for (const char *nom : {"CaseVentiler", "CaseExcel", "CaseSansCentralisation"}) {
            auto *caseACocher = C<QCheckBox>(QString::fromLatin1(nom));
            for (const bool cochee : {false, true}) {
                caseACocher->setChecked(cochee);
                SCOPED_TRACE(
                    std::string(nom) + (sombre ? " sombre" : " clair") + (cochee ? " cochée" : " vide"));
                EXPECT_GE(TestSupport::ContrasteBordCase(mFenetre.get(), caseACocher), 3.0);
            }
            // The box is unchecked again, so the capture shows every box empty.
            caseACocher->setChecked(false);
        }
        TestSupport::Capturer(mFenetre.get(), sombre ? u"options-cases-sombre"_s : u"options-cases-clair"_s);
        mFenetre.reset();
    }
}

TEST_F(WndMainCapturesTest, LeFocusEtLeCadreParDefautDeChaquePageEnClairEtEnSombre)
{
    // Each page as Return leaves it, in a window where the keyboard has moved the focus once (Tab, then back), so
    // that the focus frame shows as a keyboard user sees it.
    const Dossier martin = AjouterDossier(
        u"Boulangerie Martin et Fils SARL, boulangerie-pâtisserie artisanale de la place du Marché"_s,
        u"471000"_s);
    AjouterJournal(martin.Id, u"Crédit Agricole compte courant"_s, u"CA"_s, u"512100"_s);
    AjouterRegle(martin.Id, u"EDF"_s, u"606100"_s);
    const QString releve = Releve(u"qif_simple.qif"_s, u"Relevé janvier 2024.qif"_s);
    for (const bool sombre : {false, true}) {
        const QString suffixe = sombre ? u"-sombre"_s : u"-clair"_s;
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        auto pilote = InstallerServiceFactice();
        pilote->Ecritures = LignesEquilibrees(2, 125050);
        pilote->Lot = LotTraitement();
        Ouvrir();
        // The window must be active for the Tab keys to reach it.
        QApplication::setActiveWindow(mFenetre.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
        // Tab then Shift+Tab moves the focus away and back, leaving it where the opening put it
        // but drawn as after keyboard use.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        TestSupport::Capturer(mFenetre.get(), u"focus-p0-ouverture"_s + suffixe);
        Choisir(1, 1, releve);
        TestSupport::Capturer(mFenetre.get(), u"focus-p0-pret"_s + suffixe);
        // Each Retour moves one page on: page 0 to 1, page 1 to 2 once the run ends, and page 2
        // back to a new page 0.
        TestSupport::Taper(TestSupport::Retour);
        ASSERT_TRUE(AttendreDecompte());
        TestSupport::Capturer(mFenetre.get(), u"focus-p1"_s + suffixe);
        TestSupport::Taper(TestSupport::Retour);
        pilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
        TestSupport::Capturer(mFenetre.get(), u"focus-p2"_s + suffixe);
        TestSupport::Taper(TestSupport::Retour);
        TestSupport::Capturer(mFenetre.get(), u"focus-p0-nouveau"_s + suffixe);
        // BoutonBases then opens page 3 for the last capture of the pass.
        C<QPushButton>(u"BoutonBases"_s)->click();
        TestSupport::Capturer(mFenetre.get(), u"focus-p3"_s + suffixe);
        mFenetre.reset();
    }
}
