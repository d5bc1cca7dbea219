#include "import/OfxParser.h"

#include "import/LibelleEnCours.h"
#include "import/Montants.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kDebut = u"<STMTTRN>";
constexpr QStringView kFin = u"</STMTTRN>";
constexpr QStringView kType = u"<TRNTYPE>";
constexpr QStringView kDate = u"<DTPOSTED>";
constexpr QStringView kMontant = u"<TRNAMT>";
constexpr QStringView kNom = u"<NAME>";
constexpr QStringView kMemo = u"<MEMO>";
constexpr QStringView kIdentifiant = u"<FITID>";
constexpr QStringView kCheque = u"<CHECKNUM>";
constexpr QStringView kReference = u"<REFNUM>";

} // namespace

QString OfxParser::NomFormat() const
{
    return u"OFX"_s;
}

bool OfxParser::EstTypeDebit(QStringView type)
{
    static constexpr QStringView kTypesDebit[]
        = {u"DEBIT", u"CHECK", u"PAYMENT", u"FEE", u"SRVCHG", u"DIRECTDEBIT"};
    for (const QStringView t : kTypesDebit) {
        if (type.size() == t.size() && EstBalise(type, t))
            return true;
    }
    return false;
}

QString OfxParser::EnMajuscules(QStringView texte)
{
    QString resultat(texte.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texte.size(); ++i)
        resultat[i] = QChar(Majuscule(texte[i]));
    return resultat;
}

bool OfxParser::EstBalise(QStringView ligne, QStringView balise)
{
    // The line's start upper-cased, compared with the tag (written in capitals). Done by hand because it runs
    // for every line: ASCII letters are raised directly, any other character by its simple upper case.
    if (ligne.size() < balise.size())
        return false;
    for (qsizetype i = 0; i < balise.size(); ++i) {
        if (Majuscule(ligne[i]) != balise[i].unicode())
            return false;
    }
    return true;
}

QStringView OfxParser::Valeur(QStringView ligne, QStringView balise)
{
    QStringView reste = ligne.sliced(balise.size());
    const qsizetype chevron = reste.indexOf(u'<');
    if (chevron >= 0)
        reste = reste.first(chevron);
    return Rogner(reste);
}

bool OfxParser::ContientTransactions(const ContenuReleve &contenu)
{
    Lignes lignes(contenu);
    QStringView ligne;
    while (lignes.Suivante(ligne)) {
        if (EstBalise(Rogner(ligne), kDebut))
            return true;
    }
    return false;
}

QString OfxParser::ConvertirDate(QStringView valeur, qint64 ligne)
{
    // Only the first eight digits count: the time of day, fractions of a second and time zone that may follow
    // are ignored, so nothing longer is ever turned into a number.
    int chiffres[8];
    int nbChiffres = 0;
    for (qsizetype i = 0; i < valeur.size() && nbChiffres < 8; ++i) {
        const QChar c = valeur[i];
        if (c >= u'0' && c <= u'9')
            chiffres[nbChiffres++] = c.unicode() - u'0';
    }
    if (nbChiffres < 8) {
        Signaler(ligne, u"date au format inattendu : "_s % valeur);
        return {};
    }
    const qint64 annee = chiffres[0] * 1000 + chiffres[1] * 100 + chiffres[2] * 10 + chiffres[3];
    const qint64 mois = chiffres[4] * 10 + chiffres[5];
    const qint64 jour = chiffres[6] * 10 + chiffres[7];
    return ControlerDate(annee, mois, jour, valeur, ligne);
}

void OfxParser::Finaliser(
    OperationBancaire &operation, QStringView type, QStringView texteMontant, qint64 ligne)
{
    if (texteMontant.isEmpty()) {
        Signaler(ligne, u"transaction sans montant"_s);
        return;
    }
    qint64 montantCts = 0;
    bool negatif = false;
    if (!Montants::LireMontant(SansCopie(texteMontant), montantCts, negatif)) {
        Signaler(ligne, u"montant illisible : "_s % texteMontant);
        return;
    }
    operation.MontantCts = montantCts;
    if (negatif) {
        operation.EstDebit = true;
    } else if (EstTypeDebit(type)) {
        operation.EstDebit = true;
        Signaler(ligne, u"type "_s % EnMajuscules(type) % u" sur un montant positif : sens déduit du type"_s);
    } else {
        operation.EstDebit = false;
    }
    // The length counts characters: one outside the basic plane takes two UTF-16 units but is one character.
    // Counted only when the label may be the longest so far, which leaves most transactions one comparison.
    const QString &libelle = operation.Libelle;
    if (libelle.size() > mLibelleMaximal) {
        qint64 longueur = libelle.size();
        for (qsizetype i = 0; i + 1 < libelle.size(); ++i) {
            if (libelle[i].isHighSurrogate() && libelle[i + 1].isLowSurrogate()) {
                --longueur;
                ++i;
            }
        }
        mLibelleMaximal = std::max(mLibelleMaximal, longueur);
    }
}

