#include "ui/common/accessibilite/Accessibilite.h"

#include "DossiersPrives.h"
#include "outputs/RapportPdf.h"
#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "records/LigneEcriture.h"
#include "storage/Environnement.h"
#include "support/AnnoncesFocus.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "support/NomsAccessibles.h"
#include "support/TextesAccessibles.h"
#include "ui/common/DialoguesQt.h"
#include "ui/common/accessibilite/AccessibiliteChamps.h"
#include "ui/common/accessibilite/AccessibiliteMenus.h"
#include "ui/common/apparence/ChoixAbrege.h"
#include "ui/common/fenetres/DossierTemporairePrive.h"
#include "ui/common/fenetres/WndAideImportCoala.h"
#include "ui/common/fenetres/WndApercuImpression.h"
#include "ui/common/fenetres/WndRapportErreur.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using TestSupport::ControlesSansNom;
using TestSupport::NomAccessible;

namespace {

// Shows the window and makes it the active one, as the user's would be.
bool MontrerActive(QWidget &fenetre)
{
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    return QTest::qWaitForWindowActive(&fenetre);
}

// A control made in the window's row, after the ones made before, named for the test and for a reader.
template <class Controle> Controle *Placer(QWidget &fenetre, const QString &objet, const QString &nom)
{
    auto *controle = new Controle(&fenetre);
    controle->setObjectName(objet);
    controle->setAccessibleName(nom);
    if (!fenetre.layout())
        new QHBoxLayout(&fenetre);
    fenetre.layout()->addWidget(controle);
    return controle;
}

TEST(AccessibiliteNoms, LabelTextBecomesName)
{
    const std::pair<QString, QString> cas[] = {
        {u"&Dossier :"_s, u"Dossier"_s},
        {u"Mot de passe :"_s, u"Mot de passe"_s},
        {u"  Compte d'affectation  "_s, u"Compte d'affectation"_s},
        {u"R&&D :"_s, u"R&D"_s},
        {u"Conservation (0 = sans limite)"_s, u"Conservation (0 = sans limite)"_s},
        {u"Heure : 10:30"_s, u"Heure : 10:30"_s},
        {QString(), QString()},
    };
    for (const auto &[texte, nom] : cas)
        EXPECT_EQ(Accessibilite::NomDuLibelle(texte), nom) << texte.toStdString();
}

TEST(AccessibiliteNoms, TiedLabelNamesField)
{
    QWidget fenetre;
    auto *libelle = new QLabel(u"Compte d'&attente :"_s, &fenetre);
    auto *champ = new QLineEdit(&fenetre);
    EXPECT_EQ(Accessibilite::Lier(libelle, champ), champ);
    EXPECT_EQ(libelle->buddy(), champ);
    EXPECT_EQ(NomAccessible(champ), u"Compte d'attente"_s);
    // A screen reader also finds the label through the control's relations.
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(champ);
    const auto relations = interface->relations(QAccessible::Label);
    ASSERT_EQ(relations.size(), 1);
    EXPECT_EQ(relations.first().first->object(), libelle);
}

// A menu is named by the choice it shows (its label, tied to it, is not its name: a reader says the label through
// the tie), offers that choice as its text, wholly selected, which is what a screen reader reads as a menu's
// value, and tells every new choice, from the keyboard on the closed menu too, as that text inserted. A letter
// typed on the closed menu leaves the focus on the menu.
TEST(AccessibiliteNoms, MenuSaysItsLabelAndEachChoice)
{
    TestSupport::AnnoncesFocus annonces;
    QWidget fenetre;
    auto *mise = new QHBoxLayout(&fenetre);
    auto *libelle = new QLabel(u"Dossier"_s, &fenetre);
    auto *menu = Accessibilite::Lier(libelle, new QComboBox(&fenetre));
    menu->setObjectName(u"Menu"_s);
    auto *vide = Accessibilite::Lier(new QLabel(u"Journal :"_s, &fenetre), new QComboBox(&fenetre));
    mise->addWidget(libelle);
    mise->addWidget(menu);
    mise->addWidget(vide);
    menu->addItems({u"Atelier Martin"_s, u"Cafe du Port"_s, u"Menuiserie Blanc"_s});
    ASSERT_TRUE(MontrerActive(fenetre));
    menu->setFocus(Qt::TabFocusReason);

    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(interface->role(), QAccessible::ComboBox);
    EXPECT_TRUE(menu->accessibleName().isEmpty());
    EXPECT_EQ(interface->text(QAccessible::Name), u"Atelier Martin"_s);
    EXPECT_EQ(TestSupport::NomLu(menu), u"Dossier : Atelier Martin"_s);
    EXPECT_EQ(TestSupport::NomLu(vide), u"Journal"_s);
    ASSERT_EQ(interface->childCount(), 1);
    EXPECT_EQ(interface->child(0)->object(), menu->view());
    QAccessibleTextInterface *texte = interface->textInterface();
    ASSERT_NE(texte, nullptr);
    int debut = -1;
    int fin = -1;
    EXPECT_EQ(texte->text(0, texte->characterCount()), u"Atelier Martin"_s);
    ASSERT_EQ(texte->selectionCount(), 1);
    texte->selection(0, &debut, &fin);
    EXPECT_EQ(std::pair(debut, fin), std::pair(0, 14));

    annonces.Effacer();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_M);
    QStringList changements = annonces.Changements();
    changements.removeIf([](const QString &c) { return !c.startsWith(u"Menu texte: "_s); });
    EXPECT_EQ(changements, (QStringList {u"Menu texte: Cafe du Port"_s, u"Menu texte: Menuiserie Blanc"_s}));
    EXPECT_EQ(texte->text(0, texte->characterCount()), u"Menuiserie Blanc"_s);
    EXPECT_EQ(TestSupport::NomLu(menu), u"Dossier : Menuiserie Blanc"_s);
    EXPECT_EQ(QApplication::focusWidget(), menu);
    EXPECT_TRUE(annonces.Annonces().isEmpty()) << annonces.Annonces().join(u", "_s).toStdString();
    // Opened, its list shows the choice as its current item, which a reader is told of there.
    menu->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->view()->isVisible(); }));
    EXPECT_EQ(menu->view()->currentIndex().row(), 2);
    EXPECT_TRUE(interface->state().expanded);
    QTest::keyClick(menu->view(), Qt::Key_Up);
    EXPECT_EQ(
        annonces.Annonces().value(annonces.Annonces().size() - 1), u"QComboBoxListView ligne 1, colonne 0"_s)
        << annonces.Annonces().join(u", "_s).toStdString();
    menu->hidePopup();
    // A name given to a menu wins over its choice.
    vide->setAccessibleName(u"Journal de banque"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(vide)->text(QAccessible::Name), u"Journal de banque"_s);
}

