#include "OutilsRegles.h"
#include "support/AnnoncesFocus.h"
#include "support/BaseTenueAilleurs.h"
#include "support/NomsAccessibles.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/rules/WndImportVentilations.h"
#include "ui/rules/WndVentilations.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;
using TestSupport::ControlesSansNom;
using TestSupport::NomDuFocus;
using TestSupport::NomLu;

namespace {

// The focus events that the toolkit sends, as "objectName" for a control and "objectName ligne r : name" for one
// of its cells.
QStringList *gFocus = nullptr;

void NoterFocus(QAccessibleEvent *evenement)
{
    if (!gFocus || evenement->type() != QAccessible::Focus || !evenement->object())
        return;
    QString texte = evenement->object()->objectName();
    QAccessibleInterface *enfant = evenement->child() >= 0 ? evenement->accessibleInterface() : nullptr;
    if (QAccessibleTableCellInterface *cellule = enfant ? enfant->tableCellInterface() : nullptr)
        texte += u" ligne %1 : %2"_s.arg(cellule->rowIndex()).arg(enfant->text(QAccessible::Name));
    gFocus->append(texte);
}

// NoterFocus, then the event handed on as the program's own handler does: stepping aside for the toolkit to hand
// it to the platform's bridge, and back.
void NoterEtTransmettre(QAccessibleEvent *evenement)
{
    NoterFocus(evenement);
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(evenement);
    QAccessible::installUpdateHandler(&NoterEtTransmettre);
}

class AccessibiliteRegles : public ::testing::Test
{
protected:
    // The names a screen reader reads for the window's controls, by objectName.
    static void VerifierNoms(QWidget &fenetre, const QList<std::pair<const char *, QString>> &noms)
    {
        EXPECT_EQ(ControlesSansNom(&fenetre), QStringList());
        for (const auto &[objet, nom] : noms)
            EXPECT_EQ(NomLu(Controle<QWidget>(fenetre, objet)), nom) << objet;
    }

    // The client file "Atelier Martin" with its rule LOYER → 613200.
    void AtelierAvecSaRegle()
    {
        NouvelleRegle(mEnv, NouveauDossier(mEnv, u"Atelier Martin"_s), u"LOYER"_s, u"613200"_s, 1);
    }

    static bool MontrerActive(QWidget &fenetre)
    {
        fenetre.show();
        fenetre.activateWindow();
        return QTest::qWaitForWindowActive(&fenetre);
    }