QList<OperationBancaire> OfxParser::Analyser(const QString &fichier)
{
    QList<OperationBancaire> resultat;
    const std::optional<ContenuReleve> contenu = Ouvrir(fichier);
    if (!contenu)
        return resultat;
    bool transactions = false;
    if (!Parcourir([&] { transactions = ContientTransactions(*contenu); }))
        return resultat;
    if (!transactions) {
        mDerniereErreur = u"Ce fichier ne contient aucune transaction OFX.\n"
                          u"Vérifiez qu'il s'agit bien d'un relevé au format OFX."_s;
        return resultat;
    }

    if (!Parcourir([&] { LireTransactions(*contenu, resultat); }))
        return {};
    Clore(resultat, u"Aucune opération exploitable n'a été trouvée dans ce fichier."_s);
    return resultat;
}

// The tags read inside a block, in the order in which a line is compared with them: the first that the line
// carries decides, and a tag whose value is empty has no effect.
const OfxParser::Balise OfxParser::kBalises[] = {
    {kType, &OfxParser::LireType},
    {kDate, &OfxParser::LireDate},
    {kMontant, &OfxParser::LireMontant},
    {kNom, &OfxParser::LireNom},
    {kMemo, &OfxParser::LireMemo},
    {kIdentifiant, &OfxParser::LireIdentifiant},
    {kCheque, &OfxParser::LireCheque},
    {kReference, &OfxParser::LireReference},
};

void OfxParser::LireTransactions(const ContenuReleve &contenu, QList<OperationBancaire> &resultat)
{
    Bloc bloc;
    Lignes lignes(contenu);
    QStringView ligneBrute;
    while (lignes.Suivante(ligneBrute)) {
        Avancer(lignes);
        const QStringView ligne = Rogner(ligneBrute);
        // Every tag starts with "<" and has a name: any other line (blank, header, text) carries nothing this
        // reader reads.
        if (ligne.size() < 2 || ligne.front() != u'<')
            continue;
        // The character after "<" rules out most tags before they are compared whole.
        const char16_t initiale = Majuscule(ligne[1]);
        if (initiale == u'S' && EstBalise(ligne, kDebut)) {
            OuvrirBloc(bloc, lignes.Numero());
        } else if (initiale == u'/' && EstBalise(ligne, kFin)) {
            if (bloc.operation)
                TerminerBloc(bloc, resultat);
        } else if (bloc.operation) {
            AppliquerBalise(bloc, ligne, initiale, lignes.Numero());
        }
    }
    if (bloc.operation)
        TerminerBloc(bloc, resultat);
}

void OfxParser::OuvrirBloc(Bloc &bloc, qint64 ligne)
{
    // A block that another one opens before it was closed is malformed: it is left out, and said so.
    if (bloc.operation)
        Signaler(bloc.ligne, u"opération ignorée : transaction non terminée"_s);
    bloc.libelle.Prendre();
    bloc.operation.emplace();
    bloc.operation->LigneSource = ligne;
    bloc.ligne = ligne;
    // Emptied without giving back their room, which the next values reuse.
    bloc.type.resize(0);
    bloc.texteMontant.resize(0);
}

void OfxParser::TerminerBloc(Bloc &bloc, QList<OperationBancaire> &resultat)
{
    bloc.operation->Libelle = bloc.libelle.Prendre();
    Finaliser(*bloc.operation, bloc.type, bloc.texteMontant, bloc.ligne);
    ValiderOperation(std::move(*bloc.operation), bloc.ligne, resultat);
    bloc.operation.reset();
}

void OfxParser::AppliquerBalise(Bloc &bloc, QStringView ligne, char16_t initiale, qint64 n)
{
    for (const Balise &balise : kBalises) {
        if (initiale != balise.nom[1].unicode() || !EstBalise(ligne, balise.nom))
            continue;
        const QStringView valeur = Valeur(ligne, balise.nom);
        if (!valeur.isEmpty())
            (this->*balise.effet)(bloc, valeur, n);
        return;
    }
}

void OfxParser::LireType(Bloc &bloc, QStringView valeur, qint64)
{
    bloc.type.resize(0);
    bloc.type.append(valeur);
}

void OfxParser::LireDate(Bloc &bloc, QStringView valeur, qint64 ligne)
{
    const QString date = ConvertirDate(valeur, ligne);
    if (!date.isEmpty())
        bloc.operation->DateOperation = date;
}

void OfxParser::LireMontant(Bloc &bloc, QStringView valeur, qint64)
{
    bloc.texteMontant.resize(0);
    bloc.texteMontant.append(valeur);
}

void OfxParser::LireNom(Bloc &bloc, QStringView valeur, qint64)
{
    bloc.libelle.Remplacer(valeur);
}

void OfxParser::LireMemo(Bloc &bloc, QStringView valeur, qint64 ligne)
{
    AjouterMemo(bloc.libelle, valeur, ligne);
}

void OfxParser::LireIdentifiant(Bloc &bloc, QStringView valeur, qint64)
{
    bloc.operation->Reference = valeur.toString();
}

void OfxParser::LireCheque(Bloc &bloc, QStringView valeur, qint64)
{
    bloc.operation->NumeroCheque = valeur.toString();
}

void OfxParser::LireReference(Bloc &bloc, QStringView valeur, qint64)
{
    if (bloc.operation->Reference.isEmpty())
        bloc.operation->Reference = valeur.toString();
}
