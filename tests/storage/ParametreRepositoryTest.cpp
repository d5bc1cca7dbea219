/*
 * Checks the repository of the single settings row against a fresh temporary database: default
 * values, saving with trimmed text, storing and removing the password, the one-way wizard mark,
 * the time stamp each write sets, a missing row, and engine failures turned into messages. The
 * fixture gives each test its own BaseTemporaire. Vieillir backdates the row before a write so
 * that the new stamp can be seen, and Ligne snapshots every column so a refused write can be shown
 * to change nothing. Charger reloads through a second repository, so checks read what was stored
 * and not the object handed in.
 */
#include "storage/ParametreRepository.h"

#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "support/BaseTemporaire.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::Literals::StringLiterals;

namespace {

// Same 19-character "YYYY-MM-DD HH:MM:SS" form that datetime('now') produces, and far enough in
// the past that any write stamped with the current time differs from it.
const QString kAncienneDate = u"2000-01-01 00:00:00"_s;

class ParametreRepositoryTest : public ::testing::Test
{
protected:
    // Backdates the row, so that a write shows by its new time stamp.
    void Vieillir()
    {
        // Only the row with id 1 is touched; a fresh database holds just that row, as
        // BaseNeuveDonneLesValeursParDefaut checks.
        mBase.Base()->Executer("UPDATE parametre SET modifie_le = ? WHERE id = 1", kAncienneDate);
    }

    // The whole row as text, to tell that a refused write changed nothing.
    QString Ligne()
    {
        auto q = mBase.Base()->Selectionner("SELECT * FROM parametre");
        QStringList valeurs;
        // Every column of every row is taken in order, and NULL is written as the word, so an
        // empty text and a missing value give different snapshots.
        while (q.Suivante())
            for (int i = 0; i < q.NombreColonnes(); ++i)
                valeurs << (q.EstNul(i) ? u"NULL"_s : q.Texte(i));
        return valeurs.join(u'|');
    }

    Parametre Charger()
    {
        // A separate repository, so its DerniereErreur does not overwrite the one a test is
        // checking.
        ParametreRepository repo(mBase.Base());
        std::optional<Parametre> p = repo.Charger();
        EXPECT_TRUE(p.has_value()) << repo.DerniereErreur().toStdString();
        // On a failed load the EXPECT records the failure and a default Parametre is returned, so
        // the test can go on to its other checks.
        return p.value_or(Parametre());
    }

