// Where the save-file and select-folder dialogs open, seen through the fake dialogs, which record the folder they
// were given.
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "support/Remplacements.h"
#include "ui/common/Dialogues.h"
#include "ui/common/apparence/ChoixAbrege.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QSignalBlocker>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(DossiersDialogues, LesEnregistrementsPartentDuDernierPdfSinonDesDocuments)
{
    TestSupport::EnvironnementFenetres env;
    TestSupport::DossierTemporaire documents;
    TestSupport::DossierTemporaire rapports;
    TestSupport::DossierTemporaire autre;
    const TestSupport::DocumentsFixes documentsFixes(documents.Chemin());
    const QString sousDossier = autre.Chemin() + u"/sous"_s;
    ASSERT_TRUE(QDir().mkpath(sousDossier));

    const struct
    {
        const char *Nom;
        QString Reponse;        // the path the user chooses (empty: cancelled)
        QString DossierDonne;   // the folder the caller gives (empty: none)
        QString DossierAttendu; // the folder the dialog opens in
    } cas[] = {
        {"premier document", rapports.Chemin() + u"/lot.pdf"_s, QString(), documents.Chemin()},
        {"après un PDF", QString(), QString(), rapports.Chemin()},
        {"un autre type ne compte pas", autre.Chemin() + u"/liste.xlsx"_s, QString(), rapports.Chemin()},
        {"extension en capitales", sousDossier + u"/LOT.PDF"_s, QString(), rapports.Chemin()},
        {"dossier donné par l'appelant", QString(), autre.Chemin(), autre.Chemin()},
        {"le dernier dossier gagne", QString(), QString(), sousDossier},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        env.Dialogues().RepondreFichier(c.Reponse);
        Dialogues::Courant().ChoisirFichierAEnregistrer(
            nullptr, u"Enregistrer"_s, u"lot.pdf"_s, c.DossierDonne);
        EXPECT_EQ(env.Dialogues().Dernier().DossierInitial, c.DossierAttendu);
    }
    // The last folder gone: the documents folder again; that gone too: the home folder.
    ASSERT_TRUE(QDir(sousDossier).removeRecursively());
    env.Dialogues().RepondreFichier(QString());
    Dialogues::Courant().ChoisirFichierAEnregistrer(nullptr, u"Enregistrer"_s, u"lot.pdf"_s);
    EXPECT_EQ(env.Dialogues().Dernier().DossierInitial, documents.Chemin());
    const TestSupport::DocumentsFixes sansDocuments(autre.Chemin() + u"/absent"_s);
    env.Dialogues().RepondreFichier(QString());
    Dialogues::Courant().ChoisirDossier(nullptr, u"Dossier"_s, autre.Chemin() + u"/absent"_s);
    EXPECT_EQ(env.Dialogues().Dernier().DossierInitial, QDir::homePath());
}

TEST(ChoixAbrege, UnNomTropLongEstCoupeAvecPointsDeSuspensionEtEntierEnInfobulle)
{
    ChoixAbrege choix;
    choix.resize(200, 30);
    choix.show();
    const QString court = u"Alpha"_s;
    const QString long_ = u"Société civile immobilière des Grands Moulins de la Vallée de Chevreuse"_s;
    choix.addItems({court, long_});
    choix.setCurrentIndex(0);
    EXPECT_EQ(choix.TexteAffiche(), court);
    EXPECT_TRUE(choix.toolTip().isEmpty());
    choix.setCurrentIndex(1);
    const QString affiche = choix.TexteAffiche();
    EXPECT_TRUE(affiche.endsWith(u'…')) << affiche.toStdString();
    EXPECT_TRUE(long_.startsWith(affiche.chopped(1)));
    EXPECT_LT(QFontMetrics(choix.font()).horizontalAdvance(affiche), 200);
    EXPECT_EQ(choix.toolTip(), long_);
    // Wider, the whole name fits again and the tooltip goes.
    choix.resize(2000, 30);
    EXPECT_EQ(choix.TexteAffiche(), long_);
    EXPECT_TRUE(choix.toolTip().isEmpty());

    // Refilled and chosen without its signals, as a read's answer fills the windows' menus: the tooltip asked
    // for is the name now shown.
    choix.resize(200, 30);
    {
        const QSignalBlocker silence(&choix);
        choix.clear();
        choix.addItems({long_, court});
        choix.setCurrentIndex(1);
    }
    QHelpEvent demande(QEvent::ToolTip, QPoint(10, 10), choix.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&choix, &demande);
    EXPECT_TRUE(choix.toolTip().isEmpty()) << choix.toolTip().toStdString();
    {
        const QSignalBlocker silence(&choix);
        choix.setCurrentIndex(0);
    }
    QApplication::sendEvent(&choix, &demande);
    EXPECT_EQ(choix.toolTip(), long_);
}

} // namespace
