#include "records/Parametre.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "support/AnnoncesFocus.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "support/NomsAccessibles.h"
#include "support/TextesAccessibles.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/settings/WndMotDePasse.h"
#include "ui/settings/WndParametres.h"
#include "ui/settings/WndPremierLancement.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::ControlesSansNom;
using TestSupport::NomAccessible;
using TestSupport::NomDuFocus;

namespace {

class AccessibiliteParametres : public ::testing::Test
{
protected:
    AccessibiliteParametres()
    {
        Environnement::Configuration = std::make_shared<IniFile>(mDossierIni.Fichier(u"quillmare.ini"_s));
    }
    ~AccessibiliteParametres() override { Environnement::Configuration.reset(); }

    // Every field named by its label (the wizard's later pages too), and the window opened on a named control.
    static void VerifierNoms(QWidget &fenetre, const QList<std::pair<const char *, QString>> &noms)
    {
        fenetre.show();
        fenetre.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
        EXPECT_EQ(ControlesSansNom(&fenetre), QStringList());
        for (const auto &[objet, nom] : noms) {
            auto *controle = fenetre.findChild<QWidget *>(QString::fromLatin1(objet));
            ASSERT_NE(controle, nullptr) << objet;
            EXPECT_EQ(NomAccessible(controle), nom) << objet;
        }
        const QString focus = NomDuFocus();
        EXPECT_FALSE(focus.isEmpty() || focus.startsWith(u" ("_s)) << focus.toStdString();
    }

    TestSupport::EnvironnementFenetres mEnv;
    TestSupport::DossierTemporaire mDossierIni;
};

TEST_F(AccessibiliteParametres, SettingsNameTheirSevenFields)
{
    WndParametres fenetre;
    VerifierNoms(fenetre,
        {{"ChampRaisonSociale", u"Raison sociale du cabinet"_s},
            {"ChampNouveauMdp", u"Nouveau mot de passe"_s}, {"ChampConfirmationMdp", u"Confirmation"_s},
            {"ChampRepertoireDonnees", u"Répertoire des données"_s},
            {"ChampRepertoireExport", u"Répertoire d'export Excel"_s},
            {"ChampRetention", u"Conservation du détail des écritures, en mois (0 = sans limite)"_s},
            {"ChampLibelleCentralisation", u"Libellé des lignes de centralisation"_s},
            // The two "Choisir…" buttons, told apart by what each chooses.
            {"BoutonChoisirDonnees", u"Choisir le répertoire des données"_s},
            {"BoutonChoisirExport", u"Choisir le répertoire d'export Excel"_s}});
}

TEST_F(AccessibiliteParametres, WizardNamesEveryPagesFields)
{
    WndPremierLancement fenetre;
    VerifierNoms(fenetre,
        {{"ChampChemin", u"Répertoire où seront rangées les données du cabinet"_s},
            {"ChampMdp", u"Mot de passe d'administration (facultatif)"_s},
            {"ChampConfirmation", u"Confirmation"_s},
            {"ChampRaisonSociale", u"Raison sociale du premier dossier client"_s},
            {"ChampCompteAttente", u"Compte d'attente"_s}, {"ChampNomJournal", u"Nom du journal de banque"_s},
            {"ChampCodeJournal", u"Code journal"_s}, {"ChampCompteBanque", u"Compte comptable de banque"_s}});
}

TEST_F(AccessibiliteParametres, PasswordDialogNamesItsField)
{
    WndMotDePasse fenetre;
    fenetre.Preparer(Parametre());
    VerifierNoms(fenetre, {{"ChampSaisie", u"Mot de passe d'administration"_s}});
}

// In every window that asks for a password (the wizard's two fields, the settings' two, the prompt), typing,
// BackSpace and select-all then BackSpace tell assistive technology no character, only how many there are.
TEST_F(AccessibiliteParametres, NoPasswordCharacterTold)
{
    TestSupport::AnnoncesFocus annonces;
    TestSupport::TextesAccessibles ecoute;
    const QStringList &textes = ecoute.Textes();
    Accessibilite::FiltrerEvenements();

    WndPremierLancement assistant;
    WndParametres parametres;
    WndMotDePasse invite;
    invite.Preparer(Parametre());
    for (QLineEdit *champ : {assistant.ChampMdp(), assistant.ChampConfirmation(),
             parametres.ChampNouveauMdp(), parametres.ChampConfirmationMdp(), invite.ChampSaisie()}) {
        QTest::keyClicks(champ, u"Secret99"_s);
        QTest::keyClick(champ, Qt::Key_Backspace);
        QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(champ, Qt::Key_Backspace);
        QTest::keyClicks(champ, u"xyz"_s);
        EXPECT_TRUE(textes.contains(champ->objectName() + u": *"_s)) << champ->objectName().toStdString();
        EXPECT_TRUE(textes.contains(champ->objectName() + u": *******"_s))
            << champ->objectName().toStdString();
    }
    ecoute.Arreter();
    for (const QString &texte : std::as_const(textes)) {
        const QString dit = texte.section(u": "_s, 1);
        EXPECT_EQ(dit.count(u'*'), dit.size()) << texte.toStdString();
    }
}

} // namespace

