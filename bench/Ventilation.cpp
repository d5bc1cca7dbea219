// Speed of the keyword-rule engine and of the entry-line production on a large statement: 100,000 operations
// with French bank labels (about one in ten with an accent or another non-ASCII sign), against 10 to 5,000
// keyword rules, then turned into entry lines in both modes. Everything is generated from fixed seeds, so runs
// are comparable. "par_operation" is the time per operation.

#include "production/CentralisationService.h"
#include "production/VentilationService.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kNbOperations = 100000;

const QStringList kCreanciers = {
    u"EDF CLIENTS PARTICULIERS"_s,
    u"ENGIE"_s,
    u"ORANGE SA"_s,
    u"FREE MOBILE"_s,
    u"SFR"_s,
    u"BOUYGUES TELECOM"_s,
    u"URSSAF ILE DE FRANCE"_s,
    u"DGFIP IMPOT"_s,
    u"AXA FRANCE IARD"_s,
    u"MAIF"_s,
    u"MACIF"_s,
    u"ALLIANZ"_s,
    u"VEOLIA EAU"_s,
    u"SUEZ EAU FRANCE"_s,
    u"CANAL PLUS"_s,
    u"OVH SAS"_s,
    u"MALAKOFF HUMANIS"_s,
    u"AG2R LA MONDIALE"_s,
    u"PRO BTP"_s,
    u"HARMONIE MUTUELLE"_s,
    u"DIAC LOCATION"_s,
    u"COFIDIS"_s,
    u"CREDIT AGRICOLE"_s,
    u"TRESOR PUBLIC"_s,
    u"CAF"_s,
    u"POLE EMPLOI"_s,
    u"KLESIA"_s,
    u"GRDF"_s,
};
const QStringList kCommercants = {
    u"CARREFOUR MARKET"_s,
    u"E.LECLERC"_s,
    u"AUCHAN"_s,
    u"INTERMARCHE"_s,
    u"SUPER U"_s,
    u"LIDL"_s,
    u"MONOPRIX"_s,
    u"SNCF INTERNET"_s,
    u"TOTALENERGIES"_s,
    u"ESSO"_s,
    u"AMAZON EU SARL"_s,
    u"FNAC"_s,
    u"DARTY"_s,
    u"LEROY MERLIN"_s,
    u"CASTORAMA"_s,
    u"BRICO DEPOT"_s,
    u"IKEA"_s,
    u"DECATHLON"_s,
    u"BOULANGER"_s,
    u"METRO CASH"_s,
    u"PROMOCASH"_s,
    u"CAFÉ DE LA GARE"_s,
    u"CRÊPERIE DU PORT"_s,
    u"LA POSTE"_s,
    u"AUTOROUTE APRR"_s,
    u"VINCI AUTOROUTES"_s,
    u"UBER"_s,
    u"AIR FRANCE"_s,
    u"IBIS"_s,
    u"MCDONALDS"_s,
    u"PICARD"_s,
    u"BUREAU VALLEE"_s,
    u"RAJA"_s,
    u"MANUTAN"_s,
};
const QStringList kNoms = {
    u"MARTIN"_s,
    u"BERNARD"_s,
    u"THOMAS"_s,
    u"PETIT"_s,
    u"ROBERT"_s,
    u"RICHARD"_s,
    u"DURAND"_s,
    u"DUBOIS"_s,
    u"MOREAU"_s,
    u"LAURENT"_s,
    u"SIMON"_s,
    u"MICHEL"_s,
    u"LEFEBVRE"_s,
    u"LEROY"_s,
    u"ROUX"_s,
    u"DAVID"_s,
    u"BERTRAND"_s,
    u"MOREL"_s,
    u"FOURNIER"_s,
    u"GIRARD"_s,
    u"BONNET"_s,
    u"DUPONT"_s,
    u"LAMBERT"_s,
    u"FONTAINE"_s,
    u"ROUSSEAU"_s,
    u"VINCENT"_s,
    u"MULLER"_s,
    u"LEFEVRE"_s,
    u"FAURE"_s,
    u"ANDRE"_s,
    u"MERCIER"_s,
    u"BLANC"_s,
    u"GUERIN"_s,
    u"BOYER"_s,
    u"GARNIER"_s,
    u"CHEVALIER"_s,
    u"FRANCOIS"_s,
    u"LEGRAND"_s,
    u"GAUTHIER"_s,
    u"GARCIA"_s,
    u"PERRIN"_s,
    u"ROBIN"_s,
    u"CLEMENT"_s,
    u"MORIN"_s,
    u"NICOLAS"_s,
    u"HENRY"_s,
    u"ROUSSEL"_s,
    u"MATHIEU"_s,
    u"GAUTIER"_s,
    u"MASSON"_s,
    u"MARCHAND"_s,
    u"DUVAL"_s,
    u"DENIS"_s,
    u"DUMONT"_s,
    u"MARIE"_s,
    u"LEMAIRE"_s,
    u"NOEL"_s,
    u"MEYER"_s,
    u"DUFOUR"_s,
    u"MEUNIER"_s,
    u"BRUN"_s,
    u"BLANCHARD"_s,
    u"GIRAUD"_s,
    u"JOLY"_s,
    u"RIVIERE"_s,
    u"LUCAS"_s,
    u"BRUNET"_s,
    u"GAILLARD"_s,
    u"BARBIER"_s,
    u"ARNAUD"_s,
    u"MARTINEZ"_s,
    u"GERARD"_s,
    u"ROCHE"_s,
    u"RENARD"_s,
    u"SCHMITT"_s,
    u"ROY"_s,
    u"LEROUX"_s,
    u"COLIN"_s,
    u"VIDAL"_s,
    u"CARON"_s,
};
const QStringList kPrenoms = {
    u"JEAN"_s,
    u"MARIE"_s,
    u"PIERRE"_s,
    u"NATHALIE"_s,
    u"MICHEL"_s,
    u"ISABELLE"_s,
    u"PHILIPPE"_s,
    u"SYLVIE"_s,
    u"ALAIN"_s,
    u"CATHERINE"_s,
    u"NICOLAS"_s,
    u"FRANCOISE"_s,
    u"CHRISTOPHE"_s,
    u"SANDRINE"_s,
    u"PATRICK"_s,
    u"VALERIE"_s,
    u"STEPHANE"_s,
    u"CHRISTINE"_s,
    u"LAURENT"_s,
    u"CELINE"_s,
    u"FREDERIC"_s,
    u"SOPHIE"_s,
    u"DAVID"_s,
    u"CAROLINE"_s,
    u"JULIEN"_s,
    u"EMILIE"_s,
    u"OLIVIER"_s,
    u"AURELIE"_s,
    u"THOMAS"_s,
    u"CAMILLE"_s,
    u"ERIC"_s,
    u"JULIE"_s,
    u"SEBASTIEN"_s,
    u"LAURA"_s,
    u"VINCENT"_s,
    u"CHLOE"_s,
    u"ANTOINE"_s,
    u"MANON"_s,
    u"GUILLAUME"_s,
    u"PAULINE"_s,
    u"MAXIME"_s,
    u"LEA"_s,
    u"ROMAIN"_s,
    u"SARAH"_s,
    u"ALEXANDRE"_s,
    u"INES"_s,
    u"HUGO"_s,
    u"EMMA"_s,
    u"LOUIS"_s,
    u"LUCIE"_s,
};
const QStringList kEnseignes = {
    u"SARL"_s,
    u"SAS"_s,
    u"ETS"_s,
    u"BOULANGERIE"_s,
    u"GARAGE"_s,
    u"PHARMACIE"_s,
    u"CABINET"_s,
    u"HOTEL"_s,
    u"RESTAURANT"_s,
    u"TRANSPORTS"_s,
    u"PLOMBERIE"_s,
    u"ELECTRICITE"_s,
    u"MENUISERIE"_s,
    u"IMPRIMERIE"_s,
    u"BOUCHERIE"_s,
    u"FLEURS"_s,
    u"TAXI"_s,
    u"AMBULANCES"_s,
    u"NETTOYAGE"_s,
    u"PEINTURE"_s,
};
const QStringList kVilles = {
    u"PARIS"_s,
    u"LYON"_s,
    u"MARSEILLE"_s,
    u"TOULOUSE"_s,
    u"NANTES"_s,
    u"BORDEAUX"_s,
    u"LILLE"_s,
    u"RENNES"_s,
    u"REIMS"_s,
    u"DIJON"_s,
    u"ANGERS"_s,
    u"NIMES"_s,
    u"BREST"_s,
    u"TOURS"_s,
    u"AMIENS"_s,
    u"LIMOGES"_s,
    u"ANNECY"_s,
    u"PERPIGNAN"_s,
    u"METZ"_s,
    u"BESANCON"_s,
    u"ORLEANS"_s,
    u"ROUEN"_s,
    u"CAEN"_s,
    u"NANCY"_s,
};
const QStringList kMotifs = {
    u"FACTURE"_s,
    u"LOYER"_s,
    u"SALAIRE"_s,
    u"ACOMPTE"_s,
    u"REMBOURSEMENT"_s,
    u"HONORAIRES"_s,
    u"AVOIR"_s,
    u"PRESTATION"_s,
    u"COMMANDE"_s,
    u"SOLDE"_s,
    u"RÉGULARISATION"_s,
    u"FACTURE N°"_s,
};