// A menu of a class of its own, with a meta-object of its own, as the program's menus could be given.
class MenuAMoi : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
};

// The menus' interface holds by what a menu is: every menu class the windows use, one with a meta-object of its
// own too, and not an editable menu nor a menu of the toolkit's file dialog, which keep the toolkit's; the
// toolkit versions it is for. A new choice is told as that text inserted and the old one removed, and so is the
// choice of a menu refilled with its signals blocked (an answer that came while it had the focus); the same text
// again is not told. Opened, the list says its current item as it takes the focus.
TEST(AccessibiliteMenus, ChosenByWhatTheWidgetIs)
{
    EXPECT_TRUE(InterfaceMenu::Necessaire(QVersionNumber(6, 4, 2)));
    EXPECT_FALSE(InterfaceMenu::Necessaire(QVersionNumber(6, 5, 0)));
    EXPECT_FALSE(InterfaceMenu::Necessaire(QVersionNumber(6, 8, 1)));

    QWidget fenetre;
    QComboBox *menus[] = {new QComboBox(&fenetre), new ChoixAbrege(&fenetre), new MenuAMoi(&fenetre)};
    for (QComboBox *menu : menus) {
        menu->addItems({u"Atelier Martin"_s, u"Cafe du Port"_s});
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(menu);
        EXPECT_NE(dynamic_cast<InterfaceMenu *>(interface), nullptr) << menu->metaObject()->className();
        EXPECT_EQ(interface->text(QAccessible::Value), u"Atelier Martin"_s);
    }
    auto *editable = new QComboBox(&fenetre);
    editable->setEditable(true);
    EXPECT_EQ(dynamic_cast<InterfaceMenu *>(QAccessible::queryAccessibleInterface(editable)), nullptr);

    QFileDialog dialogue;
    dialogue.setOption(QFileDialog::DontUseNativeDialog);
    const QList<QComboBox *> menusDialogue = dialogue.findChildren<QComboBox *>();
    ASSERT_FALSE(menusDialogue.isEmpty());
    for (QComboBox *menu : menusDialogue) {
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(interface, nullptr);
        EXPECT_EQ(dynamic_cast<InterfaceMenu *>(interface), nullptr) << menu->objectName().toStdString();
    }
}

TEST(AccessibiliteMenus, NewAndRefilledChoiceTold)
{
    TestSupport::AnnoncesFocus annonces;
    QWidget fenetre;
    auto *menu = Placer<MenuAMoi>(fenetre, u"Menu"_s, u"Dossier"_s);
    menu->addItems({u"Atelier Martin"_s, u"Cafe du Port"_s, u"Menuiserie Blanc"_s});
    QAccessible::queryAccessibleInterface(menu);
    ASSERT_TRUE(MontrerActive(fenetre));
    menu->setFocus(Qt::TabFocusReason);
    const auto duMenu = [&] {
        QStringList changements = annonces.Changements();
        changements.removeIf([](const QString &c) {
            return !c.startsWith(u"Menu texte: "_s) && !c.startsWith(u"Menu retrait: "_s);
        });
        return changements;
    };

    annonces.Effacer();
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(duMenu(), (QStringList {u"Menu texte: Cafe du Port"_s, u"Menu retrait: Atelier Martin"_s}));

    annonces.Effacer();
    {
        const QSignalBlocker bloque(menu);
        menu->clear();
        menu->addItems({u"Zeta"_s, u"Alpha"_s});
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !duMenu().isEmpty(); }));
    EXPECT_EQ(duMenu(), (QStringList {u"Menu texte: Zeta"_s, u"Menu retrait: Cafe du Port"_s}));
    annonces.Effacer();
    {
        const QSignalBlocker bloque(menu);
        menu->clear();
        menu->addItems({u"Zeta"_s, u"Omega"_s});
    }
    QTest::qWait(50);
    EXPECT_TRUE(duMenu().isEmpty()) << duMenu().join(u", "_s).toStdString();

    annonces.Effacer();
    menu->setCurrentIndex(1);
    menu->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->view()->isVisible() && menu->view()->hasFocus(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return annonces.Annonces().value(annonces.Annonces().size() - 1)
            == u"QComboBoxListView ligne 1, colonne 0"_s;
    })) << annonces.Annonces().join(u", "_s).toStdString();
    menu->hidePopup();
}