    TestSupport::EnvironnementFenetres mEnv;
};

// Every field and list named by the text beside it, every menu by the client file it shows with that text as its
// label; the window opened on no client file opens on its client-file menu.
TEST_F(AccessibiliteRegles, RulesWindowNamesEveryControl)
{
    AtelierAvecSaRegle();
    WndVentilations fenetre;
    ASSERT_TRUE(MontrerActive(fenetre));
    VerifierNoms(fenetre,
        {{"ChoixDossier", u"Dossier : Atelier Martin"_s},
            {"ChampMotCle", u"Mot-clé recherché dans le libellé"_s},
            {"ChampCompte", u"Compte d'affectation"_s}, {"ChampRecherche", u"Filtre"_s},
            {"Liste", u"Règles du dossier"_s}, {"ChampTest", u"Tester sur un libellé"_s}});
    EXPECT_TRUE(
        QTest::qWaitFor([] { return NomDuFocus() == u"Dossier : Atelier Martin (ComboBox)"_s; }, 10000))
        << NomDuFocus().toStdString();
}

// A rule added, modified, moved or deleted is said as the list shows it, where the focus is.
TEST_F(AccessibiliteRegles, RuleStoredModifiedMovedDeletedSaid)
{
    AtelierAvecSaRegle();
    WndVentilations fenetre;
    ASSERT_TRUE(MontrerActive(fenetre));
    const auto annonce = [] { return Accessibilite::AnnonceEnCours(); };

    Controle<QLineEdit>(fenetre, "ChampMotCle")->setText(u"GAZ"_s);
    Controle<QLineEdit>(fenetre, "ChampCompte")->setText(u"606100"_s);
    Controle<QPushButton>(fenetre, "BoutonValider")->click();
    EXPECT_EQ(annonce(), u"Règle ajoutée, rang 2 : GAZ → 606100."_s);

    auto *liste = Controle<QAbstractItemView>(fenetre, "Liste");
    liste->setFocus();
    liste->setCurrentIndex(liste->model()->index(1, 0));
    Controle<QPushButton>(fenetre, "BoutonMonter")->click();
    EXPECT_EQ(annonce(), u"Règle déplacée, rang 1 : GAZ → 606100."_s);

    liste->setCurrentIndex(liste->model()->index(0, 0));
    Controle<QPushButton>(fenetre, "BoutonModifier")->click();
    Controle<QLineEdit>(fenetre, "ChampCompte")->setText(u"606200"_s);
    Controle<QPushButton>(fenetre, "BoutonValider")->click();
    EXPECT_EQ(annonce(), u"Règle modifiée, rang 1 : GAZ → 606200."_s);

    liste->setFocus();
    liste->setCurrentIndex(liste->model()->index(0, 0));
    mEnv.Dialogues().RepondreDemande(Dialogues::Bouton::Action);
    Controle<QPushButton>(fenetre, "BoutonSupprimer")->click();
    EXPECT_EQ(annonce(), u"Règle supprimée : GAZ → 606200."_s);
}

// Tab into the rule list, or Return in its filter: its current rule is told, named as the list shows it, whether
// the rule was current before (no new current row to tell) or becomes current on arrival, and nothing else is
// told of the focus (neither the list itself nor the row chosen on arrival before it).
TEST_F(AccessibiliteRegles, ReachingListSaysCurrentRule)
{
    const qint64 atelier = NouveauDossier(mEnv, u"Atelier Martin"_s);
    NouvelleRegle(mEnv, atelier, u"LOYER"_s, u"613200"_s, 1);
    NouvelleRegle(mEnv, atelier, u"GAZ"_s, u"606100"_s, 2);
    TestSupport::AnnoncesFocus accessibilite;
    QStringList focus;
    gFocus = &focus;
    QAccessible::installUpdateHandler(&NoterEtTransmettre);

    struct Cas
    {
        int Courante; // the list's current row before, -1 for none
        const char *Depuis;
        Qt::Key Touche;
        QString Attendu;
    };
    for (const Cas &cas : {Cas {1, "BoutonCopierVers", Qt::Key_Tab, u"Liste ligne 1 : 2"_s},
             Cas {-1, "BoutonCopierVers", Qt::Key_Tab, u"Liste ligne 0 : 1"_s},
             Cas {-1, "ChampTest", Qt::Key_Backtab, u"Liste ligne 0 : 1"_s},
             Cas {-1, "ChampRecherche", Qt::Key_Return, u"Liste ligne 0 : 1"_s}}) {
        WndVentilations fenetre(nullptr, atelier);
        ASSERT_TRUE(MontrerActive(fenetre));
        auto *liste = Controle<QAbstractItemView>(fenetre, "Liste");
        if (cas.Courante >= 0)
            liste->selectionModel()->setCurrentIndex(
                liste->model()->index(cas.Courante, 0), QItemSelectionModel::NoUpdate);
        auto *avant = Controle<QWidget>(fenetre, cas.Depuis);
        avant->setFocus(Qt::TabFocusReason);
        focus.clear();
        QTest::keyClick(
            avant, cas.Touche, cas.Touche == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), liste) << cas.Depuis;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !focus.isEmpty() && focus.last() == cas.Attendu; }, 10000))
            << cas.Depuis << " : " << focus.join(u", "_s).toStdString();
        // One focus event, on the rule: a reader behind drops the ones a later focus event supersedes.
        QCoreApplication::processEvents();
        EXPECT_EQ(focus, QStringList {cas.Attendu}) << cas.Depuis;
        // Nothing of the list's stays between the toolkit and the bridge.
        EXPECT_EQ(QAccessible::installUpdateHandler(&NoterEtTransmettre), &NoterEtTransmettre) << cas.Depuis;
    }
    QAccessible::installUpdateHandler(nullptr);
    gFocus = nullptr;
}

// A rule whose save fails (another workstation holds the database past the wait): the reason the window paints is
// said where the focus is, and the wait's notice is gone from what a reader is told.
TEST_F(AccessibiliteRegles, FailedSaveReasonSaid)
{
    AtelierAvecSaRegle();
    WndVentilations fenetre;
    ASSERT_TRUE(MontrerActive(fenetre));
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    auto *compte = Controle<QLineEdit>(fenetre, "ChampCompte");
    Controle<QLineEdit>(fenetre, "ChampMotCle")->setText(u"GAZ"_s);
    compte->setText(u"606100"_s);
    compte->setFocus(Qt::TabFocusReason);
    ailleurs.Tenir();
    QTest::keyClick(compte, Qt::Key_Return);
    const QString motif = Controle<QLabel>(fenetre, "MessageErreur")->text();
    EXPECT_TRUE(motif.contains(u"occupée"_s)) << motif.toStdString();
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), motif);
    EXPECT_EQ(QApplication::focusWidget(), compte);
}

TEST_F(AccessibiliteRegles, CopyWindowNamesEveryControl)
{
    AtelierAvecSaRegle();
    NouveauDossier(mEnv, u"SARL Durand"_s);
    WndImportVentilations fenetre;
    ASSERT_TRUE(MontrerActive(fenetre));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fenetre.TravailEnCours(); }, 60000));
    VerifierNoms(fenetre,
        {{"ChoixSource", u"Copier les règles de : Atelier Martin"_s},
            {"ChoixCible", u"vers le dossier : SARL Durand"_s},
            {"ChoixPolitique",
                u"Si un mot-clé existe déjà dans le dossier de destination : Ne pas le copier"_s},
            {"Liste", u"Règles à copier"_s}});
    // The check column, without a title on screen, is named by what a check does.
    QAbstractItemModel *modele = Controle<QAbstractItemView>(fenetre, "Liste")->model();
    EXPECT_EQ(modele->headerData(0, Qt::Horizontal, Qt::AccessibleTextRole).toString(), u"À copier"_s);
    EXPECT_TRUE(modele->headerData(0, Qt::Horizontal).toString().isEmpty());
    const QString focus = NomDuFocus();
    EXPECT_FALSE(focus.isEmpty() || focus.startsWith(u" ("_s)) << focus.toStdString();
}

} // namespace
