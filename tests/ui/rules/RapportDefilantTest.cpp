#include "support/EnvironnementFenetres.h"
#include "ui/common/DialoguesQt.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The overlap report of a large client file is far taller than the screen: it is shown unchanged in a read-only
// area that scrolls, under the message, with the report's one button.
TEST(RapportDefilant, UnRapportPlusHautQueLEcranDefileSansChangerDeTexte)
{
    QString rapport = u"Ces règles se recouvrent.\n"_s;
    for (int i = 1; i <= 400; ++i)
        rapport
            += u"\n  rang %1 « PRLV  627 »\n  est contenu dans\n  rang %2 « PRLV SEPA  606 »\n"_s.arg(i).arg(
                i + 1);
    Dialogues::MessageDialogue dialogue;
    dialogue.Message = u"400 recouvrement(s) de mots-clés détecté(s)"_s;
    dialogue.Explication = rapport;
    dialogue.Symbole = Dialogues::Icone::Note;
    dialogue.TexteAction = u"Fermer"_s;

    QString lu;
    bool lectureSeule = false;
    QTimer::singleShot(0, [&] {
        QWidget *boite = QApplication::activeModalWidget();
        ASSERT_NE(boite, nullptr);
        if (auto *zone = boite->findChild<QPlainTextEdit *>(u"ExplicationDefilante"_s)) {
            lu = zone->toPlainText();
            lectureSeule = zone->isReadOnly();
            TestSupport::Capturer(boite, u"rapport-defilant"_s);
        }
        for (QPushButton *bouton : boite->findChildren<QPushButton *>()) {
            if (bouton->text() == u"Fermer"_s)
                bouton->click();
        }
    });
    // Never left hanging: whatever is still open after a few seconds is closed.
    QTimer::singleShot(5000, [] {
        if (QWidget *boite = QApplication::activeModalWidget())
            boite->close();
    });
    DialoguesQt dialogues;
    EXPECT_EQ(dialogues.Demander(nullptr, dialogue), Dialogues::Bouton::Action);
    EXPECT_EQ(lu, rapport);
    EXPECT_TRUE(lectureSeule);
}

} // namespace