// A field is read whole wherever the caret stands: its text is one run without attributes, and a word, a sentence
// or a line asked at its end is the last one (the toolkit's own never answered a word asked there). A password
// field gives its length and none of its characters.
TEST(AccessibiliteChamps, ReadWholeAtEveryOffset)
{
    QWidget fenetre;
    auto *champ = new QLineEdit(u"DEMO"_s, &fenetre);
    auto *lecture = new QLineEdit(u"471000"_s, &fenetre);
    lecture->setReadOnly(true);
    auto *secret = new QLineEdit(u"Secret"_s, &fenetre);
    secret->setEchoMode(QLineEdit::Password);
    for (QLineEdit *c : {champ, lecture}) {
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(dynamic_cast<InterfaceChamp *>(interface), nullptr);
        QAccessibleTextInterface *texte = interface->textInterface();
        ASSERT_NE(texte, nullptr);
        const int longueur = static_cast<int>(c->text().size());
        c->end(false);
        EXPECT_EQ(texte->cursorPosition(), longueur);
        for (int position = 0; position <= longueur; ++position) {
            int debut = -1;
            int fin = -1;
            texte->attributes(position, &debut, &fin);
            EXPECT_EQ(std::pair(debut, fin), std::pair(0, longueur)) << position;
            for (auto limite :
                {QAccessible::WordBoundary, QAccessible::SentenceBoundary, QAccessible::LineBoundary}) {
                EXPECT_EQ(texte->textAtOffset(position, limite, &debut, &fin), c->text()) << position;
                EXPECT_EQ(std::pair(debut, fin), std::pair(0, longueur));
            }
            texte->textBeforeOffset(position, QAccessible::WordBoundary, &debut, &fin);
            texte->textAfterOffset(position, QAccessible::WordBoundary, &debut, &fin);
        }
        // -2: where the caret stands, at the end.
        int debut = -1;
        int fin = -1;
        EXPECT_EQ(texte->textAtOffset(-2, QAccessible::WordBoundary, &debut, &fin), c->text());
    }
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(lecture)->state().readOnly);
    QAccessibleInterface *interfaceSecret = QAccessible::queryAccessibleInterface(secret);
    EXPECT_TRUE(interfaceSecret->state().passwordEdit);
    EXPECT_EQ(interfaceSecret->textInterface()->characterCount(), 6);
    EXPECT_EQ(interfaceSecret->textInterface()->text(0, 6), u"******"_s);
    EXPECT_EQ(interfaceSecret->textInterface()->text(2, 3), u"*"_s);
    EXPECT_EQ(interfaceSecret->text(QAccessible::Value), u"******"_s);
    // Moved in (Left, Home, End), a filled password field answers a star for the character at its caret and stars
    // for its line, never a character of its own nor nothing.
    QAccessibleTextInterface *texteSecret = interfaceSecret->textInterface();
    struct Cas
    {
        int Position;
        QAccessible::TextBoundaryType Limite;
        QString Sur;
        std::pair<int, int> Bornes;
    };
    for (const Cas &c : {Cas {0, QAccessible::CharBoundary, u"*"_s, {0, 1}},
             Cas {3, QAccessible::CharBoundary, u"*"_s, {3, 4}},
             Cas {6, QAccessible::CharBoundary, QString(), {6, 6}},
             Cas {-1, QAccessible::CharBoundary, QString(), {6, 6}},
             Cas {0, QAccessible::LineBoundary, u"******"_s, {0, 6}},
             Cas {6, QAccessible::WordBoundary, u"******"_s, {0, 6}}}) {
        int debut = -3;
        int fin = -3;
        EXPECT_EQ(texteSecret->textAtOffset(c.Position, c.Limite, &debut, &fin), c.Sur) << c.Position;
        EXPECT_EQ(std::pair(debut, fin), c.Bornes) << c.Position;
    }
    int debut = -3;
    int fin = -3;
    EXPECT_EQ(texteSecret->textBeforeOffset(6, QAccessible::CharBoundary, &debut, &fin), u"*"_s);
    EXPECT_EQ(std::pair(debut, fin), std::pair(5, 6));
    EXPECT_EQ(texteSecret->textAfterOffset(0, QAccessible::CharBoundary, &debut, &fin), u"*"_s);
    EXPECT_EQ(std::pair(debut, fin), std::pair(1, 2));
    secret->setCursorPosition(2);
    EXPECT_EQ(texteSecret->textAtOffset(-2, QAccessible::CharBoundary, &debut, &fin), u"*"_s);
    EXPECT_EQ(std::pair(debut, fin), std::pair(2, 3));
}