namespace {

// What a screen reader is sent about the settings window, in order: the activations (the window-activate that the
// bridge to assistive technology sends for a window the system activated), the focus told, and the changes of name
// or description, each as "kind objectName".
class JournalBus : public QObject
{
public:
    explicit JournalBus(QWidget *fenetre)
        : mFenetre(fenetre)
    {
        gJournal = this;
        QAccessible::installUpdateHandler(&Noter);
        Accessibilite::FiltrerEvenements();
        qApp->installEventFilter(this);
    }
    ~JournalBus() override
    {
        qApp->removeEventFilter(this);
        QAccessible::installUpdateHandler(nullptr);
        gJournal = nullptr;
    }

    QStringList Entrees;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::WindowActivate && evenement->spontaneous() && objet->isWidgetType())
            Entrees << u"activation "_s + (objet == mFenetre ? u"fenetre"_s : objet->objectName());
        return false;
    }

private:
    static void Noter(QAccessibleEvent *evenement)
    {
        if (!gJournal || !evenement->object())
            return;
        QObject *objet = evenement->object();
        const QString nom = objet == gJournal->mFenetre ? u"fenetre"_s : objet->objectName();
        switch (evenement->type()) {
        case QAccessible::Focus:
            gJournal->Entrees << u"focus "_s + nom;
            break;
        case QAccessible::NameChanged:
            gJournal->Entrees << u"nom "_s + nom;
            break;
        case QAccessible::DescriptionChanged:
            gJournal->Entrees << u"description "_s + nom;
            break;
        default:
            break;
        }
    }

    static inline JournalBus *gJournal = nullptr;
    QWidget *mFenetre;
};

// Folder dialogs that are windows of their own, modal over the settings and taking the focus, gone once shown.
class DialoguesFenetres : public TestSupport::DialoguesFactices
{
public:
    QString Chemin;

protected:
    QString OuvrirChoixDossier(QWidget *parent, const QString &, const QString &) override
    {
        QDialog dialogue(parent);
        auto *champ = new QLineEdit(&dialogue);
        champ->setObjectName(u"ChampDialogue"_s);
        QTimer::singleShot(0, &dialogue, [&dialogue] {
            if (QTest::qWaitForWindowActive(&dialogue))
                dialogue.accept();
            else
                dialogue.reject();
        });
        return dialogue.exec() == QDialog::Accepted ? Chemin : QString();
    }
};

} // namespace

// The texts the desktop's reader reads with a dialog each time it is activated, after what has the focus: every label
// shown, of three words or more, tied to no control.
QStringList TextesLusAvecLaFenetre(QWidget &fenetre)
{
    QStringList textes;
    for (QLabel *libelle : fenetre.findChildren<QLabel *>()) {
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(libelle);
        const QString texte = interface->text(QAccessible::Name);
        if (libelle->isVisible() && texte.split(u' ', Qt::SkipEmptyParts).size() >= 3
            && interface->relations().isEmpty())
            textes << libelle->objectName() + u": "_s + texte;
    }
    return textes;
}

TEST_F(AccessibiliteParametres, AfterAFolderDialogOnlyTheFocusedControlIsTold)
{
    auto dialogues = std::make_shared<DialoguesFenetres>();
    dialogues->Chemin = mDossierIni.Chemin();
    Dialogues::Installer(dialogues);
    TestSupport::AnnoncesFocus annonces;
    QWidget principale;
    principale.setObjectName(u"principale"_s);
    principale.show();
    WndParametres fenetre(&principale);
    fenetre.setWindowModality(Qt::ApplicationModal);
    fenetre.show();
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    for (const char *bouton : {"BoutonChoisirDonnees", "BoutonChoisirExport"}) {
        auto *choisir = fenetre.findChild<QPushButton *>(QString::fromLatin1(bouton));
        choisir->setFocus();
        JournalBus journal(&fenetre);
        QTest::keyClick(choisir, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &fenetre; })) << bouton;
        // Until the watcher that gives the window its activation back has ended.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !fenetre.findChild<QObject *>(u"RetourActivation"_s); }, 30000));
        // It ends once it has given the activation back: the focus is told after that.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return journal.Entrees.value(journal.Entrees.size() - 1).startsWith(u"focus"_s);
        })) << journal.Entrees.join(u", "_s).toStdString();
        // Activated again, the window is read by the desktop's reader as its name, the labels tied to no control,
        // then the focus told after it: with every text tied to its control, the control alone is said after the
        // window's name, and nothing renames or redescribes the window meanwhile.
        EXPECT_TRUE(journal.Entrees.contains(u"activation fenetre"_s))
            << journal.Entrees.join(u", "_s).toStdString();
        EXPECT_EQ(journal.Entrees.last(), u"focus "_s + QString::fromLatin1(bouton))
            << journal.Entrees.join(u", "_s).toStdString();
        EXPECT_EQ(TextesLusAvecLaFenetre(fenetre), QStringList()) << bouton;
        EXPECT_FALSE(journal.Entrees.contains(u"nom fenetre"_s)) << bouton;
        EXPECT_FALSE(journal.Entrees.contains(u"description fenetre"_s)) << bouton;
    }
    // The data folder's diagnosis, tied to its field, is said once as the folder is chosen: as a notification
    // where the focus stayed, or with the button given the focus again.
    const QString diagnostic = fenetre.findChild<QLabel *>(u"Diagnostic"_s)->text();
    auto *choisir = fenetre.findChild<QPushButton *>(u"BoutonChoisirDonnees"_s);
    choisir->setFocus();
    QTest::keyClick(choisir, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &fenetre; }));
    EXPECT_FALSE(diagnostic.isEmpty());
    EXPECT_TRUE(
        Accessibilite::AnnonceEnCours() == diagnostic || choisir->accessibleDescription() == diagnostic)
        << diagnostic.toStdString();
}
