/*
 * Unit tests for the defaults, derived values and validation rules of the record types. Each
 * Valider returns an empty string when the record is valid and otherwise the first failing
 * message, so the tables and step-by-step changes below fix both the wording and the order of the
 * checks. LigneValide and LotValide give valid starting points that each case breaks in a single
 * way.
 */
#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/LigneEcriture.h"
#include "records/LotTraitement.h"
#include "records/OperationBancaire.h"
#include "records/Parametre.h"
#include "records/RegleVentilation.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Expected by several cases, so the exact wording is checked once per failing case.
const QString kMessageSens
    = u"Une ligne d'écriture doit porter soit un débit, soit un crédit, et un seul des deux."_s;
const QString kMessageNegatif
    = u"Un montant d'écriture ne peut pas être négatif : le sens est porté par la colonne débit ou crédit, pas par le signe."_s;

// Passes Valider: a date, a journal code, an account and a debit only, so each case that changes
// it shows one failure.
LigneEcriture LigneValide()
{
    LigneEcriture l;
    l.DateEcriture = u"2024-03-01"_s;
    l.CodeJournal = u"BQ"_s;
    l.Compte = u"512000"_s;
    l.DebitCts = 100;
    return l;
}

// A valid lot: positive dossier and journal ids, a reference and an accepted source format.
LotTraitement LotValide()
{
    LotTraitement lot;
    lot.DossierId = 1;
    lot.JournalBanqueId = 2;
    lot.Reference = u"240301-10000000"_s;
    lot.FormatSource = u"QIF"_s;
    return lot;
}

} // namespace

TEST(OperationBancaire, DefaultsAndDerivedValues)
{
    OperationBancaire op;
    EXPECT_TRUE(op.EstDebit);
    EXPECT_FALSE(op.Ignoree);
    EXPECT_FALSE(op.Ventilee);
    EXPECT_TRUE(op.EstNulle());
    op.MontantCts = 199;
    // A debit is negative once signed: 199 cents gives -199, and the same amount as a credit gives
    // +199. A zero amount counts as EstNulle.
    EXPECT_EQ(op.MontantSigneCts(), -199);
    EXPECT_FALSE(op.EstNulle());
    op.EstDebit = false;
    EXPECT_EQ(op.MontantSigneCts(), 199);
    op.Libelle = u"  PRLV ÉDF Février "_s;
    // LibelleNormalise trims, lower-cases and folds accents: '  PRLV ÉDF Février ' becomes 'prlv
    // edf fevrier'.
    EXPECT_EQ(op.LibelleNormalise(), u"prlv edf fevrier"_s);
}

TEST(LigneEcriture, ValiderMessagesInOrder)
{
    struct Cas
    {
        const char *nom;
        void (*modifier)(LigneEcriture &);
        QString attendu;
    };
    // The checks run in this order: date, journal code, account, negative amount, then the
    // one-side rule, and blank counts as empty. 'date blanche avant tout' also blanks the code and
    // the account yet reports only the date. A negative debit with a zero credit reports the sign,
    // not the side.
    const Cas cas[] = {
        {"valide", [](LigneEcriture &) {}, QString()},
        {"credit seul", [](LigneEcriture &l) { l.PorterCredit(730); }, QString()},
        {"date blanche avant tout",
            [](LigneEcriture &l) {
                l.DateEcriture = u"   "_s;
                l.CodeJournal.clear();
                l.Compte.clear();
            },
            u"La date d'écriture est obligatoire."_s},
        {"code vide", [](LigneEcriture &l) { l.CodeJournal = u" "_s; },
            u"Le code journal est obligatoire."_s},
        {"compte vide", [](LigneEcriture &l) { l.Compte.clear(); },
            u"Le compte comptable est obligatoire."_s},
        {"negatif avant deux cotes",
            [](LigneEcriture &l) {
                l.DebitCts = -500;
                l.CreditCts = 0;
            },
            kMessageNegatif},
        {"credit negatif", [](LigneEcriture &l) { l.CreditCts = -1; }, kMessageNegatif},
        {"deux zeros",
            [](LigneEcriture &l) {
                l.DebitCts = 0;
                l.CreditCts = 0;
            },
            kMessageSens},
        {"deux cotes",
            [](LigneEcriture &l) {
                l.DebitCts = 1;
                l.CreditCts = 1;
            },
            kMessageSens},
        {"porter credit zero", [](LigneEcriture &l) { l.PorterCredit(0); }, kMessageSens},
    };
    for (const Cas &c : cas) {
        LigneEcriture l = LigneValide();
        c.modifier(l);
        EXPECT_EQ(l.Valider(), c.attendu) << c.nom;
    }
}