    TestSupport::BaseTemporaire mBase;
};

TEST_F(ParametreRepositoryTest, BaseNeuveDonneLesValeursParDefaut)
{
    ParametreRepository repo(mBase.Base());
    const std::optional<Parametre> p = repo.Charger();
    ASSERT_TRUE(p.has_value()) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(repo.DerniereErreur(), QString());
    EXPECT_EQ(p->Id, 1);
    EXPECT_EQ(p->RaisonSociale, u"DEMO"_s);
    EXPECT_EQ(p->MotDePasseHash, QString());
    EXPECT_EQ(p->MotDePasseSel, QString());
    EXPECT_FALSE(p->MotDePasseDefini());
    EXPECT_FALSE(p->ModeReseau);
    EXPECT_EQ(p->RepertoireExport, QString());
    EXPECT_EQ(p->RetentionEcrituresMois, 12);
    EXPECT_TRUE(p->IgnorerAccents);
    EXPECT_TRUE(p->IgnorerMontantsNuls);
    EXPECT_EQ(p->LibelleCentralisation, u"Centralisation Banque"_s);
    EXPECT_FALSE(p->AssistantTermine);
    // 19 characters is the length of a stamp such as "2024-03-15 10:00:00"; only the shape is
    // checked, since the exact time varies.
    EXPECT_EQ(p->ModifieLe.size(), 19);
}

TEST_F(ParametreRepositoryTest, EnregistrerRogneLesTextesEtLaisseMotDePasseEtAssistant)
{
    ParametreRepository repo(mBase.Base());
    // Setting a password first lets the test show that Enregistrer below leaves the hash and salt
    // alone, despite the other values placed in p.
    ASSERT_TRUE(repo.EnregistrerMotDePasse(u"ab12"_s, u"cd34"_s));
    // Backdating after the password write means the stamp checked further down comes from
    // Enregistrer alone.
    Vieillir();

    Parametre p;
    p.RaisonSociale = u"  Cabinet Durand "_s;
    p.RepertoireExport = u" /dossier/qui/n'existe/pas  "_s;
    // Blank after trimming, so it reads back as "Centralisation Banque" instead of being stored
    // empty.
    p.LibelleCentralisation = u"   "_s;
    p.ModeReseau = true;
    // 0 is accepted; the refusal message for negatives describes it as keeping entries with no
    // time limit.
    p.RetentionEcrituresMois = 0;
    p.IgnorerAccents = false;
    p.IgnorerMontantsNuls = false;
    // Hash, salt, wizard mark and stamp are set to other values only to show that Enregistrer
    // ignores them.
    p.MotDePasseHash = u"autre"_s;
    p.MotDePasseSel = u"autre"_s;
    p.AssistantTermine = true;
    p.ModifieLe = u"avant"_s;
    // Kept to prove that the trimming happens on the stored values and not on the caller's record.
    const Parametre copie = p;
    ASSERT_TRUE(repo.Enregistrer(&p)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(repo.DerniereErreur(), QString());
    // The record given is left as it was, whole.
    EXPECT_EQ(p, copie);
    EXPECT_EQ(p.ModifieLe, u"avant"_s);

    const Parametre relu = Charger();
    EXPECT_EQ(relu.RaisonSociale, u"Cabinet Durand"_s);
    EXPECT_EQ(relu.RepertoireExport, u"/dossier/qui/n'existe/pas"_s);
    EXPECT_EQ(relu.LibelleCentralisation, u"Centralisation Banque"_s);
    EXPECT_TRUE(relu.ModeReseau);
    EXPECT_EQ(relu.RetentionEcrituresMois, 0);
    EXPECT_FALSE(relu.IgnorerAccents);
    EXPECT_FALSE(relu.IgnorerMontantsNuls);
    EXPECT_EQ(relu.MotDePasseHash, u"ab12"_s);
    EXPECT_EQ(relu.MotDePasseSel, u"cd34"_s);
    EXPECT_FALSE(relu.AssistantTermine);
    EXPECT_NE(relu.ModifieLe, kAncienneDate);

    p.LibelleCentralisation = u" Banque centralisée "_s;
    // 600 months goes through, so no upper bound is enforced.
    p.RetentionEcrituresMois = 600;
    // An empty export folder is stored as empty text rather than NULL, as the IS NULL check below
    // shows by returning 0.
    p.RepertoireExport.clear();
    ASSERT_TRUE(repo.Enregistrer(&p)) << repo.DerniereErreur().toStdString();
    EXPECT_EQ(Charger().LibelleCentralisation, u"Banque centralisée"_s);
    EXPECT_EQ(Charger().RetentionEcrituresMois, 600);
    auto q = mBase.Base()->Selectionner("SELECT repertoire_export IS NULL AS n FROM parametre");
    ASSERT_TRUE(q.Suivante());
    EXPECT_EQ(q.Entier("n"), 0);
}

TEST_F(ParametreRepositoryTest, RefusNeTouchentPasLaLigne)
{
    Vieillir();
    // The snapshot is taken after backdating, so a refused write that touched only modifie_le
    // would still show.
    const QString avant = Ligne();
    ParametreRepository repo(mBase.Base());

    Parametre sansNom;
    // A space and a tab count as blank once trimmed.
    sansNom.RaisonSociale = u" \t"_s;
    EXPECT_FALSE(repo.Enregistrer(&sansNom));
    EXPECT_EQ(repo.DerniereErreur(), u"La raison sociale du cabinet est obligatoire."_s);

    Parametre negatif;
    negatif.RaisonSociale = u"Cabinet"_s;
    negatif.RetentionEcrituresMois = -1;
    EXPECT_FALSE(repo.Enregistrer(&negatif));
    EXPECT_EQ(repo.DerniereErreur(),
        u"Le délai de conservation ne peut pas être négatif. Indiquez 0 pour "
        u"conserver les écritures sans limite de durée."_s);

    // A null pointer is refused with a message of its own.
    EXPECT_FALSE(repo.Enregistrer(nullptr));
    EXPECT_EQ(repo.DerniereErreur(), u"Aucun paramétrage à enregistrer."_s);

    const QString sansEmpreinte = u"Empreinte ou sel absent : le mot de passe n'a pas été modifié."_s;
    // An empty hash or salt, or one made only of spaces as in the next call, refuses the whole
    // pair with the same message.
    EXPECT_FALSE(repo.EnregistrerMotDePasse(QString(), u"cd34"_s));
    EXPECT_EQ(repo.DerniereErreur(), sansEmpreinte);
    EXPECT_FALSE(repo.EnregistrerMotDePasse(u"ab12"_s, u"   "_s));
    EXPECT_EQ(repo.DerniereErreur(), sansEmpreinte);

    // After five refusals in a row, the row reads as the same text captured before them, stamp
    // included.
    EXPECT_EQ(Ligne(), avant);
}

TEST_F(ParametreRepositoryTest, MotDePasseEnregistreTelQuelPuisSupprime)
{
    ParametreRepository repo(mBase.Base());
    // Leading and trailing spaces survive: password values are stored as given, unlike the trimmed
    // text settings.
    ASSERT_TRUE(repo.EnregistrerMotDePasse(u" ab12 "_s, u"cd34 "_s));
    Parametre p = Charger();
    EXPECT_EQ(p.MotDePasseHash, u" ab12 "_s);
    EXPECT_EQ(p.MotDePasseSel, u"cd34 "_s);
    EXPECT_TRUE(p.MotDePasseDefini());

    // A refused new password leaves the stored one.
    EXPECT_FALSE(repo.EnregistrerMotDePasse(QString(), QString()));
    EXPECT_EQ(Charger().MotDePasseHash, u" ab12 "_s);

    // Removal empties both columns, which MotDePasseDefini then reports as no password.
    ASSERT_TRUE(repo.SupprimerMotDePasse());
    p = Charger();
    EXPECT_EQ(p.MotDePasseHash, QString());
    EXPECT_EQ(p.MotDePasseSel, QString());
    EXPECT_FALSE(p.MotDePasseDefini());
}

TEST_F(ParametreRepositoryTest, AssistantMarqueTerminePourDeBon)
{
    ParametreRepository repo(mBase.Base());
    EXPECT_TRUE(repo.MarquerAssistantTermine());
    // A second mark succeeds too, so the call can be repeated.
    EXPECT_TRUE(repo.MarquerAssistantTermine());
    EXPECT_EQ(repo.DerniereErreur(), QString());
    Parametre p = Charger();
    EXPECT_TRUE(p.AssistantTermine);
    // Saving the settings does not undo the mark.
    p.AssistantTermine = false;
    // Enregistrer does not write the wizard column, so false here cannot clear it.
    ASSERT_TRUE(repo.Enregistrer(&p));
    EXPECT_TRUE(Charger().AssistantTermine);
}

TEST_F(ParametreRepositoryTest, ChaqueEcritureDateLaLigne)
{
    // Each writing method with its name for SCOPED_TRACE, so a failure tells which one left the
    // stamp old.
    const std::pair<const char *, std::function<bool(ParametreRepository &)>> ecritures[] = {
        {"Enregistrer",
            [](ParametreRepository &r) {
                Parametre p;
                p.RaisonSociale = u"Cabinet"_s;
                return r.Enregistrer(&p);
            }},
        {"EnregistrerMotDePasse",
            [](ParametreRepository &r) { return r.EnregistrerMotDePasse(u"a"_s, u"b"_s); }},
        {"MarquerAssistantTermine", [](ParametreRepository &r) { return r.MarquerAssistantTermine(); }},
        {"SupprimerMotDePasse", [](ParametreRepository &r) { return r.SupprimerMotDePasse(); }},
    };
    for (const auto &[nom, ecrire] : ecritures) {
        SCOPED_TRACE(nom);
        // The row is backdated again before each method, so a stamp left by the previous one
        // cannot satisfy the check.
        Vieillir();
        ParametreRepository repo(mBase.Base());
        ASSERT_TRUE(ecrire(repo)) << repo.DerniereErreur().toStdString();
        // The stamp must fall between one minute ago and now, both taken from the engine's
        // datetime('now').
        auto q = mBase.Base()->Selectionner("SELECT modifie_le >= datetime('now', '-1 minute') AND "
                                            "modifie_le <= datetime('now') AS n FROM parametre");
        ASSERT_TRUE(q.Suivante());
        EXPECT_EQ(q.Entier("n"), 1);
    }
}

TEST_F(ParametreRepositoryTest, LigneAbsente)
{
    // Removes the only settings row, so Charger finds nothing.
    mBase.Base()->Executer("DELETE FROM parametre");
    ParametreRepository repo(mBase.Base());
    EXPECT_FALSE(repo.Charger().has_value());
    EXPECT_EQ(repo.DerniereErreur(), u"La ligne de paramétrage est absente de la base."_s);
    // The updates do not count the rows they changed.
    EXPECT_TRUE(repo.MarquerAssistantTermine());
    EXPECT_EQ(repo.DerniereErreur(), QString());
}

TEST_F(ParametreRepositoryTest, ErreursDeLaBaseSontFormulees)
{
    // From here every UPDATE on parametre fails with the message "échec provoqué", and each write
    // puts its own context before that message.
    mBase.FaireEchouer(u"parametre"_s, u"UPDATE"_s);
    ParametreRepository repo(mBase.Base());
    // Reads are not affected, so the helper can still load the row to pass to Enregistrer.
    Parametre p = Charger();
    EXPECT_FALSE(repo.Enregistrer(&p));
    EXPECT_EQ(repo.DerniereErreur(), u"Enregistrement du paramétrage impossible : échec provoqué"_s);
    EXPECT_FALSE(repo.EnregistrerMotDePasse(u"a"_s, u"b"_s));
    EXPECT_EQ(repo.DerniereErreur(), u"Enregistrement du mot de passe impossible : échec provoqué"_s);
    EXPECT_FALSE(repo.MarquerAssistantTermine());
    EXPECT_EQ(repo.DerniereErreur(), u"Le marquage de l'assistant a échoué : échec provoqué"_s);
    EXPECT_FALSE(repo.SupprimerMotDePasse());
    EXPECT_EQ(repo.DerniereErreur(), u"Suppression du mot de passe impossible : échec provoqué"_s);
    EXPECT_TRUE(repo.Charger().has_value());
    EXPECT_EQ(repo.DerniereErreur(), QString());

    // Closing the connection makes even the read fail, with the connection's own wording after the
    // prefix.
    mBase.Base()->Fermer();
    EXPECT_FALSE(repo.Charger().has_value());
    EXPECT_EQ(repo.DerniereErreur(), u"Lecture du paramétrage impossible : la base de données est fermée"_s);
}

} // namespace
