// The options page of a client file without rules sends the user to the "Bases" menu to create some. Done from the
// keyboard in the real rules window, the rule is counted by the page once the window has closed, and the run
// applies it: the line of the matching operation goes to the rule's account. A journal deleted, or the client file
// deactivated, in a window opened the same way takes the user back to the choice page, on the choice to make
// again, the statement kept.
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/JournalBanqueRepository.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "ui/common/fenetres/MiseAJour.h"
#include "ui/main/WndMain.h"
#include "ui/rules/FenetresRegles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

class ReglesDepuisLesOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEnv.Base().Base()->Executer("UPDATE parametre SET assistant_termine = 1");
        MiseAJour::Reinitialiser();
        MiseAJour::RemplacerSiteConstruction(QString());
        mMartin.RaisonSociale = u"SARL Martin"_s;
        mMartin.CompteAttente = u"471000"_s;
        ASSERT_TRUE(DossierRepository(mEnv.Base().Base()).Enregistrer(&mMartin));
        mBanque = Journal(u"Banque Populaire"_s, u"BP"_s, u"512100"_s);
        mPoste = Journal(u"La Poste"_s, u"LP"_s, u"512200"_s);
        mReleve
            = mEnv.Base().Dossier().Ecrire(u"releve.qif"_s, TestSupport::LireFixture(u"qif_simple.qif"_s));
        // The rules window is the application's own.
        mEnv.Fabrique().QuandOuvrirVentilations = [this](QWidget *parent) {
            FenetresRegles::OuvrirVentilations(parent, mEnv.Fabrique().DossierVentilations);
        };
    }

    void TearDown() override
    {
        if (mFenetre) {
            mFenetre->close();
            mFenetre.reset();
        }
        MiseAJour::Reinitialiser();
        MiseAJour::RemplacerSiteConstruction(std::nullopt);
    }

    JournalBanque Journal(const QString &nom, const QString &code, const QString &compte)
    {
        JournalBanque journal;
        journal.DossierId = mMartin.Id;
        journal.NomJournal = nom;
        journal.CodeJournal = code;
        journal.CompteBanque = compte;
        EXPECT_TRUE(JournalBanqueRepository(mEnv.Base().Base()).Enregistrer(&journal));
        return journal;
    }

    template <typename T> T *C(const QString &nom)
    {
        T *controle = mFenetre->findChild<T *>(nom);
        EXPECT_NE(controle, nullptr) << nom.toStdString();
        return controle;
    }
    int Page() { return C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(); }
    static QString Focus()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : u"(aucun)"_s;
    }
    // A key to the control that has the focus, in the open menu or window if there is one.
    static void Taper(Qt::Key touche, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
    {
        QTest::keyClick(static_cast<QWidget *>(nullptr), touche, modificateurs);
    }
    // A key to the control that has the focus in `fenetre`. The offscreen window system hands the activation over
    // at later turns of the event loop: on a loaded machine a key sent to "the focused control" could reach the
    // main window while it still had the activation, where the user's key would go to the window they see.
    static void TaperDans(QWidget *fenetre, Qt::Key touche)
    {
        QWidget *cible = fenetre->focusWidget();
        QTest::keyClick(cible ? cible : fenetre, touche);
    }
    static void EcrireDans(QWidget *fenetre, const QString &texte)
    {
        QWidget *cible = fenetre->focusWidget();
        QTest::keyClicks(cible ? cible : fenetre, texte);
    }
    static QString FocusDans(QWidget *fenetre)
    {
        QWidget *focus = fenetre->focusWidget();
        return focus ? focus->objectName() : u"(aucun)"_s;
    }
    // Runs `action` on the modal window once it has opened and is active; the window system gives the activation
    // back to the main window once it has gone.
    void QuandModale(std::function<void(QWidget *)> action)
    {
        auto *attente = new QTimer(mFenetre.get());
        attente->setInterval(10);
        QObject::connect(attente, &QTimer::timeout, [this, attente, action] {
            QWidget *modale = QApplication::activeModalWidget();
            if (!modale || !modale->isVisible())
                return;
            attente->stop();
            attente->deleteLater();
            QApplication::setActiveWindow(modale);
            EXPECT_TRUE(QTest::qWaitForWindowActive(modale));
            action(modale);
            QTimer::singleShot(0, mFenetre.get(), [this] { QApplication::setActiveWindow(mFenetre.get()); });
        });
        attente->start();
    }
    // Alt+B, then the item's letter in the menu that opened.
    void MenuBases(Qt::Key lettre)
    {
        Taper(Qt::Key_B, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }));
        Taper(lettre);
        ASSERT_TRUE(QTest::qWaitFor([this] {
            return QApplication::activeWindow() == mFenetre.get() && !QApplication::activeModalWidget()
                && !QApplication::activePopupWidget();
        }));
    }
    bool AttendreDecompte()
    {
        return QTest::qWaitFor([this] { return !mFenetre->LectureEnCours(); }, 10000);
    }
    QStringList Comptes(const char *requete)
    {
        QStringList comptes;
        auto q = mEnv.Base().Base()->Selectionner(requete);
        while (q.Suivante())
            comptes << q.Texte("compte");
        return comptes;
    }

    TestSupport::EnvironnementFenetres mEnv;
    Dossier mMartin;
    JournalBanque mBanque;
    JournalBanque mPoste;
    QString mReleve;
    std::unique_ptr<WndMain> mFenetre;
};

