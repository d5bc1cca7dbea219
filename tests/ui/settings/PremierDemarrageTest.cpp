/*
 * Runs the application's first start end to end. A temporary executable folder holds an ini whose
 * data and new-base paths both point at an empty temporary folder, and fake dialogs and the Qt
 * window factory are installed before the start-up sequence runs. A modal pilot completes the
 * wizard when it appears, while the test polls the main window's combo boxes for what the wizard
 * created. Every process-wide setting installed at the start is reset at the end, so later tests
 * begin from nothing.
 */
#include "app/Demarrage.h"
#include "app/FabriqueFenetresQt.h"
#include "platform/DossierExecutable.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "support/AssistantRempli.h"
#include "support/DialoguesFactices.h"
#include "support/DossierTemporaire.h"
#include "support/PiloteModal.h"
#include "ui/settings/WndPremierLancement.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The first start as the application makes it: the start-up sequence on an empty data folder, then the main window,
// which opens the wizard; the wizard is filled and completed, and the main window then lists what it created.
TEST(PremierDemarrage, AssistantPuisFenetrePrincipale)
{
    TestSupport::DossierTemporaire exe;
    TestSupport::DossierTemporaire donnees;
    // Start-up then reads the ini written just below, not one beside the real executable;
    // Remplacer(std::nullopt) at the end undoes this.
    DossierExecutable::Remplacer(exe.Chemin());
    // The ini uses CRLF lines in a [CHEMINS] section, and both keys name the same empty folder,
    // which is where the database file is expected.
    exe.Ecrire(u"quillmare.ini"_s,
        (u"[CHEMINS]\r\nDONNEES="_s + donnees.Chemin() + u"\r\nNOUVELLE_BASE="_s + donnees.Chemin()
            + u"\r\n"_s)
            .toUtf8());
    auto dialogues = std::make_shared<TestSupport::DialoguesFactices>();
    Dialogues::Installer(dialogues);
    FabriqueFenetres::Installer(std::make_shared<FabriqueFenetresQt>());

    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(QFile::exists(Connexion::CheminBase(donnees.Chemin())));

    // Built before the main window exists, so it is already watching when the wizard opens as a
    // modal.
    TestSupport::PiloteModal<WndPremierLancement> pilote(TestSupport::RemplirEtTerminerAssistant);

    std::unique_ptr<QWidget> principale = FabriqueFenetres::Courante().CreerFenetrePrincipale();
    auto *dossiers = principale->findChild<QComboBox *>(u"ChoixDossier"_s);
    auto *journaux = principale->findChild<QComboBox *>(u"ChoixJournal"_s);
    ASSERT_NE(dossiers, nullptr);
    ASSERT_NE(journaux, nullptr);
    // Waits up to 10000 ms for both conditions together. MatchContains lets the combo entry hold
    // more text than the company name.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pilote.Vu() && dossiers->findText(u"Boulangerie Martin"_s, Qt::MatchContains) >= 0; },
        10000));
    EXPECT_TRUE(pilote.Vu());
    // Choosing the new client file lists its journal.
    dossiers->setCurrentIndex(dossiers->findText(u"Boulangerie Martin"_s, Qt::MatchContains));
    EXPECT_GE(journaux->findText(u"Banque Populaire"_s, Qt::MatchContains), 0)
        << journaux->itemText(0).toStdString();

    // The window is destroyed before the factory and dialogs it was built with are uninstalled.
    principale.reset();
    FabriqueFenetres::Installer(nullptr);
    Dialogues::Installer(nullptr);
    DossierExecutable::Remplacer(std::nullopt);
    Environnement::Base.reset();
    Environnement::Journal.reset();
    Environnement::Configuration.reset();
    Environnement::RepertoireDonnees.clear();
}