// Every supplier and customer of the generated client files: the creditors and shops above, then trades with a
// family name, then people. The keyword rules are taken from the same pool, as a firm's rules would be.
QStringList Tiers()
{
    QStringList tiers = kCreanciers + kCommercants;
    for (const QString &nom : kNoms)
        for (const QString &enseigne : kEnseignes)
            tiers.append(enseigne + u' ' + nom);
    for (const QString &nom : kNoms)
        for (const QString &prenom : kPrenoms)
            tiers.append(nom + u' ' + prenom);
    return tiers;
}

class Generateur
{
public:
    explicit Generateur(unsigned graine)
        : mAlea(graine)
    {
    }
    int Entier(int min, int max) { return std::uniform_int_distribution<int>(min, max)(mAlea); }
    const QString &Parmi(const QStringList &liste) { return liste.at(Entier(0, int(liste.size()) - 1)); }
    QString Chiffres(int n)
    {
        QString texte;
        for (int i = 0; i < n; ++i)
            texte += QChar(u'0' + Entier(0, 9));
        return texte;
    }
    std::mt19937 &Alea() { return mAlea; }

private:
    std::mt19937 mAlea;
};

QString Jour(int jour, int mois)
{
    return QStringLiteral("%1/%2").arg(jour, 2, 10, QChar(u'0')).arg(mois, 2, 10, QChar(u'0'));
}