TEST_F(ReglesDepuisLesOptions, LaRegleCreeeParLeMenuBasesEstAppliqueeParLeTraitement)
{
    mFenetre = std::make_unique<WndMain>();
    mFenetre->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return mFenetre->windowTitle().startsWith(u"Quillmare "_s); }));
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    C<QComboBox>(u"ChoixDossier"_s)->setCurrentIndex(1);
    C<QComboBox>(u"ChoixJournal"_s)->setCurrentIndex(2); // La Poste
    mEnv.Dialogues().RepondreFichier(mReleve);
    C<QPushButton>(u"BoutonParcourir"_s)->click();
    ASSERT_EQ(Focus(), u"BoutonSuivant"_s);
    Taper(Qt::Key_Return);
    ASSERT_EQ(Page(), 1);
    ASSERT_TRUE(AttendreDecompte());
    EXPECT_TRUE(C<QLabel>(u"Recapitulatif"_s)->text().endsWith(u"Nb ventilations  : Aucune"_s));
    EXPECT_TRUE(
        C<QLabel>(u"AideVentilation"_s)->text().endsWith(u"Vous pouvez en créer par le menu « Bases »."_s));

    // Alt+B, Règles: the window opens on the client file at work, in its keyword field; keyword, Tab, account,
    // Return adds the rule, Escape closes the window.
    QuandModale([](QWidget *regles) {
        EXPECT_EQ(FocusDans(regles), u"ChampMotCle"_s);
        EXPECT_EQ(regles->findChild<QComboBox *>(u"ChoixDossier"_s)->currentText(), u"SARL Martin"_s);
        EcrireDans(regles, u"EDF"_s);
        TaperDans(regles, Qt::Key_Tab);
        EcrireDans(regles, u"606100"_s);
        TaperDans(regles, Qt::Key_Return);
        EXPECT_TRUE(regles->isVisible());
        TaperDans(regles, Qt::Key_Escape);
    });
    MenuBases(Qt::Key_R);
    ASSERT_EQ(mEnv.Fabrique().Appels, QStringList {u"OuvrirVentilations"_s});
    EXPECT_EQ(mEnv.Fabrique().DossierVentilations, mMartin.Id);
    ASSERT_EQ(Page(), 1);
    EXPECT_TRUE(C<QLabel>(u"Recapitulatif"_s)->text().endsWith(u"Nb ventilations  : 1"_s));
    EXPECT_TRUE(C<QCheckBox>(u"CaseVentiler"_s)->isChecked());
    EXPECT_EQ(C<QLabel>(u"AideVentilation"_s)->text(),
        u"Les opérations qu'aucune règle ne reconnaît iront au compte d'attente 471000."_s);
    EXPECT_EQ(Focus(), u"CaseVentiler"_s);

    // Return: the run applies the rule to the matching operation, and only to it.
    Taper(Qt::Key_Return);
    ASSERT_EQ(Page(), 2);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !mFenetre->TraitementEnCours()
                && C<QLabel>(u"EtapeTexte"_s)->text().startsWith(u"Traitement "_s);
        },
        20000));
    EXPECT_EQ(C<QLabel>(u"EtapeTexte"_s)->text(), u"Traitement terminé"_s);
    EXPECT_EQ(
        Comptes("SELECT compte FROM ecriture_lot WHERE lower(libelle) LIKE '%edf%' AND compte <> '512200'"),
        QStringList {u"606100"_s});
    EXPECT_EQ(Comptes("SELECT compte FROM ecriture_lot WHERE ventilee = 1"), QStringList {u"606100"_s});

    // The next statement, on the other journal (Return: "Nouveau traitement", "Parcourir…", "Étape suivante").
    Taper(Qt::Key_Return);
    ASSERT_EQ(Page(), 0);
    mEnv.Dialogues().RepondreFichier(mReleve);
    Taper(Qt::Key_Return);
    C<QComboBox>(u"ChoixJournal"_s)->setCurrentIndex(1); // Banque Populaire, which has no batch
    ASSERT_TRUE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
    C<QPushButton>(u"BoutonSuivant"_s)->setFocus(Qt::TabFocusReason);
    Taper(Qt::Key_Return);
    ASSERT_EQ(Page(), 1);
    ASSERT_TRUE(AttendreDecompte());

    // Alt+B, Journaux: the journal carried to this page is deleted there; back on the choice page, on the journal,
    // the statement kept.
    mEnv.Fabrique().QuandOuvrirJournaux = [this](QWidget *) {
        EXPECT_TRUE(JournalBanqueRepository(mEnv.Base().Base()).Supprimer(mBanque.Id));
    };
    MenuBases(Qt::Key_J);
    ASSERT_EQ(Page(), 0);
    EXPECT_EQ(Focus(), u"ChoixJournal"_s);
    EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), u"releve.qif"_s);

    // The journal left, then Return; Alt+B, Dossiers: the client file is deactivated there; back on the
    // client-file menu, the statement kept.
    Taper(Qt::Key_Down);
    EXPECT_EQ(C<QComboBox>(u"ChoixJournal"_s)->currentText(), u"La Poste  (LP)"_s);
    Taper(Qt::Key_Return);
    ASSERT_EQ(Page(), 1);
    ASSERT_TRUE(AttendreDecompte());
    EXPECT_TRUE(C<QLabel>(u"Recapitulatif"_s)->text().endsWith(u"Nb ventilations  : 1"_s));
    mEnv.Fabrique().QuandOuvrirDossiers = [this](QWidget *) {
        Dossier inactif = mMartin;
        inactif.Actif = false;
        EXPECT_TRUE(DossierRepository(mEnv.Base().Base()).Enregistrer(&inactif));
    };
    MenuBases(Qt::Key_D);
    ASSERT_EQ(Page(), 0);
    EXPECT_EQ(Focus(), u"ChoixDossier"_s);
    EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), u"releve.qif"_s);
}

} // namespace
