#include "ui/common/fenetres/DialogueOuvrant.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A dialog that hands Escape to its "Fermer" button (unless `passer` is false), counting the presses.
class DialogueEchap : public DialogueOuvrant
{
public:
    DialogueEchap(bool pressionSeule, bool passer)
    {
        mFermer = new QPushButton(u"Fermer"_s, this);
        connect(mFermer, &QPushButton::clicked, this, [this] { ++Pressions; });
        if (passer)
            PasserEchapA(mFermer, pressionSeule);
    }

    void Envoyer(QKeyEvent &evenement) { keyPressEvent(&evenement); }

    int Pressions = 0;

protected:
    void Event_Opening() override { }

private:
    QPushButton *mFermer = nullptr;
};

} // namespace

// Escape alone presses the button handed to it (and never rejects the dialog); with a modifier, or a held key's
// repeats where only a press counts, it does nothing; a dialog that handed Escape to nobody rejects as QDialog does.
TEST(DialogueOuvrant, EscapePressesTheButtonItIsHandedTo)
{
    struct Cas
    {
        const char *Nom;
        bool Passer;
        bool PressionSeule;
        Qt::KeyboardModifiers Modificateurs;
        bool Repetee;
        int Pressions;
        bool Rejete;
    };
    const Cas cas[] = {
        {"Échap", true, false, Qt::NoModifier, false, 1, false},
        {"Échap répété", true, false, Qt::NoModifier, true, 1, false},
        {"Échap répété, pression seule", true, true, Qt::NoModifier, true, 0, false},
        {"Échap pressé, pression seule", true, true, Qt::NoModifier, false, 1, false},
        {"Maj+Échap", true, false, Qt::ShiftModifier, false, 0, false},
        {"Échap sans bouton", false, false, Qt::NoModifier, false, 0, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        DialogueEchap dialogue(c.PressionSeule, c.Passer);
        bool rejete = false;
        QObject::connect(&dialogue, &QDialog::rejected, [&rejete] { rejete = true; });
        dialogue.show();
        QKeyEvent touche(QEvent::KeyPress, Qt::Key_Escape, c.Modificateurs, QString(), c.Repetee);
        dialogue.Envoyer(touche);
        EXPECT_EQ(dialogue.Pressions, c.Pressions);
        EXPECT_EQ(rejete, c.Rejete);
    }
}