// A year of statement lines, mostly in date order, with the kinds of labels French banks print.
const QList<OperationBancaire> &Operations()
{
    static const QList<OperationBancaire> operations = [] {
        Generateur gen(1789u);
        const QStringList tiers = Tiers();
        QList<OperationBancaire> liste;
        liste.reserve(kNbOperations);
        for (int i = 0; i < kNbOperations; ++i) {
            OperationBancaire op;
            const int mois = 1 + i * 12 / kNbOperations;
            const int jour
                = std::clamp(1 + (i * 12 % kNbOperations) * 28 / kNbOperations + gen.Entier(-1, 1), 1, 28);
            op.DateOperation
                = QStringLiteral("2024-%1-%2").arg(mois, 2, 10, QChar(u'0')).arg(jour, 2, 10, QChar(u'0'));
            op.LigneSource = i + 1;
            op.MontantCts = gen.Entier(100, 250000);
            op.EstDebit = true;
            switch (gen.Entier(0, 11)) {
            case 0:
            case 1:
                op.Libelle = u"PRLV SEPA "_s + gen.Parmi(kCreanciers) + u" ECH/"_s + gen.Chiffres(6)
                    + u" ID EMETTEUR/FR"_s + gen.Chiffres(2) + u"ZZZ"_s + gen.Chiffres(6);
                break;
            case 2:
            case 3:
            case 4:
                op.Libelle = u"CB "_s + gen.Parmi(kCommercants) + u' ' + Jour(jour, mois) + u' '
                    + gen.Parmi(kVilles);
                break;
            case 5:
                op.Libelle
                    = u"CB "_s + gen.Parmi(tiers) + u' ' + Jour(jour, mois) + u' ' + gen.Parmi(kVilles);
                break;
            case 6:
            case 7:
                op.EstDebit = false;
                op.Libelle = u"VIR SEPA RECU /DE "_s + gen.Parmi(tiers) + u" /MOTIF "_s + gen.Parmi(kMotifs)
                    + u' ' + gen.Chiffres(4) + u" /REF "_s + gen.Chiffres(10);
                break;
            case 8:
                op.Libelle = u"VIR INST EMIS /A "_s + gen.Parmi(tiers) + u' ' + gen.Parmi(kMotifs);
                break;
            case 9:
                op.NumeroCheque = gen.Chiffres(7);
                op.Libelle = u"CHEQUE "_s + op.NumeroCheque;
                break;
            case 10:
                op.Libelle = u"RETRAIT DAB "_s + Jour(jour, mois) + u' ' + gen.Parmi(kVilles);
                break;
            default: {
                static const QStringList kFrais = {u"FRAIS TENUE DE COMPTE"_s,
                    u"COTISATION CARTE VISA BUSINESS"_s, u"COMMISSION D'INTERVENTION"_s,
                    u"INTERETS DEBITEURS"_s, u"ECHEANCE PRET 00012345"_s, u"REMISE CHEQUES "_s};
                op.Libelle = gen.Parmi(kFrais);
                if (op.Libelle.endsWith(u' ')) {
                    op.EstDebit = false;
                    op.Libelle += gen.Chiffres(7);
                }
            }
            }
            liste.append(op);
        }
        return liste;
    }();
    return operations;
}

