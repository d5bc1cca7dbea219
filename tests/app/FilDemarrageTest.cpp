#include "app/FilDemarrage.h"

#include "app/App.h"
#include "support/DialoguesFactices.h"
#include "ui/common/Dialogues.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A window that keeps its close: a quit asked the usual way is refused while it is up.
class FenetreRetenue : public QWidget
{
protected:
    void closeEvent(QCloseEvent *evenement) override { evenement->ignore(); }
};

// Fake dialogs whose question, once shown, is left to the desktop's end of session, asked then; a question that no
// end reaches gives up after a while, so that the test fails rather than hangs.
class QuestionLaisseeALaFin : public TestSupport::DialoguesFactices
{
public:
    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override
    {
        QEventLoop boucle;
        QTimer::singleShot(10000, &boucle, [this, &boucle] {
            Abandonnee = true;
            boucle.quit();
        });
        // As the desktop asks it: from the event loop.
        QTimer::singleShot(
            0, [] { QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit)); });
        boucle.exec();
        return TestSupport::DialoguesFactices::Demander(parent, dialogue);
    }
    bool Abandonnee = false;
};

} // namespace

// The desktop's end of session during a question of the start-up ends the program at once, as during a window's
// wait, whatever a window shows: the question's loop ends, the steps go on to their end without showing anything
// more (the next question answers "Annuler" unseen), and the start-up says it was asked to end.
TEST(FilDemarrage, LaFinDeSessionPendantUneQuestionTermineLeProgramme)
{
    auto fin = std::unique_ptr<QObject>(App::InstallerFinPendantAttente());
    auto retenue = std::make_unique<FenetreRetenue>();
    retenue->show();
    const std::shared_ptr<Dialogues> avant = Dialogues::CourantPartage();
    auto dialogues = std::make_shared<QuestionLaisseeALaFin>();
    dialogues->RepondreDemande(Dialogues::Bouton::Action); // "Réessayer": the same question comes again
    Dialogues::Installer(dialogues);
    QList<Dialogues::Bouton> reponses;
    bool menee = true;
    // As the start-up runs: from the application's own loop.
    QTimer::singleShot(0, [&menee, &reponses] {
        menee = FilDemarrage::Executer([&reponses] {
            Dialogues::MessageDialogue question;
            question.Message = u"Le répertoire de données est introuvable."_s;
            do {
                reponses.append(Dialogues::Courant().Demander(nullptr, question));
            } while (reponses.last() == Dialogues::Bouton::Action && reponses.size() < 5);
        });
        if (menee)
            QCoreApplication::exit(1); // nothing ended the program
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    Dialogues::Installer(avant);
    retenue.reset();
    fin.reset();
    EXPECT_FALSE(menee);
    EXPECT_FALSE(dialogues->Abandonnee);
    EXPECT_EQ(dialogues->Affichages().size(), 1);
    EXPECT_EQ(reponses, (QList<Dialogues::Bouton> {Dialogues::Bouton::Action, Dialogues::Bouton::Annuler}));
}
