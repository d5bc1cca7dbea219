#include "ui/common/DialoguesQt.h"

#include "support/AnnoncesFocus.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text a label displays: its text as given when it is plain text, else what the markup renders to.
QString TexteAffiche(const QLabel *libelle)
{
    if (libelle->textFormat() == Qt::PlainText
        || (libelle->textFormat() == Qt::AutoText && !Qt::mightBeRichText(libelle->text())))
        return libelle->text();
    QTextDocument document;
    document.setHtml(libelle->text());
    return document.toPlainText();
}

// What a user reads in the message box: its message label and its explanation label.
struct TexteLu
{
    QString Message;
    QString Explication;
    bool MessageGras = false;
    bool Vu = false;
};

// Runs `ouvrir` (which shows a modal message box) and, once the box is up, reads the texts its labels display,
// renders it to `capture` when one is named, and presses the button captioned `bouton`.
TexteLu LireBoite(
    const std::function<void()> &ouvrir, const QString &bouton, const QString &capture = QString())
{
    TexteLu lu;
    std::function<void()> inspecter;
    inspecter = [&] {
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!boite) {
            QTimer::singleShot(10, inspecter);
            return;
        }
        if (const auto *libelle = boite->findChild<QLabel *>(u"qt_msgbox_label"_s)) {
            lu.Vu = true;
            lu.Message = TexteAffiche(libelle);
            lu.MessageGras = libelle->font().bold();
        }
        if (const auto *libelle = boite->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
            lu.Explication = TexteAffiche(libelle);
        if (!capture.isEmpty())
            TestSupport::Capturer(boite, capture);
        for (QAbstractButton *b : boite->buttons()) {
            if (b->text() == bouton) {
                b->click();
                return;
            }
        }
        boite->done(0);
    };
    QTimer::singleShot(0, inspecter);
    ouvrir();
    return lu;
}

TEST(DialoguesQt, MessageBoxShowsMarkupAsTyped)
{
    DialoguesQt dialogues;
    const auto lu = LireBoite([&] { dialogues.Message(nullptr, u"<b>x</b>\n  ligne  & fin"_s); }, u"OK"_s);
    EXPECT_TRUE(lu.Vu);
    EXPECT_EQ(lu.Message, u"<b>x</b>\n  ligne  & fin"_s);
}

TEST(DialoguesQt, MessageDialogShowsMarkupAsTypedAndAnswersTheButtonPressed)
{
    DialoguesQt dialogues;
    Dialogues::MessageDialogue dialogue;
    dialogue.Message = u"<b>x</b>"_s;
    dialogue.Explication = u"<i>client</i> & associés"_s;
    dialogue.TexteAction = u"Télécharger"_s;
    dialogue.TexteAnnuler = u"Plus tard"_s;
    dialogue.TexteAlternative = u"Ignorer cette version"_s;

    struct Cas
    {
        QString bouton;
        Dialogues::Bouton attendu;
    };
    const Cas cas[] = {
        {u"Télécharger"_s, Dialogues::Bouton::Action},
        {u"Plus tard"_s, Dialogues::Bouton::Annuler},
        {u"Ignorer cette version"_s, Dialogues::Bouton::Alternative},
    };
    for (const auto &c : cas) {
        Dialogues::Bouton reponse = Dialogues::Bouton::Annuler;
        const auto lu = LireBoite([&] { reponse = dialogues.Demander(nullptr, dialogue); }, c.bouton);
        EXPECT_EQ(lu.Message, u"<b>x</b>"_s);
        EXPECT_TRUE(lu.MessageGras);
        EXPECT_EQ(lu.Explication, u"<i>client</i> & associés"_s);
        EXPECT_EQ(reponse, c.attendu) << c.bouton.toStdString();
    }
}

