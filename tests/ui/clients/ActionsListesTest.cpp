// What the two list windows do around an action on a row, pressed from the keyboard as a user would: where the
// focus goes afterwards, and how the questions and messages quote stored names and paths.

#include "DonneesClients.h"
#include "support/ClavierFenetres.h"
#include "support/EnvironnementFenetres.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournaux.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestSupport::EnvironnementFenetres;

namespace {

// A name that reads backwards ("7fdp.exe") and breaks its line when shown raw, and how a list shows it.
const QString NomPiege = u"\u202Eexe.pdf7\u2028bis"_s;
const QString NomAffiche = u" exe.pdf7 bis"_s;

QTableView *Liste(QWidget *f)
{
    return f->findChild<QTableView *>(u"Liste"_s);
}

void Choisir(QWidget *f, const QString &texte, int colonne)
{
    QAbstractItemModel *modele = Liste(f)->model();
    for (int r = 0; r < modele->rowCount(); ++r) {
        if (modele->index(r, colonne).data().toString() == texte) {
            Liste(f)->selectRow(r);
            return;
        }
    }
    ADD_FAILURE() << "pas de ligne " << texte.toStdString();
}

struct CasAction
{
    const char *Nom;
    // Fills the base and opens the window, with the row to act on selected.
    std::function<std::unique_ptr<QDialog>(EnvironnementFenetres &)> Ouvrir;
    const char *BoutonPresse;
    // Queues the answers of the dialogs that the button opens.
    std::function<void(EnvironnementFenetres &)> Repondre;
    // The control that has the focus afterwards.
    const char *Focus;
};

std::unique_ptr<QDialog> Dossiers(EnvironnementFenetres &env, int nombre, const QString &choisi)
{
    for (int i = 0; i < nombre; ++i)
        DonneesClients::AjouterDossier(*env.Base().Base(), u"Dossier "_s + QChar(u'A' + i));
    auto f = std::make_unique<WndDossiers>();
    f->show();
    Choisir(f.get(), choisi, 0);
    return f;
}

// Client file "Alpha" with "Banque" (2 batches) and "Caisse" (none).
std::unique_ptr<QDialog> Journaux(EnvironnementFenetres &env, bool lesDeux, const QString &choisi)
{
    Connexion &base = *env.Base().Base();
    const qint64 alpha = DonneesClients::AjouterDossier(base, u"Alpha"_s);
    const qint64 banque = DonneesClients::AjouterJournal(base, alpha, u"Banque"_s, u"BQ"_s);
    DonneesClients::AjouterLot(base, alpha, banque);
    DonneesClients::AjouterLot(base, alpha, banque);
    if (!lesDeux)
        base.Executer("DELETE FROM journal_banque WHERE id = ?", banque);
    DonneesClients::AjouterJournal(base, alpha, u"Caisse"_s, u"CA"_s);
    auto f = std::make_unique<WndJournaux>();
    f->show();
    Choisir(f.get(), choisi, 1);
    return f;
}

void Enregistre(EnvironnementFenetres &env)
{
    env.Fabrique().QuandSaisirDossier = [](QWidget *, const std::optional<Dossier> &d) { return d; };
    env.Fabrique().QuandSaisirJournal
        = [](QWidget *, const std::optional<JournalBanque> &j, const std::optional<Dossier> &) { return j; };
}

TEST(ActionsListes, AfterAChangeTheFocusGoesToTheListOrTheSearchFieldNeverToPrint)
{
    const CasAction cas[] = {
        {"dossier modifié", [](auto &env) { return Dossiers(env, 2, u"Dossier A"_s); }, "BoutonModifier",
            Enregistre, "Liste"},
        {"dossier supprimé", [](auto &env) { return Dossiers(env, 2, u"Dossier A"_s); }, "BoutonSupprimer",
            [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); }, "Liste"},
        {"dernier dossier supprimé", [](auto &env) { return Dossiers(env, 1, u"Dossier A"_s); },
            "BoutonSupprimer", [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); },
            "ChampRecherche"},
        {"journal modifié", [](auto &env) { return Journaux(env, true, u"Caisse"_s); }, "BoutonModifier",
            Enregistre, "Liste"},
        {"journal supprimé", [](auto &env) { return Journaux(env, true, u"Caisse"_s); }, "BoutonSupprimer",
            [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); }, "Liste"},
        {"dernier journal supprimé", [](auto &env) { return Journaux(env, false, u"Caisse"_s); },
            "BoutonSupprimer", [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); },
            "ChampRecherche"},
        {"journal désactivé", [](auto &env) { return Journaux(env, true, u"Banque"_s); }, "BoutonSupprimer",
            [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); }, "Liste"},
        // Nothing stored: the focus stays on the button the user pressed.
        {"suppression annulée", [](auto &env) { return Dossiers(env, 2, u"Dossier A"_s); }, "BoutonSupprimer",
            [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Annuler); }, "BoutonSupprimer"},
        {"désactivation annulée", [](auto &env) { return Journaux(env, true, u"Banque"_s); },
            "BoutonSupprimer", [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Annuler); },
            "BoutonSupprimer"},
    };
    for (const CasAction &c : cas) {
        for (const TestSupport::Touche &touche : {TestSupport::Retour, TestSupport::Espace}) {
            SCOPED_TRACE(std::string(c.Nom) + ", " + touche.Nom);
            EnvironnementFenetres env;
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            c.Repondre(env);
            auto *bouton = f->findChild<QPushButton *>(QString::fromLatin1(c.BoutonPresse));
            ASSERT_TRUE(TestSupport::DonnerFocus(bouton));
            TestSupport::Taper(touche);
            EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.Focus));
            // The next Enter closes the window ("Fermer", the default button), it never prints.
            if (std::string(c.Focus) != c.BoutonPresse) {
                const qsizetype dialogues = env.Dialogues().Affichages().size();
                TestSupport::Taper(TestSupport::Retour);
                EXPECT_FALSE(f->isVisible());
                EXPECT_EQ(env.Dialogues().Affichages().size(), dialogues);
            }
        }
    }
}