TEST(LigneEcriture, PorterTakesMagnitudeAndClearsOtherSide)
{
    LigneEcriture l;
    l.CreditCts = 99;
    // Porter stores the magnitude and zeroes the other side: a debit of -1250 gives 1250 and
    // clears the stale credit of 99.
    l.PorterDebit(-1250);
    EXPECT_EQ(l.DebitCts, 1250);
    EXPECT_EQ(l.CreditCts, 0);
    EXPECT_TRUE(l.EstDebit());
    l.PorterCredit(730);
    EXPECT_EQ(l.DebitCts, 0);
    EXPECT_EQ(l.CreditCts, 730);
    EXPECT_EQ(l.MontantCts(), 730);
    EXPECT_FALSE(l.EstDebit());
    // 9007199254740992 (2^53) is stored unchanged.
    l.PorterDebit(9007199254740992LL);
    EXPECT_EQ(l.DebitCts, 9007199254740992LL);
    // The smallest qint64 has no positive counterpart, so its magnitude saturates to the largest
    // value.
    l.PorterDebit(std::numeric_limits<qint64>::min());
    EXPECT_EQ(l.DebitCts, std::numeric_limits<qint64>::max());
}

TEST(LotTraitement, ValiderAndDerivedValues)
{
    struct Cas
    {
        const char *nom;
        void (*modifier)(LotTraitement &);
        QString attendu;
    };
    const QString kFormat = u"Le format source doit être OFX, QIF ou CSV."_s;
    // FormatSource must be exactly OFX, QIF or CSV, with case ignored: qif passes, while OFX2 and
    // a leading blank fail. DossierId is checked before the reference, and a negative journal id
    // fails like zero.
    const Cas cas[] = {
        {"valide", [](LotTraitement &) {}, QString()},
        {"qif minuscule", [](LotTraitement &l) { l.FormatSource = u"qif"_s; }, QString()},
        {"csv", [](LotTraitement &l) { l.FormatSource = u"CSV"_s; }, QString()},
        {"dossier avant reference",
            [](LotTraitement &l) {
                l.DossierId = 0;
                l.Reference.clear();
            },
            u"Le lot doit être rattaché à un dossier."_s},
        {"journal", [](LotTraitement &l) { l.JournalBanqueId = -3; },
            u"Le lot doit être rattaché à un journal de banque."_s},
        {"reference blanche", [](LotTraitement &l) { l.Reference = u"  "_s; },
            u"La référence du lot est obligatoire."_s},
        {"format vide", [](LotTraitement &l) { l.FormatSource.clear(); }, kFormat},
        {"format suivi d'un chiffre", [](LotTraitement &l) { l.FormatSource = u"OFX2"_s; }, kFormat},
        {"format precede d'un blanc", [](LotTraitement &l) { l.FormatSource = u" OFX"_s; }, kFormat},
    };
    for (const Cas &c : cas) {
        LotTraitement lot = LotValide();
        c.modifier(lot);
        EXPECT_EQ(lot.Valider(), c.attendu) << c.nom;
    }

    // EcartCts is debit minus credit: 100 - 125 = -25, so the lot is not balanced. NbNonVentilees
    // is 10 - 7 = 3. A lot stays new until its Id is set.
    LotTraitement lot;
    EXPECT_TRUE(lot.EstNouveau());
    lot.TotalDebitCts = 100;
    lot.TotalCreditCts = 125;
    EXPECT_EQ(lot.EcartCts(), -25);
    EXPECT_FALSE(lot.EstEquilibre());
    lot.NbOperations = 10;
    lot.NbVentilees = 7;
    EXPECT_EQ(lot.NbNonVentilees(), 3);
    lot.Id = 4;
    EXPECT_FALSE(lot.EstNouveau());
}

TEST(Dossier, Valider)
{
    // A blank company name fails first; then a suspense account is required.
    Dossier d;
    EXPECT_TRUE(d.Actif);
    EXPECT_TRUE(d.EstNouveau());
    d.RaisonSociale = u"   "_s;
    EXPECT_EQ(d.Valider(), u"La raison sociale est obligatoire."_s);
    d.RaisonSociale = u"SARL Martin"_s;
    EXPECT_EQ(d.Valider(),
        u"Le compte d'attente est obligatoire : c'est lui qui recueille les opérations qu'aucune règle de ventilation ne reconnaît."_s);
    d.CompteAttente = u"471000"_s;
    EXPECT_EQ(d.Valider(), QString());
}

