#include "AttenteImpression.h"
#include "DonneesClients.h"
#include "support/ClavierFenetres.h"
#include "support/EnvironnementFenetres.h"
#include "ui/clients/WndDossierSaisie.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournalSaisie.h"
#include "ui/clients/WndJournaux.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestSupport::EnvironnementFenetres;
using TestSupport::Touche;

namespace {

using Ouverture = std::function<std::unique_ptr<QDialog>(EnvironnementFenetres &)>;

qint64 Dossiers(EnvironnementFenetres &env)
{
    Requete q = env.Base().Base()->Selectionner("SELECT COUNT(*) AS n FROM dossier");
    return q.Suivante() ? q.Entier("n") : -1;
}

qint64 Journaux(EnvironnementFenetres &env)
{
    Requete q = env.Base().Base()->Selectionner("SELECT COUNT(*) AS n FROM journal_banque");
    return q.Suivante() ? q.Entier("n") : -1;
}

// A new client file typed in its edit dialog.
std::unique_ptr<QDialog> NouveauDossierSaisi(EnvironnementFenetres &)
{
    auto f = std::make_unique<WndDossierSaisie>();
    f->Preparer(std::nullopt);
    f->show();
    f->findChild<QLineEdit *>(u"ChampRaison"_s)->setText(u"Alpha"_s);
    f->findChild<QLineEdit *>(u"ChampCompte"_s)->setText(u"471000"_s);
    return f;
}

// A new bank journal typed in its edit dialog.
std::unique_ptr<QDialog> NouveauJournalSaisi(EnvironnementFenetres &env)
{
    Dossier dossier;
    dossier.Id = DonneesClients::AjouterDossier(*env.Base().Base(), u"Alpha"_s);
    dossier.RaisonSociale = u"Alpha"_s;
    auto f = std::make_unique<WndJournalSaisie>();
    f->Preparer(std::nullopt, dossier);
    f->show();
    f->findChild<QLineEdit *>(u"ChampNom"_s)->setText(u"Banque"_s);
    f->findChild<QLineEdit *>(u"ChampCode"_s)->setText(u"BQ"_s);
    return f;
}

// A list window with its one row selected.
template <typename Fenetre> std::unique_ptr<QDialog> ListeAvecUneLigne(EnvironnementFenetres &env)
{
    const qint64 dossier = DonneesClients::AjouterDossier(*env.Base().Base(), u"Alpha"_s);
    DonneesClients::AjouterJournal(*env.Base().Base(), dossier, u"Banque"_s, u"BQ"_s);
    auto f = std::make_unique<Fenetre>();
    f->show();
    // The journals' window creates a journal for the client file chosen in its filter.
    if (auto *filtre = f->template findChild<QComboBox *>(u"FiltreDossier"_s))
        filtre->setCurrentIndex(1);
    f->template findChild<QTableView *>(u"Liste"_s)->selectRow(0);
    return f;
}

struct CasBouton
{
    const char *Fenetre;
    Ouverture Ouvrir;
    const char *Bouton;
    // The answers of the dialogs that the button opens, queued before the key.
    std::function<void(EnvironnementFenetres &)> Preparer;
    // What that button, and no other, does.
    std::function<void(QDialog &, EnvironnementFenetres &)> Verifier;
};

void Ferme(QDialog &f, QDialog::DialogCode code)
{
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), code);
}

void ResteOuverteApres(
    QDialog &f, EnvironnementFenetres &env, const QStringList &appels, const QString &genre)
{
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(env.Fabrique().Appels, appels);
    if (!genre.isEmpty())
        EXPECT_EQ(env.Dialogues().Dernier().Genre, genre);
    else
        EXPECT_TRUE(env.Dialogues().Affichages().isEmpty());
    EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());
}