TEST(ActionsListes, QuestionsAndMessagesQuoteStoredNamesAndPathsAsTheListShowsThem)
{
    struct Cas
    {
        const char *Nom;
        std::function<std::unique_ptr<QDialog>(EnvironnementFenetres &)> Ouvrir;
        const char *BoutonPresse;
        QString Attendu; // the question's explanation, or the last message
    };
    const auto dossierPiege = [](EnvironnementFenetres &env) {
        DonneesClients::AjouterDossier(*env.Base().Base(), NomPiege);
        auto f = std::make_unique<WndDossiers>();
        f->show();
        Liste(f.get())->selectRow(0);
        return std::unique_ptr<QDialog>(std::move(f));
    };
    const auto journalPiege = [](EnvironnementFenetres &env, int lots) {
        Connexion &base = *env.Base().Base();
        const qint64 dossier = DonneesClients::AjouterDossier(base, u"Alpha"_s);
        const qint64 journal = DonneesClients::AjouterJournal(base, dossier, NomPiege, u"B\u202EQ"_s);
        for (int i = 0; i < lots; ++i)
            DonneesClients::AjouterLot(base, dossier, journal);
        auto f = std::make_unique<WndJournaux>();
        f->show();
        Liste(f.get())->selectRow(0);
        return std::unique_ptr<QDialog>(std::move(f));
    };
    const Cas cas[] = {
        {"suppression d'un dossier", dossierPiege, "BoutonSupprimer",
            u"Supprimer le dossier "_s + NomAffiche + u" ?\n\nCette suppression est irréversible."_s},
        {"suppression d'un journal", [&](auto &env) { return journalPiege(env, 0); }, "BoutonSupprimer",
            NomAffiche
                + u" (B Q)\n\nAucun traitement n'a été produit sur ce journal.\nCette suppression est "
                  "irréversible."_s},
        {"désactivation d'un journal", [&](auto &env) { return journalPiege(env, 1); }, "BoutonSupprimer",
            NomAffiche + u" (B Q) a produit 1 traitement(s).\n\n"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        EnvironnementFenetres env;
        const std::unique_ptr<QDialog> f = c.Ouvrir(env);
        env.Dialogues().RepondreDemande(Bouton::Annuler);
        f->findChild<QPushButton *>(QString::fromLatin1(c.BoutonPresse))->click();
        EXPECT_TRUE(env.Dialogues().Dernier().Explication.startsWith(c.Attendu))
            << env.Dialogues().Dernier().Explication.toStdString();
    }
}

} // namespace
