#include "app/Demarrage.h"
#include "app/FabriqueFenetresQt.h"
#include "platform/DossierExecutable.h"
#include "records/Dossier.h"
#include "storage/Connexion.h"
#include "storage/DeplacementBase.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/ParametreRepository.h"
#include "support/DialoguesFactices.h"
#include "support/DossierTemporaire.h"
#include "ui/settings/WndParametres.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The application as it starts, with two client files, and its main window; the settings window is opened from
// the main window's "Options" and driven while it is modal.
class DeplacementFenetrePrincipaleTest : public ::testing::Test
{
protected:
    DeplacementFenetrePrincipaleTest()
    {
        DossierExecutable::Remplacer(mExe.Chemin());
        mExe.Ecrire(u"quillmare.ini"_s,
            (u"[CHEMINS]\r\nDONNEES="_s + mDonnees.Chemin() + u"\r\nNOUVELLE_BASE="_s + mDonnees.Chemin()
                + u"\r\n"_s)
                .toUtf8());
        Dialogues::Installer(mDialogues);
        FabriqueFenetres::Installer(std::make_shared<FabriqueFenetresQt>());
    }
    ~DeplacementFenetrePrincipaleTest() override
    {
        mPrincipale.reset();
        DeplacementBase::RemplacerSonde(nullptr);
        FabriqueFenetres::Installer(nullptr);
        Dialogues::Installer(nullptr);
        DossierExecutable::Remplacer(std::nullopt);
        Environnement::Base.reset();
        Environnement::Journal.reset();
        Environnement::Configuration.reset();
        Environnement::RepertoireDonnees.clear();
    }

    void Demarrer()
    {
        ASSERT_TRUE(Demarrage::Demarrer());
        ASSERT_TRUE(ParametreRepository(Environnement::Base).MarquerAssistantTermine());
        for (const QString &nom : {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}) {
            Dossier d;
            d.RaisonSociale = nom;
            d.CompteAttente = u"471000"_s;
            ASSERT_TRUE(DossierRepository(Environnement::Base).Enregistrer(&d));
        }
        mPrincipale = FabriqueFenetres::Courante().CreerFenetrePrincipale();
        mPrincipale->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mPrincipale.get()));
    }

    // Opens the settings from the main window, moves the database into `mAutre` with the answers given, then
    // closes the settings; the main window reloads its lists.
    void DeplacerDepuisLesOptions(const QList<Dialogues::Bouton> &reponses)
    {
        bool vu = false;
        QTimer pilote;
        pilote.setInterval(20);
        QObject::connect(&pilote, &QTimer::timeout, [&] {
            auto *parametres = dynamic_cast<WndParametres *>(QApplication::activeModalWidget());
            if (!parametres || vu)
                return;
            vu = true;
            pilote.stop();
            mDialogues->RepondreFichier(mAutre.Chemin());
            parametres->BoutonChoisirDonnees()->click();
            for (const Dialogues::Bouton reponse : reponses)
                mDialogues->RepondreDemande(reponse);
            parametres->BoutonDeplacerBase()->click();
            parametres->BoutonFermer()->click();
        });
        pilote.start();
        mPrincipale->findChild<QPushButton *>(u"BoutonOptions"_s)->click();
        EXPECT_TRUE(vu);
    }

    QStringList DossiersListes() const
    {
        QStringList textes;
        const auto *choix = mPrincipale->findChild<QComboBox *>(u"ChoixDossier"_s);
        for (int i = 0; i < choix->count(); ++i)
            textes << choix->itemText(i);
        return textes;
    }

    void VerifierListes()
    {
        const QStringList dossiers = DossiersListes();
        EXPECT_EQ(dossiers.filter(u"Boulangerie Martin"_s).size(), 1) << dossiers.join(u'|').toStdString();
        EXPECT_EQ(dossiers.filter(u"Garage Dupuis"_s).size(), 1) << dossiers.join(u'|').toStdString();
        EXPECT_FALSE(
            mPrincipale->findChild<QLabel *>(u"MessageManquant"_s)->text().contains(u"Aucun dossier"_s));
    }

    TestSupport::DossierTemporaire mExe;
    TestSupport::DossierTemporaire mDonnees;
    TestSupport::DossierTemporaire mAutre;
    std::shared_ptr<TestSupport::DialoguesFactices> mDialogues
        = std::make_shared<TestSupport::DialoguesFactices>();
    std::unique_ptr<QWidget> mPrincipale;
};

} // namespace

TEST_F(DeplacementFenetrePrincipaleTest, CopieEchoueePuisListes)
{
    Demarrer();
    DeplacementBase::RemplacerSonde(
        [](DeplacementBase::Etape e) { return e == DeplacementBase::Etape::Copie ? ENOSPC : 0; });
    DeplacerDepuisLesOptions({Dialogues::Bouton::Action});
    ASSERT_FALSE(mDialogues->Messages().isEmpty());
    EXPECT_TRUE(mDialogues->Messages().last().startsWith(u"La copie a échoué. Rien n'a été supprimé."_s));
    VerifierListes();
    EXPECT_TRUE(QFile::exists(Connexion::CheminBase(mDonnees.Chemin())));
}

TEST_F(DeplacementFenetrePrincipaleTest, PlusTardPuisListes)
{
    Demarrer();
    DeplacerDepuisLesOptions({Dialogues::Bouton::Action, Dialogues::Bouton::Annuler});
    EXPECT_EQ(mDialogues->Dernier().Texte, u"Le répertoire des données a changé."_s);
    VerifierListes();
    EXPECT_FALSE(QFile::exists(Connexion::CheminBase(mDonnees.Chemin())));
    EXPECT_EQ(Environnement::Base->Chemin(), Connexion::CheminBase(mAutre.Chemin()));
}