const QList<CasBouton> &CasBoutons()
{
    static const QList<CasBouton> cas {
        {"WndDossierSaisie", NouveauDossierSaisi, "BoutonEnregistrer", nullptr,
            [](QDialog &f, EnvironnementFenetres &env) {
                Ferme(f, QDialog::Accepted);
                EXPECT_EQ(Dossiers(env), 1);
            }},
        {"WndDossierSaisie", NouveauDossierSaisi, "BoutonAnnuler", nullptr,
            [](QDialog &f, EnvironnementFenetres &env) {
                Ferme(f, QDialog::Rejected);
                EXPECT_FALSE(static_cast<WndDossierSaisie &>(f).Valide());
                EXPECT_EQ(Dossiers(env), 0);
            }},
        {"WndJournalSaisie", NouveauJournalSaisi, "BoutonEnregistrer", nullptr,
            [](QDialog &f, EnvironnementFenetres &env) {
                Ferme(f, QDialog::Accepted);
                EXPECT_EQ(Journaux(env), 1);
            }},
        {"WndJournalSaisie", NouveauJournalSaisi, "BoutonAnnuler", nullptr,
            [](QDialog &f, EnvironnementFenetres &env) {
                Ferme(f, QDialog::Rejected);
                EXPECT_FALSE(static_cast<WndJournalSaisie &>(f).Valide());
                EXPECT_EQ(Journaux(env), 0);
            }},
        {"WndDossiers", ListeAvecUneLigne<WndDossiers>, "BoutonNouveau", nullptr,
            [](QDialog &f, EnvironnementFenetres &env) {
                ResteOuverteApres(f, env, {u"SaisirDossier"_s}, {});
            }},
        {"WndDossiers", ListeAvecUneLigne<WndDossiers>, "BoutonModifier", nullptr,
            [](QDialog &f, EnvironnementFenetres &env) {
                ResteOuverteApres(f, env, {u"SaisirDossier"_s}, {});
            }},
        {"WndDossiers", ListeAvecUneLigne<WndDossiers>, "BoutonSupprimer",
            [](EnvironnementFenetres &env) { env.Dialogues().RepondreDemande(Bouton::Action); },
            [](QDialog &f, EnvironnementFenetres &env) {
                EXPECT_EQ(env.Dialogues().Affichages().first().Genre, u"demande"_s);
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(Dossiers(env), 0);
            }},
        {"WndDossiers", ListeAvecUneLigne<WndDossiers>, "BoutonImprimer",
            [](EnvironnementFenetres &env) { env.Dialogues().RepondreFichier(QString()); },
            [](QDialog &f, EnvironnementFenetres &env) {
                EXPECT_TRUE(AttendreImpression(&f));
                ResteOuverteApres(f, env, {}, u"enregistrer"_s);
            }},
        {"WndDossiers", ListeAvecUneLigne<WndDossiers>, "BoutonFermer", nullptr,
            [](QDialog &f, EnvironnementFenetres &) { Ferme(f, QDialog::Rejected); }},
        {"WndJournaux", ListeAvecUneLigne<WndJournaux>, "BoutonNouveau", nullptr,
            [](QDialog &f, EnvironnementFenetres &env) {
                ResteOuverteApres(f, env, {u"SaisirJournal"_s}, {});
            }},
        {"WndJournaux", ListeAvecUneLigne<WndJournaux>, "BoutonModifier", nullptr,
            [](QDialog &f, EnvironnementFenetres &env) {
                ResteOuverteApres(f, env, {u"SaisirJournal"_s}, {});
            }},
        {"WndJournaux", ListeAvecUneLigne<WndJournaux>, "BoutonSupprimer",
            [](EnvironnementFenetres &env) { env.Dialogues().RepondreDemande(Bouton::Action); },
            [](QDialog &f, EnvironnementFenetres &env) {
                EXPECT_EQ(env.Dialogues().Affichages().first().Genre, u"demande"_s);
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(Journaux(env), 0);
            }},
        {"WndJournaux", ListeAvecUneLigne<WndJournaux>, "BoutonImprimer",
            [](EnvironnementFenetres &env) { env.Dialogues().RepondreFichier(QString()); },
            [](QDialog &f, EnvironnementFenetres &env) {
                EXPECT_TRUE(AttendreImpression(&f));
                ResteOuverteApres(f, env, {}, u"enregistrer"_s);
            }},
        {"WndJournaux", ListeAvecUneLigne<WndJournaux>, "BoutonFermer", nullptr,
            [](QDialog &f, EnvironnementFenetres &) { Ferme(f, QDialog::Rejected); }},
    };
    return cas;
}

TEST(ToucheEntreeClients, UnBoutonQuiALeFocusEstCeluiQueLaToucheActionne)
{
    for (const CasBouton &c : CasBoutons()) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave, TestSupport::Espace}) {
            SCOPED_TRACE(std::string(c.Fenetre) + " " + c.Bouton + " " + touche.Nom);
            EnvironnementFenetres env;
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            if (c.Preparer)
                c.Preparer(env);
            EXPECT_EQ(TestSupport::PresserBouton(f.get(), QString::fromLatin1(c.Bouton), touche),
                QStringList {QString::fromLatin1(c.Bouton)});
            c.Verifier(*f, env);
        }
    }
}

TEST(ToucheEntreeClients, DepuisUnChampOuUneListeEntreeActionneLeBoutonParDefaut)
{
    const struct
    {
        const char *Fenetre;
        Ouverture Ouvrir;
        const char *Controle;
        const char *Defaut;
    } cas[] = {
        {"WndDossierSaisie", NouveauDossierSaisi, "ChampRaison", "BoutonEnregistrer"},
        {"WndDossierSaisie", NouveauDossierSaisi, "CaseActif", "BoutonEnregistrer"},
        {"WndJournalSaisie", NouveauJournalSaisi, "ChampCompte", "BoutonEnregistrer"},
        {"WndDossiers", ListeAvecUneLigne<WndDossiers>, "ChampRecherche", "BoutonFermer"},
        {"WndDossiers", ListeAvecUneLigne<WndDossiers>, "Liste", "BoutonFermer"},
        {"WndJournaux", ListeAvecUneLigne<WndJournaux>, "FiltreDossier", "BoutonFermer"},
        {"WndJournaux", ListeAvecUneLigne<WndJournaux>, "Liste", "BoutonFermer"},
    };
    for (const auto &c : cas) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave}) {
            SCOPED_TRACE(std::string(c.Fenetre) + " " + c.Controle + " " + touche.Nom);
            EnvironnementFenetres env;
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            EXPECT_EQ(TestSupport::PresserDepuis(
                          f.get(), QString::fromLatin1(c.Controle), QString::fromLatin1(c.Defaut), touche),
                QStringList {QString::fromLatin1(c.Defaut)});
            EXPECT_FALSE(f->isVisible());
        }
    }
}

} // namespace
