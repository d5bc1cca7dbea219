#include "ui/common/DialoguesQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a user reads in the message box's main label.
struct TexteLu
{
    QString Affiche;
    bool Vu = false;
};

// Runs `ouvrir` (which shows a modal message box) and, once the box is up, reads the text its label displays
// and presses the button captioned `bouton`.
TexteLu LireBoite(const std::function<void()> &ouvrir, const QString &bouton)
{
    TexteLu lu;
    std::function<void()> inspecter;
    inspecter = [&] {
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!boite) {
            QTimer::singleShot(10, inspecter);
            return;
        }
        const auto *libelle = boite->findChild<QLabel *>(u"qt_msgbox_label"_s);
        if (libelle) {
            lu.Vu = true;
            if (libelle->textFormat() == Qt::PlainText) {
                lu.Affiche = libelle->text();
            } else {
                QTextDocument document;
                document.setHtml(libelle->text());
                lu.Affiche = document.toPlainText();
            }
        }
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
    const auto lu = LireBoite([&] { dialogues.Message(nullptr, u"<b>x</b>\nligne & fin"_s); }, u"OK"_s);
    EXPECT_TRUE(lu.Vu);
    EXPECT_EQ(lu.Affiche, u"<b>x</b>\nligne & fin"_s);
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
        EXPECT_TRUE(lu.Affiche.contains(u"<b>x</b>"_s)) << lu.Affiche.toStdString();
        EXPECT_TRUE(lu.Affiche.contains(u"<i>client</i> & associés"_s)) << lu.Affiche.toStdString();
        EXPECT_EQ(reponse, c.attendu) << c.bouton.toStdString();
    }
}

} // namespace
