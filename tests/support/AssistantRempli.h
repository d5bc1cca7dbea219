#pragma once

#include "ui/settings/WndPremierLancement.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace TestSupport {

// The first-run wizard filled and completed as a user does: the start-up's data folder, no password, the client
// file "Boulangerie Martin", the journal "Banque Populaire" (code typed "bp"), then "Terminer".
inline void RemplirEtTerminerAssistant(WndPremierLancement &assistant)
{
    using namespace Qt::Literals::StringLiterals;
    assistant.BoutonSuivant()->click(); // the data folder of the start-up
    assistant.BoutonSuivant()->click(); // no password
    assistant.ChampRaisonSociale()->setText(u"Boulangerie Martin"_s);
    assistant.BoutonSuivant()->click();
    assistant.ChampNomJournal()->setText(u"Banque Populaire"_s);
    assistant.ChampCodeJournal()->setText(u"bp"_s);
    assistant.BoutonSuivant()->click();
    EXPECT_EQ(assistant.PanneauEtapes()->currentIndex(), 4);
    assistant.BoutonSuivant()->click(); // Terminer
}

} // namespace TestSupport