// Offsets count characters, as the accessibility bus does, where the field's text counts UTF-16 units: a character
// beyond the basic plane is one. The interface is installed on the toolkit versions it is for.
TEST(AccessibiliteChamps, OffsetsCountCharacters)
{
    EXPECT_TRUE(InterfaceChamp::Necessaire(QVersionNumber(6, 4, 2)));
    EXPECT_FALSE(InterfaceChamp::Necessaire(QVersionNumber(6, 5, 0)));
    QWidget fenetre;
    const QString texte = u"A\U0001D11E B"_s;
    auto *champ = new QLineEdit(texte, &fenetre);
    QAccessibleTextInterface *interface = QAccessible::queryAccessibleInterface(champ)->textInterface();
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(interface->characterCount(), 4);
    champ->end(false);
    EXPECT_EQ(interface->cursorPosition(), 4);
    EXPECT_EQ(interface->text(1, 2), u"\U0001D11E"_s);
    EXPECT_EQ(interface->text(3, 4), u"B"_s);
    int debut = -1;
    int fin = -1;
    EXPECT_EQ(interface->textAtOffset(3, QAccessible::CharBoundary, &debut, &fin), u"B"_s);
    EXPECT_EQ(std::pair(debut, fin), std::pair(3, 4));
    interface->setSelection(0, 1, 2);
    EXPECT_EQ(champ->selectedText(), u"\U0001D11E"_s);
    interface->selection(0, &debut, &fin);
    EXPECT_EQ(std::pair(debut, fin), std::pair(1, 2));
    interface->setCursorPosition(2);
    EXPECT_EQ(champ->cursorPosition(), 3);
}

