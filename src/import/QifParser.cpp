#include "import/QifParser.h"

#include "import/LibelleEnCours.h"
#include "import/Montants.h"

#include <QDate>
#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

bool EstCompte(QStringView ligne)
{
    return ligne.compare(u"!ACCOUNT", Qt::CaseInsensitive) == 0;
}

// The record types of a bank's statement: a bank account, cash, a card, other assets and liabilities. The other
// "!Type:" lines head lists (categories, classes, memorized records, securities, prices) or investments.
bool EstTypeBancaire(QStringView type)
{
    for (const QStringView t : {u"Bank", u"Cash", u"CCard", u"Oth A", u"Oth L"}) {
        if (type.compare(t, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Index from which a line that is not the header means the file has none.
constexpr qsizetype kLignesAvantEnTete = 6;

// The lines a QIF file may begin with: the records' type, or the account their records belong to ("!Account"),
// or the option of a file of several accounts ("!Option:AutoSwitch").
bool EstEnTeteType(QStringView ligne)
{
    return ligne.startsWith(u"!TYPE:", Qt::CaseInsensitive);
}

bool EstEnTete(QStringView ligne)
{
    return EstEnTeteType(ligne) || EstCompte(ligne) || ligne.startsWith(u"!OPTION:", Qt::CaseInsensitive);
}

bool EstSeparateurDate(QChar c)
{
    return c == u'/' || c == u'.' || c == u'-' || c == u'\'';
}

// True when the day exists in the calendar, within the years a statement may hold.
bool Existe(qint64 annee, qint64 mois, qint64 jour)
{
    return annee >= 1900 && annee <= 2200 && mois >= 1 && mois <= 12 && jour >= 1 && jour <= 31
        && QDate(int(annee), int(mois), int(jour)).isValid();
}

// The dates of a file in one reading, in file order: whether they still go one way (earlier to later, or later to
// earlier), as a statement lists its operations.
class SuiteDates
{
public:
    void Ajouter(qint64 cle)
    {
        if (mDerniere >= 0 && cle != mDerniere) {
            const int sens = cle > mDerniere ? 1 : -1;
            if (mSens == 0)
                mSens = sens;
            else if (sens != mSens)
                mMonotone = false;
        }
        mDerniere = cle;
    }
    bool Monotone() const { return mMonotone; }

private:
    qint64 mDerniere = -1;
    int mSens = 0;
    bool mMonotone = true;
};

qint64 Cle(qint64 annee, qint64 mois, qint64 jour)
{
    return (annee * 100 + mois) * 100 + jour;
}

} // namespace

QString QifParser::NomFormat() const
{
    return u"QIF"_s;
}

bool QifParser::EnTeteValide(const ContenuReleve &contenu)
{
    Lignes lignes(contenu);
    QStringView ligne;
    while (lignes.Suivante(ligne)) {
        ligne = Rogner(ligne);
        if (ligne.isEmpty())
            continue;
        if (EstEnTete(ligne))
            return true;
        if (lignes.Numero() - 1 >= kLignesAvantEnTete)
            return false;
    }
    return false;
}

bool QifParser::EnregistrementsSansEnTete(const ContenuReleve &contenu)
{
    // The first record, up to its "^", within the first lines: every line a field of a known code, a date among
    // them and a readable amount. A text that merely starts with such letters ("Titulaire", "Date : ...") fails.
    constexpr qint64 kLignesExaminees = 40;
    Lignes lignes(contenu);
    QStringView ligne;
    bool date = false;
    bool montant = false;
    while (lignes.Suivante(ligne) && lignes.Numero() <= kLignesExaminees) {
        ligne = Rogner(ligne);
        if (ligne.isEmpty())
            continue;
        if (ligne.front() == u'^')
            return date && montant;
        const QStringView valeur = Rogner(ligne.sliced(1));
        switch (Majuscule(ligne.front())) {
        case u'D': {
            PartiesDate parties;
            if (!Decouper(valeur, parties))
                return false;
            for (const QChar c : valeur) {
                if (!c.isDigit() && !c.isSpace() && !EstSeparateurDate(c))
                    return false;
            }
            date = true;
            break;
        }
        case u'T':
        case u'U': {
            qint64 cts = 0;
            bool negatif = false;
            if (!Montants::LireMontant(SansCopie(valeur), cts, negatif))
                return false;
            montant = true;
            break;
        }
        case u'P':
        case u'M':
        case u'N':
        case u'C':
        case u'L':
        case u'S':
        case u'E':
        case u'A':
            break;
        default:
            return false;
        }
    }
    return false;
}

bool QifParser::Reconnaitre(const ContenuReleve &contenu)
{
    return EnTeteValide(contenu) || EnregistrementsSansEnTete(contenu);
}

QifParser::OrdreDates QifParser::DeciderOrdre(const ContenuReleve &contenu)
{
    OrdreDates decision;
    SuiteDates jourMois;
    SuiteDates moisJour;
    qint64 ligneAmbigue = 0;
    Lignes lignes(contenu);
    QStringView ligne;
    while (lignes.Suivante(ligne)) {
        ligne = Rogner(ligne);
        if (ligne.isEmpty() || Majuscule(ligne.front()) != u'D')
            continue;
        const QStringView valeur = Rogner(ligne.sliced(1));
        PartiesDate p;
        if (!Decouper(valeur, p) || p.anneeEnTete)
            continue;
        const bool lueJourMois = Existe(p.annee, p.seconde, p.premiere);
        const bool lueMoisJour = Existe(p.annee, p.premiere, p.seconde);
        if (lueJourMois != lueMoisJour) {
            // The first date that exists in one order only decides; a later one that proves the other order is
            // found by the reading itself.
            decision.ordre = lueJourMois ? Ordre::JourMois : Ordre::MoisJour;
            decision.preuve = valeur.toString();
            decision.lignePreuve = lignes.Numero();
            return decision;
        }
        if (!lueJourMois)
            continue;
        if (p.premiere != p.seconde && ligneAmbigue == 0)
            ligneAmbigue = lignes.Numero();
        jourMois.Ajouter(Cle(p.annee, p.seconde, p.premiere));
        moisJour.Ajouter(Cle(p.annee, p.premiere, p.seconde));
    }
    if (ligneAmbigue == 0)
        return decision;
    if (jourMois.Monotone() != moisJour.Monotone()) {
        decision.ordre = moisJour.Monotone() ? Ordre::MoisJour : Ordre::JourMois;
        return decision;
    }
    Signaler(ligneAmbigue,
        u"ordre du jour et du mois non établi par les dates du fichier : dates lues le jour en premier"_s);
    return decision;
}

void QifParser::AppliquerMontant(OperationBancaire &operation, QStringView valeur, qint64 ligne)
{
    qint64 montantCts = 0;
    bool negatif = false;
    if (!Montants::LireMontant(SansCopie(valeur), montantCts, negatif)) {
        Signaler(ligne, u"montant illisible : "_s % valeur);
        return;
    }
    operation.MontantCts = montantCts;
    operation.EstDebit = negatif;
}

bool QifParser::Decouper(QStringView valeur, PartiesDate &parties)
{
    // One pass: each part's number and count of digits, other characters skipped. A number saturates far above
    // any date part, so a long run of digits cannot overflow.
    constexpr qint64 kPlafond = 1'000'000'000'000;
    qint64 nombres[3] = {0, 0, 0};
    qsizetype nbChiffres[3] = {0, 0, 0};
    int partie = 0;
    for (const QChar c : Rogner(valeur)) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            ++nbChiffres[partie];
            if (nombres[partie] < kPlafond)
                nombres[partie] = std::min(nombres[partie] * 10 + (u - u'0'), kPlafond);
        } else if (EstSeparateurDate(c)) {
            if (++partie == 3)
                return false;
        }
    }
    if (partie != 2 || nbChiffres[0] == 0 || nbChiffres[1] == 0 || nbChiffres[2] == 0)
        return false;
    // A first part of four digits is a year: 2022-09-23.
    parties.anneeEnTete = nbChiffres[0] == 4;
    if (parties.anneeEnTete) {
        parties.annee = nombres[0];
        parties.premiere = nombres[1];
        parties.seconde = nombres[2];
        return true;
    }
    parties.premiere = nombres[0];
    parties.seconde = nombres[1];
    parties.annee = nombres[2];
    if (nbChiffres[2] < 3)
        parties.annee += parties.annee >= 70 ? 1900 : 2000;
    return true;
}

QString QifParser::ConvertirDate(QStringView valeur, qint64 ligne)
{
    PartiesDate p;
    if (!Decouper(valeur, p)) {
        Signaler(ligne, u"date au format inattendu : "_s % valeur);
        return {};
    }
    if (p.anneeEnTete)
        return ControlerDate(p.annee, p.premiere, p.seconde, valeur, ligne);
    qint64 jour = p.premiere;
    qint64 mois = p.seconde;
    if (mOrdre.ordre == Ordre::MoisJour)
        std::swap(jour, mois);
    // Only a part above 12 read as the month can contradict the order: two parts up to 12 make a date either way.
    if (mois > 12 && !mOrdre.preuve.isEmpty() && Existe(p.annee, jour, mois)) {
        const bool jourEnPremier = mOrdre.ordre == Ordre::JourMois;
        mContradiction = u"Les dates de ce fichier ne suivent pas un même ordre : « "_s % mOrdre.preuve
            % u" » (ligne "_s % QString::number(mOrdre.lignePreuve) % u") place "_s
            % (jourEnPremier ? u"le jour"_s : u"le mois"_s) % u" en premier, « "_s % valeur % u" » (ligne "_s
            % QString::number(ligne) % u") "_s % (jourEnPremier ? u"le mois"_s : u"le jour"_s)
            % u".\nVérifiez le format de date choisi à l'export du relevé."_s;
        return {};
    }
    return ControlerDate(p.annee, mois, jour, valeur, ligne);
}

QList<OperationBancaire> QifParser::Analyser(const QString &fichier)
{
    return LireReleve(fichier, &QifParser::Reconnaitre,
        u"Ce fichier ne commence pas par un en-tête QIF (!Type:...).\n"
        u"Vérifiez qu'il s'agit bien d'un relevé au format QIF."_s,
        &QifParser::LireEnregistrements, u"Aucune opération n'a été trouvée dans ce fichier."_s);
}

void QifParser::LireEnregistrements(const ContenuReleve &contenu, QList<OperationBancaire> &resultat)
{
    mContradiction.clear();
    if (!EnTeteValide(contenu))
        Signaler(
            1, u"en-tête QIF (!Type:...) absent : les lignes sont lues comme des opérations bancaires"_s);
    mOrdre = DeciderOrdre(contenu);
    std::optional<OperationBancaire> courante;
    LibelleEnCours libelle;
    qint64 premiereLigne = 0;
    // The account of the record being read (an index in mComptes), and whether it is another than the one
    // chosen: such a record is neither read nor said.
    qsizetype compte = -1;
    bool horsCompte = false;
    // Between an "!Account" line and its "^": the account's name and kind.
    std::optional<CompteQif> blocCompte;
    // After a "!Type:" line of records that are no bank operations: passed over up to the next "!" line.
    bool horsBanque = false;
    Lignes lignes(contenu);
    const auto terminerEnregistrement = [&] {
        courante->Libelle = libelle.Prendre();
        if (!horsCompte) {
            const qsizetype avant = resultat.size();
            ValiderOperation(std::move(*courante), premiereLigne, resultat);
            if (resultat.size() > avant)
                mComptes.Noter(compte, resultat.back().DateOperation);
        }
        courante.reset();
    };
    const auto terminerCompte = [&] {
        mComptes.Commencer(blocCompte->carte);
        mComptes.Nommer(blocCompte->nom);
        blocCompte.reset();
    };
    QStringView ligne;
    while (lignes.Suivante(ligne)) {
        Avancer(lignes);
        ligne = Rogner(ligne);
        if (ligne.isEmpty())
            continue;
        if (ligne.front() == u'!') {
            if (blocCompte)
                terminerCompte();
            horsBanque = false;
            if (EstEnTeteType(ligne)) {
                const QStringView type = Rogner(ligne.sliced(6));
                horsBanque = !EstTypeBancaire(type);
                // A record still open ends before records of another kind; a "!Type:" line of bank records
                // inside a record neither ends nor splits it.
                if (horsBanque && courante)
                    terminerEnregistrement();
                if (type.compare(u"Invst", Qt::CaseInsensitive) == 0)
                    Signaler(lignes.Numero(),
                        u"opérations de placement (!Type:Invst) non lues : ce ne sont pas des opérations "
                        u"bancaires"_s);
            } else if (EstCompte(ligne)) {
                // The records that follow are another account's.
                if (courante)
                    terminerEnregistrement();
                blocCompte.emplace();
            } else if (ligne.startsWith(u"!CLEAR:AUTOSWITCH", Qt::CaseInsensitive)) {
                // The end of the list of the file's accounts, which names them without their records.
                mComptes.Commencer(false);
            }
            continue;
        }
        if (horsBanque)
            continue;
        if (blocCompte) {
            LireChampCompte(*blocCompte, ligne);
            if (ligne.front() == u'^')
                terminerCompte();
            continue;
        }
        if (ligne.front() == u'^') {
            if (courante)
                terminerEnregistrement();
            continue;
        }
        if (!courante) {
            courante.emplace();
            premiereLigne = lignes.Numero();
            compte = mComptes.Courant();
            horsCompte = mComptes.HorsChoix(compte);
        }
        if (horsCompte)
            continue;
        if (AppliquerChamp(*courante, libelle, ligne, lignes.Numero()))
            courante->LigneSource = premiereLigne;
        if (!mContradiction.isEmpty()) {
            // Dates that contradict each other say that some of them are misread, whichever order is taken.
            resultat.clear();
            mDerniereErreur = mContradiction;
            return;
        }
    }
    if (courante)
        terminerEnregistrement();
    SeparerComptes(resultat);
}

void QifParser::LireChampCompte(CompteQif &compte, QStringView ligne)
{
    const QStringView valeur = Rogner(ligne.sliced(1));
    switch (Majuscule(ligne.front())) {
    case u'N':
        compte.nom = valeur.toString();
        break;
    case u'T':
        compte.carte = valeur.compare(u"CCard", Qt::CaseInsensitive) == 0;
        break;
    default:
        break;
    }
}

bool QifParser::AppliquerChamp(
    OperationBancaire &operation, LibelleEnCours &libelle, QStringView ligne, qint64 n)
{
    const QStringView valeur = Rogner(ligne.sliced(1));
    switch (Majuscule(ligne.front())) {
    case u'D': {
        const QString date = ConvertirDate(valeur, n);
        if (!date.isEmpty())
            operation.DateOperation = date;
        return true;
    }
    case u'T':
    case u'U':
        AppliquerMontant(operation, valeur, n);
        return true;
    case u'P':
        libelle.Remplacer(Assainir(valeur, mValeurAssainie, n));
        return true;
    case u'M':
        AjouterMemo(libelle, Assainir(valeur, mValeurAssainie, n), n);
        return true;
    case u'N':
        operation.NumeroCheque = valeur.toString();
        return true;
    case u'C':
    case u'L':
    case u'S':
    case u'E':
    case u'A':
        return false;
    default:
        return true;
    }
}
