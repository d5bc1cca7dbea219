#include "support/EnvironnementFenetres.h"
#include "ui/common/DialoguesQt.h"

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The overlap report of a large client file is far taller than the screen: it is shown unchanged in a read-only
// area that scrolls, one line of the report per row with its blanks, under the message, with the report's one
// button; the lines selected are copied as they stand, every line giving back the whole report.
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

    QStringList lu;
    QString copieTout;
    QString copieDeux;
    bool lectureSeule = false;
    QTimer::singleShot(0, [&] {
        QWidget *boite = QApplication::activeModalWidget();
        ASSERT_NE(boite, nullptr);
        if (auto *zone = boite->findChild<QListView *>(u"ExplicationDefilante"_s)) {
            for (int i = 0; i < zone->model()->rowCount(); ++i)
                lu.append(zone->model()->index(i, 0).data().toString());
            lectureSeule = zone->editTriggers() == QAbstractItemView::NoEditTriggers;
            TestSupport::Capturer(boite, u"rapport-defilant"_s);
            zone->setFocus();
            QTest::keyClick(zone, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(zone, Qt::Key_C, Qt::ControlModifier);
            copieTout = QGuiApplication::clipboard()->text();
            zone->selectionModel()->select(zone->model()->index(4, 0), QItemSelectionModel::ClearAndSelect);
            zone->selectionModel()->select(zone->model()->index(2, 0), QItemSelectionModel::Select);
            QTest::keyClick(zone, Qt::Key_C, Qt::ControlModifier);
            copieDeux = QGuiApplication::clipboard()->text();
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
    EXPECT_EQ(lu, rapport.split(u'\n'));
    EXPECT_EQ(lu.value(2), u"  rang 1 « PRLV  627 »"_s);
    EXPECT_TRUE(lectureSeule);
    EXPECT_EQ(copieTout, rapport);
    EXPECT_EQ(copieDeux, u"  rang 1 « PRLV  627 »\n  rang 2 « PRLV SEPA  606 »"_s);
}

} // namespace