// Each dialog closed from the keyboard (a file or folder dialog by a name typed and Return, a message by Return)
// leaves the window that opened it active, its focused control reported to assistive technology, also when the
// display leaves the program with no active window after the dialog has returned (a window manager acting late, or
// none): here another window is activated and then goes.
TEST(DialoguesQt, WindowActiveAgainAfterEachDialogItsFocusReported)
{
    TestSupport::AnnoncesFocus annonces;
    TestSupport::DossierTemporaire dossier;
    const QString releve = dossier.Ecrire(u"releve.qif"_s, "!Type:Bank\n");
    QWidget fenetre;
    auto *mise = new QVBoxLayout(&fenetre);
    auto *champ = new QLineEdit(&fenetre);
    champ->setObjectName(u"Champ"_s);
    champ->setAccessibleName(u"Relevé"_s);
    mise->addWidget(champ);
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    champ->setFocus(Qt::TabFocusReason);

    // Puts `nom` in the file dialog's name field and presses Return there, or Return in a message box.
    const auto repondre = [](const QString &nom) {
        auto essayer = std::make_shared<std::function<void()>>();
        *essayer = [nom, suite = std::weak_ptr<std::function<void()>>(essayer)] {
            QWidget *boite = QApplication::activeModalWidget();
            if (!boite || !boite->isVisible()) {
                QTimer::singleShot(10, [encore = suite.lock()] { (*encore)(); });
                return;
            }
            QWidget *cible = boite;
            if (auto *dialogue = qobject_cast<QFileDialog *>(boite)) {
                auto *nomFichier = dialogue->findChild<QLineEdit *>(u"fileNameEdit"_s);
                ASSERT_NE(nomFichier, nullptr);
                // The name as typed, without the completion list a key opens (which would take the Return).
                nomFichier->setFocus();
                nomFichier->setText(nom);
                cible = nomFichier;
            } else if (QWidget *focus = boite->focusWidget()) {
                cible = focus;
            }
            QTest::keyClick(cible, Qt::Key_Return);
        };
        QTimer::singleShot(0, [essayer] { (*essayer)(); });
    };

    DialoguesQt dialogues;
    const std::pair<QString, std::function<QString()>> cas[] = {
        {u"fichier à ouvrir"_s,
            [&] {
                repondre(releve);
                return dialogues.ChoisirFichierAOuvrir(&fenetre, u"Choisissez le relevé bancaire"_s);
            }},
        {u"fichier à enregistrer"_s,
            [&] {
                repondre(dossier.Fichier(u"export.xlsx"_s));
                return dialogues.ChoisirFichierAEnregistrer(
                    &fenetre, u"Enregistrer"_s, u"export.xlsx"_s, dossier.Chemin());
            }},
        {u"dossier"_s,
            [&] {
                repondre(dossier.Chemin());
                return dialogues.ChoisirDossier(&fenetre, u"Dossier"_s, dossier.Chemin());
            }},
        {u"message"_s,
            [&] {
                repondre(QString());
                dialogues.Message(&fenetre, u"Le relevé est lu."_s);
                return u"message"_s;
            }},
    };
    for (const auto &[quoi, ouvrir] : cas) {
        EXPECT_FALSE(ouvrir().isEmpty()) << quoi.toStdString();
        annonces.Effacer();
        {
            QWidget autre;
            autre.show();
            QApplication::setActiveWindow(&autre);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&autre));
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &fenetre; }))
            << quoi.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), champ) << quoi.toStdString();
        EXPECT_TRUE(annonces.Annonces(&fenetre).contains(u"Champ"_s))
            << quoi.toStdString() << " : " << annonces.Annonces().join(u", "_s).toStdString();
    }
}

// The reports that indent their lines keep every blank: the overlap report's "  rang 1 « PRLV  627000 »" (two
// blanks before the account, which tell it from the keyword) and the deletion confirmation's "  - " lines.
TEST(DialoguesQt, LesTextesGardentLeursBlancsEtLeursLignes)
{
    Dialogues::MessageDialogue recouvrements;
    recouvrements.Message = u"1 recouvrement(s) de mots-clés détecté(s)"_s;
    recouvrements.Explication
        = u"Ces règles se recouvrent : un même libellé peut satisfaire les deux, et c'est alors la DERNIÈRE "
          u"dans "
          u"l'ordre qui décide.\n\nCe n'est pas nécessairement une erreur, mais le résultat dépend de "
          u"l'ordre.\n"
          u"\n  rang 1 « PRLV  627000 »\n  est contenu dans\n  rang 2 « PRLV SEPA EDF  606000 »\n"
          u"  -> les libellés contenant « PRLV SEPA EDF » iront au compte 606000\n"_s;
    recouvrements.Symbole = Dialogues::Icone::Note;
    recouvrements.TexteAction = u"Fermer"_s;

    Dialogues::MessageDialogue suppression;
    suppression.Message = u"Supprimer ce dossier ?"_s;
    suppression.Explication = u"Supprimer le dossier SARL  Martin & Fils ?\n\nSeront également supprimés "
                              u"définitivement :\n  - 2 journal(aux) de banque\n  - 180 écriture(s) "
                              u"d'historique\n\nCette suppression est irréversible."_s;
    suppression.Symbole = Dialogues::Icone::Attention;
    suppression.TexteAction = u"Supprimer"_s;
    suppression.TexteAnnuler = u"Annuler"_s;
    suppression.ParDefaut = Dialogues::Bouton::Annuler;

    struct Cas
    {
        QString Nom;
        const Dialogues::MessageDialogue &Dialogue;
        QString Indente; // a line that must keep its leading and inner blanks
    };
    const Cas cas[] = {
        {u"recouvrements"_s, recouvrements, u"\n  rang 1 « PRLV  627000 »\n"_s},
        {u"suppression-dossier"_s, suppression, u"\n  - 2 journal(aux) de banque\n"_s},
    };
    DialoguesQt dialogues;
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        for (const Cas &c : cas) {
            SCOPED_TRACE(c.Nom.toStdString());
            const TexteLu lu = LireBoite([&] { dialogues.Demander(nullptr, c.Dialogue); },
                c.Dialogue.TexteAction, u"dialogue-"_s + c.Nom + (sombre ? u"-sombre"_s : u"-clair"_s));
            EXPECT_EQ(lu.Message, c.Dialogue.Message);
            EXPECT_TRUE(lu.MessageGras);
            EXPECT_EQ(lu.Explication, c.Dialogue.Explication);
            EXPECT_TRUE(lu.Explication.contains(c.Indente)) << lu.Explication.toStdString();
        }
    }
    TestSupport::EnvironnementFenetres::ModeSombre(false);
}