// A password field tells assistive technology its length and none of its characters, whatever the user does in it:
// typing, BackSpace, select-all then BackSpace, a text put by the program; a plain field beside it keeps telling
// what is typed.
TEST(AccessibiliteChamps, PasswordCharactersNeverReachTheBus)
{
    TestSupport::AnnoncesFocus annonces;
    TestSupport::TextesAccessibles ecoute;
    const QStringList &textes = ecoute.Textes();
    Accessibilite::FiltrerEvenements();

    QWidget fenetre;
    auto *champ = Placer<QLineEdit>(fenetre, u"Champ"_s, u"Mot-clé"_s);
    std::vector<QLineEdit *> secrets;
    for (auto mode : {QLineEdit::Password, QLineEdit::PasswordEchoOnEdit, QLineEdit::NoEcho}) {
        secrets.push_back(Placer<QLineEdit>(fenetre, u"Secret%1"_s.arg(mode), u"Mot de passe"_s));
        secrets.back()->setEchoMode(mode);
    }
    ASSERT_TRUE(MontrerActive(fenetre));

    for (QLineEdit *secret : secrets) {
        secret->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(secret, u"xyz7"_s);
        QTest::keyClick(secret, Qt::Key_Backspace);
        QTest::keyClick(secret, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(secret, Qt::Key_Backspace);
        QTest::keyClicks(secret, u"Secret99"_s);
        QTest::keyClick(secret, Qt::Key_Left);
        QTest::keyClick(secret, Qt::Key_Delete);
        secret->setText(u"abc123xyz"_s);
        secret->clear();
    }
    champ->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(champ, u"DEMO"_s);

    ecoute.Arreter();
    bool longueurDite = false;
    for (const QString &texte : std::as_const(textes)) {
        if (!texte.startsWith(u"Secret"_s))
            continue;
        const QString dit = texte.section(u": "_s, 1);
        EXPECT_TRUE(dit.count(u'*') == dit.size()) << texte.toStdString();
        longueurDite = longueurDite || dit == u"****"_s;
    }
    EXPECT_TRUE(longueurDite) << textes.join(u" | "_s).toStdString();
    EXPECT_TRUE(textes.contains(u"Champ: O"_s)) << textes.join(u" | "_s).toStdString();
}

namespace {

// The kinds of the toolkit's events that tell a focus, a caret, a selection or a text, as "objectName kind", in
// order.
QStringList *gSuiteFocus = nullptr;

void NoterFocus(QAccessibleEvent *evenement)
{
    if (!gSuiteFocus || !evenement->object())
        return;
    const QString objet = evenement->object()->objectName();
    switch (evenement->type()) {
    case QAccessible::Focus:
        gSuiteFocus->append(objet + u" focus"_s);
        break;
    case QAccessible::TextCaretMoved:
        gSuiteFocus->append(objet + u" caret"_s);
        break;
    case QAccessible::TextSelectionChanged:
        gSuiteFocus->append(objet + u" sélection"_s);
        break;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        gSuiteFocus->append(objet + u" texte"_s);
        break;
    default:
        break;
    }
}

} // namespace

// A control's focus is told before its caret, its selection or its text, whatever moves the focus there: Tab
// (which selects the field's text), Tab right after typing in the field before, a button that fills a field and
// then gives it the focus ("Modifier"), a click. A field that lost the focus tells nothing more of its caret or
// selection.
TEST(AccessibiliteChamps, FocusToldBeforeCaretAndSelection)
{
    TestSupport::AnnoncesFocus annonces;
    QStringList suite;
    gSuiteFocus = &suite;
    QAccessible::installUpdateHandler(&NoterFocus);
    Accessibilite::FiltrerEvenements();

    QWidget fenetre;
    auto *motCle = Placer<QLineEdit>(fenetre, u"MotCle"_s, u"Mot-clé"_s);
    auto *compte = Placer<QLineEdit>(fenetre, u"Compte"_s, u"Compte"_s);
    compte->setText(u"606100"_s);
    auto *modifier = Placer<QPushButton>(fenetre, u"Modifier"_s, u"Modifier"_s);
    QObject::connect(modifier, &QPushButton::clicked, &fenetre, [motCle] {
        motCle->setText(u"EDF"_s);
        motCle->end(false);
        motCle->setFocus(Qt::OtherFocusReason);
    });
    ASSERT_TRUE(MontrerActive(fenetre));
    motCle->setFocus(Qt::TabFocusReason);

    // Checks that, from `depuis` on, `objet` tells a caret or a selection only after its focus, and that no other
    // field tells one.
    const auto verifier = [&](qsizetype depuis, const QString &objet, const char *quoi) {
        bool focus = false;
        for (qsizetype i = depuis; i < suite.size(); ++i) {
            const QString &e = suite.at(i);
            if (e == objet + u" focus"_s) {
                focus = true;
            } else {
                // Before the focus nothing of the field; of no other field at all.
                const bool juste = e.startsWith(objet + u" "_s) ? focus : e.endsWith(u" focus"_s);
                EXPECT_TRUE(juste) << quoi << " : " << suite.mid(depuis).join(u", "_s).toStdString();
            }
        }
        EXPECT_TRUE(focus) << quoi << " : " << suite.mid(depuis).join(u", "_s).toStdString();
    };

    QTest::keyClicks(motCle, u"LOYER"_s);
    qsizetype depuis = suite.size();
    QTest::keyClick(motCle, Qt::Key_Tab);
    verifier(depuis, u"Compte"_s, "Tab après la frappe");
    depuis = suite.size();
    QTest::keyClick(compte, Qt::Key_Backtab, Qt::ShiftModifier);
    verifier(depuis, u"MotCle"_s, "Maj+Tab");
    depuis = suite.size();
    modifier->setFocus(Qt::TabFocusReason);
    modifier->click();
    verifier(suite.indexOf(u"Modifier focus"_s) + 1, u"MotCle"_s, "Modifier");
    depuis = suite.size();
    QTest::mouseClick(compte, Qt::LeftButton);
    verifier(depuis, u"Compte"_s, "clic");

    QAccessible::installUpdateHandler(nullptr);
    gSuiteFocus = nullptr;
}

namespace {

// What the bridge to the accessibility bus would tell of the activations and focuses, in order: "objectName
// active 1" (or 0, as the window's state reads when told) and "objectName focus".
QStringList *gActivations = nullptr;

void NoterActivations(QAccessibleEvent *evenement)
{
    if (!gActivations)
        return;
    QAccessibleInterface *interface = evenement->accessibleInterface();
    QObject *objet = evenement->object();
    for (QAccessibleInterface *i = interface; !objet && i; i = i->parent())
        objet = i->object();
    // An object without a name (a message box, its button) by its class.
    const QString nom = !objet          ? u"(aucun)"_s
        : objet->objectName().isEmpty() ? QString::fromLatin1(objet->metaObject()->className())
                                        : objet->objectName();
    if (evenement->type() == QAccessible::Focus)
        gActivations->append(nom + u" focus"_s);
    else if (evenement->type() == QAccessible::StateChanged
        && static_cast<QAccessibleStateChangeEvent *>(evenement)->changedStates().active && interface)
        gActivations->append(nom + (interface->state().active ? u" active 1"_s : u" active 0"_s));
}

} // namespace

// A window shown active, its field focused, and the activations and focuses told of from then on, in order.
class AccessibiliteFenetres : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gActivations = &suite;
        QAccessible::installUpdateHandler(&NoterActivations);
        Accessibilite::Installer();
        fenetre.setObjectName(u"Principale"_s);
        champ = Placer<QLineEdit>(fenetre, u"Champ"_s, u"Relevé"_s);
        ASSERT_TRUE(MontrerActive(fenetre));
        champ->setFocus(Qt::TabFocusReason);
    }
    void TearDown() override
    {
        QAccessible::installUpdateHandler(nullptr);
        gActivations = nullptr;
    }

    TestSupport::AnnoncesFocus annonces;
    QStringList suite;
    QWidget fenetre;
    QLineEdit *champ = nullptr;
};

