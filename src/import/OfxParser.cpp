#include "import/OfxParser.h"

#include "import/LibelleEnCours.h"
#include "import/Montants.h"

#include <optional>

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

bool OfxParser::ContientTransactions(QStringView texte)
{
    Lignes lignes(texte);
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
    QString texte;
    if (!Ouvrir(fichier, texte))
        return resultat;
    if (!ContientTransactions(texte)) {
        mDerniereErreur = u"Ce fichier ne contient aucune transaction OFX.\n"
                          u"Vérifiez qu'il s'agit bien d'un relevé au format OFX."_s;
        return resultat;
    }

    // A transaction takes at least its block lines, a date and an amount.
    Reserver(resultat, texte, kDebut, 48);
    std::optional<OperationBancaire> courante;
    LibelleEnCours libelle;
    qint64 ligneBloc = 0;
    // Both are views into the text, which outlives the loop.
    QStringView type;
    QStringView texteMontant;
    const auto terminerBloc = [&] {
        courante->Libelle = libelle.Prendre();
        Finaliser(*courante, type, texteMontant, ligneBloc);
        ValiderOperation(std::move(*courante), ligneBloc, resultat);
        courante.reset();
    };

    Lignes lignes(texte);
    QStringView ligneBrute;
    while (lignes.Suivante(ligneBrute)) {
        const qint64 n = lignes.Numero();
        const QStringView ligne = Rogner(ligneBrute);
        // Every tag starts with "<" and has a name: any other line (blank, header, text) carries nothing this
        // reader reads. The tags read here all differ by the character after "<", and none is the start of
        // another, so that character picks the only tag the line can carry.
        if (ligne.size() < 2 || ligne.front() != u'<')
            continue;
        const char16_t initiale = Majuscule(ligne[1]);

        if (initiale == u'S' && EstBalise(ligne, kDebut)) {
            // A block that another one opens before it was closed is malformed: it is left out, and said so.
            if (courante)
                Signaler(ligneBloc, u"opération ignorée : transaction non terminée"_s);
            libelle.Prendre();
            courante.emplace();
            courante->LigneSource = n;
            ligneBloc = n;
            type = {};
            texteMontant = {};
            continue;
        }
        if (initiale == u'/' && EstBalise(ligne, kFin)) {
            if (courante)
                terminerBloc();
            continue;
        }
        if (!courante)
            continue;

        OperationBancaire &operation = *courante;
        QStringView valeur;
        switch (initiale) {
        case u'T':
            if (EstBalise(ligne, kType)) {
                valeur = Valeur(ligne, kType);
                if (!valeur.isEmpty())
                    type = valeur;
            } else if (EstBalise(ligne, kMontant)) {
                valeur = Valeur(ligne, kMontant);
                if (!valeur.isEmpty())
                    texteMontant = valeur;
            }
            break;
        case u'D':
            if (EstBalise(ligne, kDate)) {
                valeur = Valeur(ligne, kDate);
                if (!valeur.isEmpty()) {
                    const QString date = ConvertirDate(valeur, n);
                    if (!date.isEmpty())
                        operation.DateOperation = date;
                }
            }
            break;
        case u'N':
            if (EstBalise(ligne, kNom)) {
                valeur = Valeur(ligne, kNom);
                if (!valeur.isEmpty())
                    libelle.Remplacer(valeur);
            }
            break;
        case u'M':
            if (EstBalise(ligne, kMemo))
                libelle.AjouterMemo(Valeur(ligne, kMemo));
            break;
        case u'F':
            if (EstBalise(ligne, kIdentifiant)) {
                valeur = Valeur(ligne, kIdentifiant);
                if (!valeur.isEmpty())
                    operation.Reference = valeur.toString();
            }
            break;
        case u'C':
            if (EstBalise(ligne, kCheque)) {
                valeur = Valeur(ligne, kCheque);
                if (!valeur.isEmpty())
                    operation.NumeroCheque = valeur.toString();
            }
            break;
        case u'R':
            if (EstBalise(ligne, kReference)) {
                valeur = Valeur(ligne, kReference);
                if (!valeur.isEmpty() && operation.Reference.isEmpty())
                    operation.Reference = valeur.toString();
            }
            break;
        default:
            break;
        }
    }
    if (courante)
        terminerBloc();

    Clore(resultat, u"Aucune opération exploitable n'a été trouvée dans ce fichier."_s);
    return resultat;
}
