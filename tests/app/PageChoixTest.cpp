// Page 0 of the main window as the application opens it, through the start-up and the real windows: after the
// first-run wizard's "Terminer", and after a restart, the firm's only client file is the one chosen.
#include "OutilsDemarrage.h"
#include "app/Demarrage.h"
#include "app/FabriqueFenetresQt.h"
#include "records/Dossier.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "support/AssistantRempli.h"
#include "support/PiloteModal.h"
#include "ui/settings/WndPremierLancement.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using TestApp::MachineFactice;

namespace {

// The main window as the application makes it after the start-up, with its client-file and journal menus.
struct FenetrePrincipale
{
    std::unique_ptr<QWidget> Fenetre = FabriqueFenetres::Courante().CreerFenetrePrincipale();
    QComboBox *Dossiers = Fenetre->findChild<QComboBox *>(u"ChoixDossier"_s);
    QComboBox *Journaux = Fenetre->findChild<QComboBox *>(u"ChoixJournal"_s);
};

QStringList Lignes(const QComboBox *menu)
{
    QStringList lignes;
    for (int i = 0; i < menu->count(); ++i)
        lignes.append(menu->itemText(i));
    return lignes;
}

} // namespace

TEST(PageChoix, LeDossierDeLAssistantPuisLeSeulDossierApresUnRedemarrageSontChoisis)
{
    MachineFactice machine;
    FabriqueFenetres::Installer(std::make_shared<FabriqueFenetresQt>());
    ASSERT_TRUE(Demarrage::Demarrer());

    // The wizard filled and completed as a user does: the start-up's folder, no password, a client file, a journal,
    // "Terminer".
    TestSupport::PiloteModal<WndPremierLancement> pilote(TestSupport::RemplirEtTerminerAssistant);
    {
        FenetrePrincipale principale;
        ASSERT_TRUE(principale.Dossiers && principale.Journaux);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return pilote.Vu() && principale.Dossiers->currentText() == u"Boulangerie Martin"_s; },
            10000))
            << Lignes(principale.Dossiers).join(u" | "_s).toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return principale.Journaux->count() == 2; }));
        EXPECT_EQ(Lignes(principale.Journaux),
            (QStringList {u"— Choisissez un journal —"_s, u"Banque Populaire  (BP)"_s}));
    }

    // Restarted: the start-up again on the same machine, the wizard done.
    TestApp::ViderEnvironnement();
    ASSERT_TRUE(Demarrage::Demarrer());
    {
        FenetrePrincipale principale;
        EXPECT_TRUE(QTest::qWaitFor([&] { return principale.Dossiers->count() == 2; }));
        EXPECT_EQ(principale.Dossiers->currentText(), u"Boulangerie Martin"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return principale.Journaux->count() == 2; }));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // With a second client file, nothing tells which one the user wants.
    Dossier autre;
    autre.RaisonSociale = u"Atelier Durand"_s;
    autre.CompteAttente = u"471000"_s;
    autre.Actif = true;
    ASSERT_TRUE(DossierRepository(Environnement::Base).Enregistrer(&autre));
    TestApp::ViderEnvironnement();
    ASSERT_TRUE(Demarrage::Demarrer());
    {
        FenetrePrincipale principale;
        EXPECT_TRUE(QTest::qWaitFor([&] { return principale.Dossiers->count() == 3; }));
        EXPECT_EQ(principale.Dossiers->currentIndex(), 0);
        EXPECT_EQ(principale.Journaux->currentText(), u"— Choisissez d'abord un dossier —"_s);
    }
}