// A window the focus comes back to as a dialog of its own closes is told active, then its focused control, also
// after a menu opened and closed by Escape: the toolkit tells the window deactivated as the window system's focus
// reaches it, before the program has made it its active window, and then nothing more; with a pop-up still open,
// the program does not even make it its active window. The control's focus is told once, after the activation.
TEST_F(AccessibiliteFenetres, ActiveAgainAfterEveryDialog)
{

    // Checks that the window's last activation told is an active one, its control's focus told after it.
    const auto verifier = [&](const char *quoi) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            qsizetype active = suite.size() - 1;
            while (active >= 0 && !suite.at(active).startsWith(u"Principale active"_s))
                --active;
            return active >= 0 && suite.at(active) == u"Principale active 1"_s
                && suite.indexOf(u"Champ focus"_s, active) > active;
        })) << quoi
            << " : " << suite.join(u", "_s).toStdString();
    };

    for (const bool menu : {false, true}) {
        if (menu) {
            // A menu opened first and closed by Escape.
            QMenu surgissant(&fenetre);
            surgissant.addAction(u"Ouvrir"_s);
            QTimer::singleShot(0, &surgissant, [&surgissant] {
                if (QTest::qWaitForWindowExposed(&surgissant))
                    QTest::keyClick(&surgissant, Qt::Key_Escape);
                surgissant.close();
            });
            surgissant.exec(fenetre.mapToGlobal(QPoint(0, 0)));
        }
        QDialog dialogue(&fenetre);
        dialogue.setObjectName(u"Dialogue"_s);
        Placer<QLineEdit>(dialogue, u"Nom"_s, u"Nom du fichier"_s);
        dialogue.show();
        QApplication::setActiveWindow(&dialogue);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogue));
        suite.clear();
        dialogue.accept();
        verifier(menu ? "après un menu" : "dialogue seul");
    }

    // The window system's focus back on the window while a pop-up of the dialog (the list completing a name
    // typed) is still open: the toolkit ignores that activation and leaves the program without an active window.
    {
        QDialog dialogue(&fenetre);
        Placer<QLineEdit>(dialogue, u"Nom"_s, u"Nom du fichier"_s);
        dialogue.show();
        QApplication::setActiveWindow(&dialogue);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogue));
        QMenu completion(&dialogue);
        completion.addAction(u"releve.qif"_s);
        completion.popup(dialogue.mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&completion));
        suite.clear();
        dialogue.hide();
        fenetre.windowHandle()->requestActivate();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == fenetre.windowHandle(); }));
        completion.close();
        verifier("pop-up ouvert à l'activation");
        EXPECT_EQ(QApplication::activeWindow(), &fenetre);
        EXPECT_EQ(suite.count(u"Champ focus"_s), 1) << suite.join(u", "_s).toStdString();
    }
}

// A message box is said whole as it opens: told active before its button's focus (a reader says an alert's title
// and text as it is activated, and only the button once focused in a window it takes for inactive), its text in
// its tree and in its button's focus, which a reader far behind keeps when it drops the activation. Once it is closed, the window is told active again and its control focused, and a notification shown
// before the box is not shown again.
TEST_F(AccessibiliteFenetres, MessageBoxSaidWholeThenFocusBack)
{
    const QString texte = u"Le manuel n'a pas pu être ouvert.\n\nAucun lecteur de PDF ne semble installé."_s;

    // The plain message, and the question whose button is the same, its explanation below.
    for (const bool question : {false, true}) {
        SCOPED_TRACE(question ? "Demander" : "Message");
        Accessibilite::Annoncer(champ, u"Traitement terminé."_s);
        suite.clear();
        QStringList ouverture;
        bool texteDansLaBoite = false;
        QString nomDuFocus;
        QString descriptionDuFocus;
        QTimer::singleShot(0, &fenetre, [&] {
            QWidget *boite = nullptr;
            const bool active = QTest::qWaitFor([&] {
                boite = QApplication::activeModalWidget();
                return boite && QApplication::activeWindow() == boite
                    && suite.contains(u"QPushButton focus"_s);
            });
            if (active) {
                // The reader's questions are answered once the events have gone out.
                QTest::qWait(50);
                ouverture = suite;
                if (QAccessibleInterface *focus
                    = QAccessible::queryAccessibleInterface(boite->focusWidget())) {
                    nomDuFocus = focus->text(QAccessible::Name);
                    descriptionDuFocus = focus->text(QAccessible::Description);
                }
                for (QLabel *libelle : boite->findChildren<QLabel *>()) {
                    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(libelle);
                    texteDansLaBoite = texteDansLaBoite
                        || (interface && interface->text(QAccessible::Name) == texte && libelle->isVisible());
                }
            }
            suite.clear();
            annonces.Effacer();
            if (boite)
                QTest::keyClick(boite, Qt::Key_Return);
        });
        if (question) {
            Dialogues::MessageDialogue dialogue;
            dialogue.Message = texte;
            dialogue.Explication = u"Réinstallez Quillmare."_s;
            DialoguesQt().Demander(&fenetre, dialogue);
        } else {
            DialoguesQt().Message(&fenetre, texte);
        }

        // Opening: the box's last activation told is an active one, and its button's focus comes after it, once.
        const qsizetype activation = ouverture.lastIndexOf(u"QMessageBox active 1"_s);
        EXPECT_GE(activation, 0) << ouverture.join(u", "_s).toStdString();
        EXPECT_LT(ouverture.lastIndexOf(u"QMessageBox active 0"_s), activation)
            << ouverture.join(u", "_s).toStdString();
        EXPECT_EQ(ouverture.count(u"QPushButton focus"_s), 1) << ouverture.join(u", "_s).toStdString();
        EXPECT_GT(ouverture.indexOf(u"QPushButton focus"_s), activation)
            << ouverture.join(u", "_s).toStdString();
        EXPECT_TRUE(texteDansLaBoite);
        // The button's focus, the one event a reader far behind keeps, says the text with the button.
        EXPECT_EQ(nomDuFocus, u"OK"_s);
        EXPECT_TRUE(descriptionDuFocus.startsWith(texte)) << descriptionDuFocus.toStdString();

        // Closing: the window active again, its control said once after it, the notification not shown again.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const qsizetype active = suite.lastIndexOf(u"Principale active 1"_s);
            return active >= 0 && suite.indexOf(u"Champ focus"_s, active) > active;
        })) << suite.join(u", "_s).toStdString();
        QTest::qWait(300);
        EXPECT_EQ(suite.count(u"Champ focus"_s), 1) << suite.join(u", "_s).toStdString();
        EXPECT_EQ(suite.count(u"Principale active 1"_s), 1) << suite.join(u", "_s).toStdString();
        EXPECT_LT(suite.lastIndexOf(u"Principale active 0"_s), suite.lastIndexOf(u"Principale active 1"_s))
            << suite.join(u", "_s).toStdString();
        QStringList apparitions = annonces.Changements();
        apparitions.removeIf([](const QString &c) { return !c.contains(u" apparition: "_s); });
        EXPECT_TRUE(apparitions.isEmpty()) << apparitions.join(u", "_s).toStdString();
    }
}