// A question of three buttons answered by keyboard alone, short (the message box) and long (the scrolling dialog):
// Tab goes round every control in reading order (top to bottom, then left to right), Return presses the default
// button and Escape the cancel button.
TEST(DialoguesQt, UneQuestionSeParcourtEtSeRepondAuClavier)
{
    Dialogues::MessageDialogue question;
    question.Symbole = Dialogues::Icone::Attention;
    question.Message = u"Cette base Quillmare vient d'un autre répertoire."_s;
    question.TexteAction = u"Même cabinet"_s;
    question.TexteAlternative = u"Second cabinet"_s;
    question.TexteAnnuler = u"Quitter"_s;
    question.ParDefaut = Dialogues::Bouton::Annuler;
    QStringList longue;
    for (int i = 1; i <= 300; ++i)
        longue << u"Ligne %1 de l'explication."_s.arg(i);

    // The controls a Tab stops on, in reading order.
    const auto lecture = [](QWidget *boite) {
        QList<QWidget *> controles;
        for (QWidget *w : boite->findChildren<QWidget *>()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                controles << w;
        }
        std::sort(controles.begin(), controles.end(), [boite](QWidget *a, QWidget *b) {
            const QPoint pa = a->mapTo(boite, QPoint()), pb = b->mapTo(boite, QPoint());
            return pa.y() + a->height() <= pb.y() || (pa.y() < pb.y() + b->height() && pa.x() < pb.x());
        });
        return controles;
    };
    const auto nom = [](QWidget *w) {
        auto *bouton = qobject_cast<QAbstractButton *>(w);
        return bouton ? bouton->text() : w->objectName();
    };

    DialoguesQt dialogues;
    for (const bool defilante : {false, true}) {
        question.Explication = defilante ? longue.join(u'\n') : u"Une ligne d'explication."_s;
        SCOPED_TRACE(defilante ? "défilante" : "courte");
        for (const Qt::Key touche : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape}) {
            QStringList attendu, vu;
            QTimer::singleShot(0, [&] {
                QWidget *boite = QApplication::activeModalWidget();
                if (!boite || !QTest::qWaitForWindowActive(boite)) {
                    ADD_FAILURE() << "aucune question ouverte";
                    if (boite)
                        boite->close();
                    return;
                }
                if (touche == Qt::Key_Tab) {
                    const QList<QWidget *> controles = lecture(boite);
                    for (QWidget *w : controles)
                        attendu << nom(w);
                    controles.constFirst()->setFocus(Qt::TabFocusReason);
                    for (qsizetype i = 0; i < controles.size(); ++i) {
                        vu << nom(QApplication::focusWidget());
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    }
                    vu << nom(QApplication::focusWidget());
                    attendu << attendu.constFirst();
                }
                QTest::keyClick(QApplication::focusWidget(), touche == Qt::Key_Tab ? Qt::Key_Escape : touche);
            });
            const Dialogues::Bouton reponse = dialogues.Demander(nullptr, question);
            EXPECT_EQ(reponse, Dialogues::Bouton::Annuler) << touche;
            EXPECT_EQ(vu, attendu);
            if (touche == Qt::Key_Tab) {
                EXPECT_TRUE(attendu.contains(u"Même cabinet"_s) && attendu.contains(u"Second cabinet"_s)
                    && attendu.contains(u"Quitter"_s))
                    << attendu.join(u", "_s).toStdString();
            }
        }
    }
}

} // namespace