// The first n rules of a fixed shuffle of every supplier, customer and bank-fee keyword, written the way users
// type them (mixed case, some accents), with accounts in the usual ranges.
QList<RegleVentilation> Regles(int n)
{
    static const QList<RegleVentilation> toutes = [] {
        Generateur gen(1515u);
        QStringList motsCles = Tiers();
        motsCles += QStringList {u"Frais tenue"_s, u"Cotisation carte"_s, u"Commission d'intervention"_s,
            u"Intérêts débiteurs"_s, u"Échéance prêt"_s, u"Remise chèques"_s, u"retrait dab"_s,
            u"Trésor public"_s, u"Électricité"_s, u"prlv sepa"_s};
        std::shuffle(motsCles.begin(), motsCles.end(), gen.Alea());
        QList<RegleVentilation> regles;
        for (const QString &motCle : motsCles) {
            RegleVentilation regle;
            regle.Id = regles.size() + 1;
            regle.Ordre = regle.Id;
            regle.DossierId = 1;
            regle.Declencheur = gen.Entier(0, 1) ? motCle.toLower() : motCle;
            regle.CompteAffectation
                = QString::number(gen.Parmi({u"401"_s, u"411"_s, u"606"_s, u"613"_s, u"625"_s, u"626"_s,
                                                u"627"_s, u"641"_s, u"645"_s})
                                      .toInt()
                        * 1000
                    + gen.Entier(0, 999));
            regles.append(regle);
        }
        return regles;
    }();
    return toutes.first(std::min<qsizetype>(n, toutes.size()));
}