// What a window only paints is said where a reader speaks it. With the focus on the control, the keyboard focus
// stays there and the window shows a notification named by the text, told as the reader's focus (the same text
// twice, twice): a reader far behind drops appearances, never focus events. Once the user acts, the control is
// told again. Through another control, the text is its description and the focus goes to it once, the
// description taken back once the focus has left it.
TEST(AccessibiliteNoms, AnnouncedAndTakenBack)
{
    TestSupport::AnnoncesFocus annonces;
    Accessibilite::FiltrerEvenements();
    QWidget fenetre;
    auto *champ = Placer<QLineEdit>(fenetre, u"Champ"_s, u"Mot-clé"_s);
    auto *autre = Placer<QLineEdit>(fenetre, u"Autre"_s, u"Compte"_s);
    autre->setAccessibleDescription(u"Compte du plan"_s);
    ASSERT_TRUE(MontrerActive(fenetre));
    champ->setFocus(Qt::TabFocusReason);
    annonces.Effacer();

    Accessibilite::Annoncer(champ, u"Saisissez le mot-clé."_s);
    Accessibilite::Annoncer(champ, u"Saisissez le mot-clé."_s);
    Accessibilite::Annoncer(nullptr, u"Rien"_s);
    EXPECT_EQ(annonces.Annonces(), QStringList(2, u"AnnonceLecteur"_s));
    // The one shown: the one before it stays in the tree, ended, for a reader still behind.
    QWidget *montree = nullptr;
    for (QWidget *porte : fenetre.findChildren<QWidget *>(u"AnnonceLecteur"_s))
        if (porte->isVisible())
            montree = porte;
    QAccessibleInterface *notification = QAccessible::queryAccessibleInterface(montree);
    ASSERT_NE(notification, nullptr);
    EXPECT_TRUE(notification->state().focused);
    EXPECT_EQ(notification->text(QAccessible::Name), u"Saisissez le mot-clé."_s);
    EXPECT_EQ(champ->accessibleName(), u"Mot-clé"_s);
    EXPECT_TRUE(champ->accessibleDescription().isEmpty());
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), u"Saisissez le mot-clé."_s);
    EXPECT_EQ(QApplication::focusWidget(), champ);
    EXPECT_EQ(QApplication::activeWindow(), &fenetre);
    annonces.Effacer();
    QTest::keyClick(champ, Qt::Key_A);
    EXPECT_EQ(annonces.Annonces(), QStringList {u"Champ"_s});
    // Told again with the text, for a reader far behind that dropped the notification's focus for the field's.
    EXPECT_EQ(champ->accessibleDescription(), u"Saisissez le mot-clé."_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Accessibilite::AnnonceEnCours().isEmpty(); }, 5000));

    annonces.Effacer();
    Accessibilite::Annoncer(autre, u"Saisissez le compte."_s);
    EXPECT_EQ(annonces.Annonces(), QStringList {u"Autre"_s});
    EXPECT_EQ(autre->accessibleDescription(), u"Saisissez le compte."_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return champ->accessibleDescription().isEmpty(); }));
    annonces.Effacer();
    champ->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return autre->accessibleDescription() == u"Compte du plan"_s; }));
    EXPECT_EQ(annonces.Annonces(), QStringList {u"Champ"_s});
    EXPECT_EQ(autre->accessibleName(), u"Compte"_s);

    // On a button too, the reader's focus; a key pressed before the text appeared (the press that asked for it,
    // handed on again in order) leaves it, a new one ends it.
    Accessibilite::Installer();
    auto *bouton = Placer<QPushButton>(fenetre, u"Bouton"_s, u"Lancer le traitement"_s);
    bouton->show();
    bouton->setFocus(Qt::TabFocusReason);
    const auto appuyer = [&](quint64 moment) {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        appui.setTimestamp(moment);
        QApplication::sendEvent(bouton, &appui);
    };
    appuyer(1000);
    annonces.Effacer();
    Accessibilite::Annoncer(bouton, u"Le traitement attend."_s);
    EXPECT_EQ(annonces.Annonces(), QStringList {u"AnnonceLecteur"_s});
    appuyer(1000);
    QTest::qWait(1700);
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), u"Le traitement attend."_s);
    appuyer(1001);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Accessibilite::AnnonceEnCours().isEmpty(); }));
}

