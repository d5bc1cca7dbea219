/*
 * Opens each client list window and edit dialog in turn and checks, through the accessibility
 * helpers, that no control is left without a name, that chosen controls read the expected names,
 * and that the focus lands on a named control. The base gets one client file with one journal
 * before any window opens. Each case carries its own opener and the names it expects, keyed by
 * object name.
 */
#include "DonneesClients.h"
#include "FixtureClients.h"
#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "support/EnvironnementFenetres.h"
#include "support/NomsAccessibles.h"
#include "ui/clients/WndDossierSaisie.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournalSaisie.h"
#include "ui/clients/WndJournaux.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using TestSupport::ControlesSansNom;
using TestSupport::NomDuFocus;
using TestSupport::NomLu;

namespace {

class AccessibiliteListes : public FixtureClients
{
};

// The list windows and their edit dialogs: every field, list and menu named by what the user sees beside it (the
// search field, without a label, by what it holds), and each window opened on a named control.
TEST_F(AccessibiliteListes, EveryWindowNamesItsControls)
{
    // One client file with one bank journal, so the journal list and its client-file filter have
    // rows to show.
    const qint64 alpha = DonneesClients::AjouterDossier(Base(), u"Alpha"_s);
    DonneesClients::AjouterJournal(Base(), alpha, u"Banque Populaire"_s, u"BQ1"_s, u"512100"_s);
    // Only the id and company name are set, which is all the journal dialog is given here to
    // prepare against.
    Dossier dossier;
    dossier.Id = alpha;
    dossier.RaisonSociale = u"Alpha"_s;

    struct Cas
    {
        const char *Fenetre;
        std::function<std::unique_ptr<QWidget>()> Ouvrir;
        QList<std::pair<const char *, QString>> Noms;
    };
    const QList<Cas> cas = {
        {"WndDossiers", [] { return std::make_unique<WndDossiers>(); },
            {{"ChampRecherche", u"Recherche"_s}, {"Liste", u"Dossiers clients"_s}}},
        {"WndJournaux", [] { return std::make_unique<WndJournaux>(); },
            {{"FiltreDossier", u"Dossier : Tous les dossiers"_s}, {"ChampRecherche", u"Recherche"_s},
                {"Liste", u"Journaux de banque"_s}}},
        {"WndDossierSaisie",
            [] {
                auto f = std::make_unique<WndDossierSaisie>();
                f->Preparer(std::nullopt);
                return f;
            },
            {{"ChampRaison", u"Raison sociale"_s}, {"ChampCompte", u"Compte d'attente"_s}}},
        {"WndJournalSaisie",
            [dossier] {
                auto f = std::make_unique<WndJournalSaisie>();
                f->Preparer(std::nullopt, dossier);
                return f;
            },
            {{"ChampNom", u"Nom du journal"_s}, {"ChampCode", u"Code journal"_s},
                {"ChampCompte", u"Compte comptable de banque"_s}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Fenetre);
        std::unique_ptr<QWidget> fenetre = c.Ouvrir();
        fenetre->show();
        fenetre->activateWindow();
        // The focus checks below only mean something once this window is active, so a failure here
        // ends the test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre.get()));
        EXPECT_EQ(ControlesSansNom(fenetre.get()), QStringList());
        for (const auto &[objet, nom] : c.Noms) {
            // A control missing from the window stops the test, and the failure names its object
            // name.
            auto *controle = fenetre->findChild<QWidget *>(QString::fromLatin1(objet));
            ASSERT_NE(controle, nullptr) << objet;
            EXPECT_EQ(NomLu(controle), nom) << objet;
        }
        const QString focus = NomDuFocus();
        // Rejects an empty description and one with nothing before " (", which would mean the
        // focused control has no name of its own.
        EXPECT_FALSE(focus.isEmpty() || focus.startsWith(u" ("_s)) << focus.toStdString();
    }
}

} // namespace
