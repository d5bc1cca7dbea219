#include "records/Parametre.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "support/AnnoncesFocus.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "support/NomsAccessibles.h"
#include "ui/common/Accessibilite.h"
#include "ui/settings/WndMotDePasse.h"
#include "ui/settings/WndParametres.h"
#include "ui/settings/WndPremierLancement.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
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

// The texts the toolkit's events carry for a field, as "objectName: text", recorded while a test holds it.
QStringList *gTextes = nullptr;

void NoterTextes(QAccessibleEvent *evenement)
{
    if (!gTextes || !evenement->object())
        return;
    const QString objet = evenement->object()->objectName();
    QStringList textes;
    if (evenement->type() == QAccessible::TextInserted)
        textes << static_cast<QAccessibleTextInsertEvent *>(evenement)->textInserted();
    else if (evenement->type() == QAccessible::TextRemoved)
        textes << static_cast<QAccessibleTextRemoveEvent *>(evenement)->textRemoved();
    else if (evenement->type() == QAccessible::TextUpdated)
        textes << static_cast<QAccessibleTextUpdateEvent *>(evenement)->textRemoved()
               << static_cast<QAccessibleTextUpdateEvent *>(evenement)->textInserted();
    for (const QString &texte : std::as_const(textes))
        if (!texte.isEmpty())
            gTextes->append(objet + u": "_s + texte);
}

// In every window that asks for a password (the wizard's two fields, the settings' two, the prompt), typing,
// BackSpace and select-all then BackSpace tell assistive technology no character, only how many there are.
TEST_F(AccessibiliteParametres, NoPasswordCharacterTold)
{
    TestSupport::AnnoncesFocus annonces;
    QStringList textes;
    gTextes = &textes;
    QAccessible::installUpdateHandler(&NoterTextes);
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
    QAccessible::installUpdateHandler(nullptr);
    gTextes = nullptr;
    for (const QString &texte : std::as_const(textes)) {
        const QString dit = texte.section(u": "_s, 1);
        EXPECT_EQ(dit.count(u'*'), dit.size()) << texte.toStdString();
    }
}

} // namespace