// A notification is an object of the focused control's window, beside it. Once the user acts (here a key, after
// the time a reader needs to ask for its name) it leaves the screen and no longer holds the reader's focus, but
// stays listed by its parent with its name: a reader far behind gets to its focus event later, and drops one whose
// object has left the tree unsaid.
TEST(AccessibiliteNoms, NotificationListedByItsParentWhileAReaderMayAskForIt)
{
    TestSupport::AnnoncesFocus annonces;
    QWidget fenetre;
    auto *champ = Placer<QLineEdit>(fenetre, QString(), u"Mot-clé"_s);
    ASSERT_TRUE(MontrerActive(fenetre));
    champ->setFocus(Qt::TabFocusReason);

    Accessibilite::Annoncer(champ, u"Saisissez le mot-clé."_s);
    QPointer<QWidget> notification = fenetre.findChild<QWidget *>(u"AnnonceLecteur"_s);
    ASSERT_NE(notification, nullptr);
    EXPECT_FALSE(notification->isWindow());
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(notification);
    EXPECT_EQ(interface->role(), QAccessible::Notification);
    EXPECT_EQ(interface->text(QAccessible::Name), u"Saisissez le mot-clé."_s);
    QAccessibleInterface *parent = interface->parent();
    ASSERT_NE(parent, nullptr);
    const auto listee = [&] {
        const int index = parent->indexOfChild(interface);
        return index >= 0 && parent->child(index) == interface;
    };
    EXPECT_TRUE(listee());
    EXPECT_EQ(QApplication::focusWidget(), champ);

    // Another text's end leaves it; a key ends it, once it has been read.
    Accessibilite::Retirer(u"Enregistrement en cours…"_s);
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), u"Saisissez le mot-clé."_s);
    QTest::keyClick(champ, Qt::Key_A);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Accessibilite::AnnonceEnCours().isEmpty(); }, 5000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(notification, nullptr);
    EXPECT_FALSE(notification->isVisible());
    EXPECT_FALSE(interface->state().focused);
    EXPECT_TRUE(listee());
    EXPECT_EQ(interface->text(QAccessible::Name), u"Saisissez le mot-clé."_s);

    // Its own wait's end ends the next one.
    Accessibilite::Annoncer(champ, u"Enregistrement en cours…"_s);
    Accessibilite::Retirer(u"Enregistrement en cours…"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Accessibilite::AnnonceEnCours().isEmpty(); }, 5000));
    for (QWidget *porte : fenetre.findChildren<QWidget *>(u"AnnonceLecteur"_s))
        EXPECT_FALSE(porte->isVisible()) << porte->accessibleName().toStdString();
}

// The walk itself: a field, a list and a menu without a name are each reported, and nothing once named.
TEST(AccessibiliteNoms, WalkReportsUnnamedControls)
{
    QWidget fenetre;
    auto *champ = new QLineEdit(&fenetre);
    champ->setObjectName(u"ChampSansNom"_s);
    auto *menu = new QComboBox(&fenetre);
    menu->setObjectName(u"MenuSansNom"_s);
    auto *cache = new QLineEdit(&fenetre);
    cache->setObjectName(u"ChampCache"_s);
    cache->hide();
    EXPECT_EQ(ControlesSansNom(&fenetre).size(), 3) << ControlesSansNom(&fenetre).join(u"; "_s).toStdString();
    champ->setAccessibleName(u"Mot-clé"_s);
    menu->setAccessibleName(u"Dossier"_s);
    cache->setAccessibleName(u"Filtre"_s);
    EXPECT_TRUE(ControlesSansNom(&fenetre).isEmpty())
        << ControlesSansNom(&fenetre).join(u"; "_s).toStdString();
}

class AccessibiliteFenetresCommunes : public ::testing::Test
{
protected:
    TestSupport::EnvironnementFenetres mEnv;
    DossiersPrives mDossiers;
};

TEST_F(AccessibiliteFenetresCommunes, EveryControlNamed)
{
    auto rapport = std::make_shared<RapportPdf>(u"Dossiers clients"_s, u"1 dossier(s)"_s);
    rapport->DefinirColonnes({u"Raison sociale"_s, u"Compte"_s}, {60, 40});
    rapport->AjouterLigne({u"Alpha"_s, u"471000"_s});
    WndApercuImpression apercu;
    apercu.Preparer(rapport, u"Dossiers clients"_s, u"dossiers.pdf"_s);
    apercu.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !apercu.TravailEnCours(); }, 30000));
    EXPECT_EQ(ControlesSansNom(&apercu), QStringList());
    EXPECT_EQ(NomAccessible(apercu.findChild<QWidget *>(u"VuePdf"_s)), u"Pages du document"_s);

    Environnement::JournaliserInfo(u"Démarrage."_s);
    WndRapportErreur rapportErreur;
    rapportErreur.Preparer(u"Un fichier n'a pas pu être lu."_s, u"ErreurEntreeSortie : quillmare.ini"_s);
    rapportErreur.show();
    EXPECT_EQ(ControlesSansNom(&rapportErreur), QStringList());

    LigneEcriture ligne;
    ligne.DateEcriture = u"2024-01-05"_s;
    ligne.CodeJournal = u"BQ"_s;
    ligne.Compte = u"512000"_s;
    ligne.DebitCts = 1000;
    WndAideImportCoala aide;
    aide.Preparer({ligne});
    aide.show();
    EXPECT_EQ(ControlesSansNom(&aide), QStringList());
}

} // namespace

#include "AccessibiliteTest.moc"