TEST(JournalBanque, ValiderAndDeletion)
{
    // Checks run in this order: dossier id, name, code, bank account. A journal with no lots can
    // be deleted, and one with 3 cannot.
    JournalBanque j;
    EXPECT_TRUE(j.Actif);
    EXPECT_TRUE(j.PeutEtreSupprime());
    j.NomJournal = u"Banque"_s;
    j.CodeJournal = u"BQ"_s;
    j.CompteBanque = u"512"_s;
    EXPECT_EQ(j.Valider(), u"Le journal doit être rattaché à un dossier."_s);
    j.DossierId = 1;
    j.NomJournal = u" "_s;
    EXPECT_EQ(j.Valider(), u"Le nom du journal est obligatoire."_s);
    j.NomJournal = u"Banque"_s;
    j.CodeJournal.clear();
    j.CompteBanque.clear();
    EXPECT_EQ(j.Valider(), u"Le code journal est obligatoire : il identifie le journal dans Coala."_s);
    j.CodeJournal = u"BQ"_s;
    EXPECT_EQ(j.Valider(),
        u"Le compte comptable de banque est obligatoire : c'est la contrepartie de toutes les écritures produites pour ce journal."_s);
    j.CompteBanque = u"512"_s;
    EXPECT_EQ(j.Valider(), QString());
    j.NbLots = 3;
    EXPECT_FALSE(j.PeutEtreSupprime());
}

TEST(RegleVentilation, ValiderAndNormalisation)
{
    // A default rule is global; the keyword is checked before the account, and normalisation
    // lower-cases and folds accents.
    RegleVentilation r;
    EXPECT_TRUE(r.EstGlobale());
    EXPECT_EQ(r.Valider(), u"Le mot-clé déclencheur est obligatoire."_s);
    r.Declencheur = u"Prélèvement EDF"_s;
    EXPECT_EQ(r.Valider(),
        u"Le compte d'affectation est obligatoire : c'est lui qui reçoit les opérations reconnues par ce mot-clé."_s);
    r.CompteAffectation = u"606100"_s;
    EXPECT_EQ(r.Valider(), QString());
    r.AppliquerNormalisation();
    EXPECT_EQ(r.DeclencheurNormalise, u"prelevement edf"_s);
}

TEST(Parametre, DefaultsAndValider)
{
    // The defaults come first. A negative retention is refused, and 0 means the entries are kept
    // without limit.
    Parametre p;
    EXPECT_EQ(p.Id, 1);
    EXPECT_EQ(p.LibelleCentralisation, u"Centralisation Banque"_s);
    EXPECT_TRUE(p.IgnorerAccents);
    EXPECT_TRUE(p.IgnorerMontantsNuls);
    EXPECT_FALSE(p.ModeReseau);
    EXPECT_EQ(p.RetentionEcrituresMois, 12);
    EXPECT_FALSE(p.ConservationIllimitee());
    EXPECT_EQ(p.Valider(), u"La raison sociale du cabinet est obligatoire."_s);
    p.RaisonSociale = u"Cabinet"_s;
    EXPECT_EQ(p.Valider(), QString());
    p.RetentionEcrituresMois = -1;
    EXPECT_EQ(p.Valider(),
        u"Le délai de conservation ne peut pas être négatif. Indiquez 0 pour conserver les écritures sans limite de durée."_s);
    p.RetentionEcrituresMois = 0;
    EXPECT_EQ(p.Valider(), QString());
    EXPECT_TRUE(p.ConservationIllimitee());

    // MotDePasseDefini needs both a hash and a salt that are not blank; a hash alone, or both
    // blank, are not enough.
    p.MotDePasseHash = u"ab"_s;
    EXPECT_FALSE(p.MotDePasseDefini());
    p.MotDePasseSel = u"  "_s;
    p.MotDePasseHash = u"  "_s;
    EXPECT_FALSE(p.MotDePasseDefini());
    p.MotDePasseHash = u"ab"_s;
    p.MotDePasseSel = u"cd"_s;
    EXPECT_TRUE(p.MotDePasseDefini());
}