// Runs `travail` at each iteration over the statement's operations; reports the count it gives last under `nom`,
// and the time per operation.
template <typename Travail>
void MesurerParOperation(benchmark::State &state, const char *nom, Travail travail)
{
    qint64 nombre = 0;
    for (auto _ : state) {
        nombre = travail();
        benchmark::DoNotOptimize(nombre);
    }
    state.counters[nom] = double(nombre);
    state.counters["par_operation"] = benchmark::Counter(
        kNbOperations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Construction of the engine and ventilation of the statement, as a processing run does it.
void BM_Ventilation(benchmark::State &state)
{
    const QList<RegleVentilation> regles = Regles(int(state.range(0)));
    QList<OperationBancaire> operations = Operations();
    MesurerParOperation(state, "ventilees", [&] {
        VentilationService service(regles, u"471000"_s, true);
        service.Appliquer(operations);
        return service.NbVentilees();
    });
    state.counters["regles"] = double(regles.size());
}
BENCHMARK(BM_Ventilation)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Construction alone: keywords normalised, automaton and its transition table built.
void BM_ConstructionMoteur(benchmark::State &state)
{
    const QList<RegleVentilation> regles = Regles(int(state.range(0)));
    for (auto _ : state) {
        VentilationService service(regles, u"471000"_s, true);
        benchmark::DoNotOptimize(service.NbRegles());
    }
}
BENCHMARK(BM_ConstructionMoteur)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ReglesInactives(benchmark::State &state)
{
    const QList<RegleVentilation> regles = Regles(int(state.range(0)));
    const QList<OperationBancaire> &operations = Operations();
    VentilationService service(regles, u"471000"_s, true);
    MesurerParOperation(state, "inactives", [&] { return service.ReglesInactives(operations).size(); });
}
BENCHMARK(BM_ReglesInactives)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

// Entry lines of the ventilated statement; argument 1 centralised per month, 0 line by line.
void BM_Production(benchmark::State &state)
{
    QList<OperationBancaire> operations = Operations();
    VentilationService(Regles(1000), u"471000"_s, true).Appliquer(operations);
    CentralisationService service(u"BQ1"_s, u"512000"_s, u"Centralisation Banque"_s, state.range(0) != 0);
    MesurerParOperation(state, "lignes", [&] { return service.Produire(operations).size(); });
}
BENCHMARK(BM_Production)->ArgName("centralise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The ventilated operations put in date order (equal dates in their order), shuffled (argument 1) or reversed
// (2).
QList<OperationBancaire> OperationsDansLOrdre(int ordre)
{
    QList<OperationBancaire> operations = Operations();
    VentilationService(Regles(1000), u"471000"_s, true).Appliquer(operations);
    std::stable_sort(
        operations.begin(), operations.end(), [](const OperationBancaire &a, const OperationBancaire &b) {
            return a.DateOperation < b.DateOperation;
        });
    if (ordre == 1)
        std::shuffle(operations.begin(), operations.end(), std::mt19937(2024u));
    else if (ordre == 2)
        std::reverse(operations.begin(), operations.end());
    // Every text copied afresh in the new order, so that the memory is laid out as a reader leaves it for a
    // statement written in that order.
    const auto copie = [](const QString &texte) { return QString(texte.constData(), texte.size()); };
    QList<OperationBancaire> lues;
    lues.reserve(operations.size());
    for (const OperationBancaire &operation : std::as_const(operations)) {
        OperationBancaire lue = operation;
        lue.CompteAffecte = copie(operation.CompteAffecte);
        lue.DateOperation = copie(operation.DateOperation);
        lue.Libelle = copie(operation.Libelle);
        lue.NumeroCheque = copie(operation.NumeroCheque);
        lue.Reference = copie(operation.Reference);
        lues.append(std::move(lue));
    }
    return lues;
}

// Centralised production of the same operations in another order than by date (argument 1 shuffled,
// 2 reversed). Each iteration also produces the operations in date order, untimed: "fois_ordre_date" is the
// median time of the order given over the median time of date order, both taken in turns in the same run, so
// that the ratio holds under another load or on another machine.
void BM_ProductionOrdre(benchmark::State &state)
{
    const QList<OperationBancaire> reference = OperationsDansLOrdre(0);
    const QList<OperationBancaire> operations = OperationsDansLOrdre(int(state.range(0)));
    CentralisationService service(u"BQ1"_s, u"512000"_s, u"Centralisation Banque"_s, true);
    // The lines are kept, as a run keeps them, until the time is taken.
    const auto duree = [&service](const QList<OperationBancaire> &liste) {
        const auto debut = std::chrono::steady_clock::now();
        const QList<LigneEcriture> lignes = service.Produire(liste);
        const auto fin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lignes.size());
        return std::chrono::duration<double>(fin - debut).count();
    };
    std::vector<double> tempsReference;
    std::vector<double> temps;
    for (auto _ : state) {
        tempsReference.push_back(duree(reference));
        temps.push_back(duree(operations));
        state.SetIterationTime(temps.back());
    }
    const auto mediane = [](std::vector<double> &valeurs) {
        std::nth_element(valeurs.begin(), valeurs.begin() + qsizetype(valeurs.size() / 2), valeurs.end());
        return valeurs[valeurs.size() / 2];
    };
    const double medianeReference = mediane(tempsReference);
    state.counters["reference_ms"] = medianeReference * 1e3;
    state.counters["fois_ordre_date"] = mediane(temps) / medianeReference;
}
BENCHMARK(BM_ProductionOrdre)
    ->ArgName("ordre")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
