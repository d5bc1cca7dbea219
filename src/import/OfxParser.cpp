#include "import/OfxParser.h"

#include "import/EntitesCaracteres.h"
#include "import/LibelleEnCours.h"
#include "import/Montants.h"

#include <bit>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr QStringView kReleveBanque = u"<STMTRS>";
constexpr QStringView kReleveCarte = u"<CCSTMTRS>";
constexpr QStringView kNumeroCompte = u"<ACCTID>";
constexpr QStringView kCommentaire = u"<!--";
constexpr QStringView kFinCommentaire = u"-->";
constexpr QStringView kCdata = u"<![CDATA[";
constexpr QStringView kFinCdata = u"]]>";

// The index of the first "<" of the text from debut on, -1 when there is none; esperluette becomes true when an
// "&" stands before it. One pass serves both characters; it runs over every character of the file, eight at a
// time where the processor allows it.
qsizetype ProchainChevron(QStringView texte, qsizetype debut, bool &esperluette)
{
    const char16_t *c = texte.utf16();
    const qsizetype fin = texte.size();
    bool et = false;
    qsizetype i = debut;
#if defined(__SSE2__)
    const __m128i chevrons = _mm_set1_epi16(short(u'<'));
    const __m128i esperluettes = _mm_set1_epi16(short(u'&'));
    for (; fin - i >= 8; i += 8) {
        const __m128i huit = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
        // Two bits per unit: bit 2k for unit k.
        const auto ch = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(huit, chevrons)));
        const auto et8 = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(huit, esperluettes)));
        if (ch != 0) {
            const int rang = std::countr_zero(ch);
            esperluette = et || (et8 & ((1u << rang) - 1)) != 0;
            return i + rang / 2;
        }
        et = et || et8 != 0;
    }
#endif
    for (; i < fin; ++i) {
        if (c[i] == u'<') {
            esperluette = et;
            return i;
        }
        et |= c[i] == u'&';
    }
    esperluette = et;
    return -1;
}

qsizetype ProchainChevron(QStringView texte, qsizetype debut)
{
    bool ignore = false;
    return ProchainChevron(texte, debut, ignore);
}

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

bool OfxParser::EstTypeAchat(QStringView type)
{
    static constexpr QStringView kTypesAchat[] = {u"POS", u"ATM", u"PAYMENT", u"DEBIT"};
    for (const QStringView t : kTypesAchat) {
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

qsizetype OfxParser::LongueurBaliseEspacee(QStringView texte, QStringView balise)
{
    // XML allows blanks before the ">": "<TRNAMT >".
    const qsizetype nom = balise.size() - 1;
    if (texte.size() <= nom || !texte[nom].isSpace() || !EstBalise(texte, balise.first(nom)))
        return 0;
    qsizetype i = nom;
    while (i < texte.size() && texte[i].isSpace())
        ++i;
    return i < texte.size() && texte[i] == u'>' ? i + 1 : 0;
}

bool OfxParser::EstBalise(QStringView texte, QStringView balise)
{
    // The text's start upper-cased, compared with the tag (written in capitals). Done by hand because it runs
    // for every tag: ASCII letters are raised directly, any other character by its simple upper case.
    if (texte.size() < balise.size())
        return false;
    for (qsizetype i = 0; i < balise.size(); ++i) {
        if (Majuscule(texte[i]) != balise[i].unicode())
            return false;
    }
    return true;
}

// A line being read, possibly in pieces (a line longer than a block is walked in pieces cut before a "<"). The
// place of a tag is its column in characters from 1, counted only for a tag that does not start its line: the
// count goes forward from the last place counted, so a line of many tags (a whole file on one line) is counted
// once, in linear time.
class OfxParser::LigneLue
{
public:
    // Starts a line, or, when suite is true, takes the next piece of the line read so far (after Finir of the
    // piece before); coupee tells that this piece is itself cut before a "<".
    void Prendre(QStringView texte, qint64 numero, bool suite, bool coupee)
    {
        if (suite) {
            // No tag of this piece starts the line.
            mPremier = -1;
        } else {
            mCaracteres = 0;
            mPremier = 0;
            while (mPremier < texte.size() && texte[mPremier].isSpace())
                ++mPremier;
        }
        mTexte = texte;
        mNumero = numero;
        mCompte = 0;
        mCoupee = coupee;
    }
    QStringView Texte() const { return mTexte; }
    // Index of the line's first character that is not white space (the line's size for a blank line); -1 in a
    // piece that continues a line.
    qsizetype Premier() const { return mPremier; }
    // True when the line goes on in the next piece, which starts with a tag.
    bool Coupee() const { return mCoupee; }
    // Counts the characters of a piece that the next one continues, while it can still be read: they come
    // before the next piece's columns.
    void Finir()
    {
        if (mCoupee)
            LieuDe(mTexte.size());
    }
    Lieu LieuDe(qsizetype index)
    {
        if (index == mPremier)
            return {mNumero, 0};
        for (; mCompte < index; ++mCompte) {
            // The low half of a surrogate pair belongs to the character its high half started.
            if (!(mTexte[mCompte].isLowSurrogate() && mCompte > 0 && mTexte[mCompte - 1].isHighSurrogate()))
                ++mCaracteres;
        }
        return {mNumero, mCaracteres + 1};
    }

private:
    QStringView mTexte;
    qint64 mNumero = 0;
    qsizetype mPremier = 0;
    qsizetype mCompte = 0;  // units of this piece counted so far
    qint64 mCaracteres = 0; // characters of the line before mCompte
    bool mCoupee = false;
};

bool OfxParser::ContientTransactions(const ContenuReleve &contenu)
{
    // Pieces are cut before a "<": a "<STMTTRN>" always stands whole in one.
    Lignes lignes(contenu, true);
    QStringView ligne;
    while (lignes.Suivante(ligne)) {
        for (qsizetype chevron = ligne.indexOf(u'<'); chevron >= 0;
             chevron = ligne.indexOf(u'<', chevron + 1)) {
            if (LongueurBalise(ligne.sliced(chevron), kDebut) > 0)
                return true;
        }
    }
    return false;
}

QString OfxParser::ConvertirDate(QStringView valeur, Lieu lieu)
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
        Signaler(lieu.ligne, lieu.colonne, u"date au format inattendu : "_s % valeur);
        return {};
    }
    const qint64 annee = chiffres[0] * 1000 + chiffres[1] * 100 + chiffres[2] * 10 + chiffres[3];
    const qint64 mois = chiffres[4] * 10 + chiffres[5];
    const qint64 jour = chiffres[6] * 10 + chiffres[7];
    return ControlerDate(annee, mois, jour, valeur, lieu.ligne, lieu.colonne);
}

void OfxParser::Finaliser(OperationBancaire &operation, QStringView type, QStringView texteMontant, Lieu lieu)
{
    if (texteMontant.isEmpty()) {
        Signaler(lieu.ligne, lieu.colonne, u"transaction sans montant"_s);
        return;
    }
    qint64 montantCts = 0;
    bool negatif = false;
    if (!Montants::LireMontant(SansCopie(texteMontant), montantCts, negatif)) {
        Signaler(lieu.ligne, lieu.colonne, u"montant illisible : "_s % texteMontant);
        return;
    }
    operation.MontantCts = montantCts;
    // The sign is the bank's: a cheque deposited (CHECK +292.82) or a fee refunded (DEBIT +2.21) is a credit.
    operation.EstDebit = negatif;
    if (!negatif && montantCts > 0 && EstTypeDebit(type))
        Signaler(lieu.ligne, lieu.colonne,
            u"type "_s % EnMajuscules(type)
                % u" sur un montant positif : lu comme un crédit, selon son signe"_s);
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
    return LireReleve(fichier, &OfxParser::ContientTransactions,
        u"Ce fichier ne contient aucune transaction OFX.\n"
        u"Vérifiez qu'il s'agit bien d'un relevé au format OFX."_s,
        &OfxParser::LireTransactions, u"Aucune opération exploitable n'a été trouvée dans ce fichier."_s);
}

// The tags read inside a block, in the order in which a tag is compared with them: the first that matches
// decides, and a tag whose value is empty has no effect.
const OfxParser::Balise OfxParser::kBalises[] = {
    {kType, &OfxParser::LireType, false},
    {kDate, &OfxParser::LireDate, false},
    {kMontant, &OfxParser::LireMontant, false},
    {kNom, &OfxParser::LireNom, true},
    {kMemo, &OfxParser::LireMemo, true},
    {kIdentifiant, &OfxParser::LireIdentifiant, false},
    {kCheque, &OfxParser::LireCheque, false},
    {kReference, &OfxParser::LireReference, false},
};

void OfxParser::LireTransactions(const ContenuReleve &contenu, QList<OperationBancaire> &resultat)
{
    Bloc bloc;
    mEnAttente = nullptr;
    mSuite = nullptr;
    mFinAttendue = {};
    mComptes.clear();
    mComptesLus.clear();
    mCompteCourant = -1;
    mReleveCarte = false;
    mDebitLu = false;
    mHorsAchat = false;
    Lignes lignes(contenu, true);
    QStringView texte;
    LigneLue ligne;
    bool suite = false;
    while (lignes.Suivante(texte)) {
        Avancer(lignes);
        ligne.Prendre(texte, lignes.Numero(), suite, lignes.Coupee());
        suite = lignes.Coupee();
        // Where the piece's text starts: past the line's leading blanks, or at the tag that a cut piece leaves.
        const qsizetype debut = std::max<qsizetype>(ligne.Premier(), 0);
        qsizetype chevron = 0;
        if (!mFinAttendue.isEmpty()) {
            // Inside a comment or a CDATA section begun on an earlier line.
            const qsizetype fin = texte.indexOf(mFinAttendue, debut);
            if (fin < 0) {
                ligne.Finir();
                continue;
            }
            chevron = ProchainChevron(texte, fin + mFinAttendue.size());
            mFinAttendue = {};
        } else if (mSuite) {
            // The next line of a label's value: its text before any tag, unless it starts with one.
            if (debut == texte.size()) {
                ligne.Finir();
                continue;
            }
            const Balise &balise = *std::exchange(mSuite, nullptr);
            bool esperluette = false;
            chevron = ProchainChevron(texte, debut, esperluette);
            if (chevron != debut && bloc.operation && !bloc.horsCompte) {
                const qsizetype fin = chevron < 0 ? texte.size() : chevron;
                ContinuerLibelle(bloc, balise, Rogner(texte.sliced(debut, fin - debut)), esperluette);
                if (chevron < 0 && !ligne.Coupee())
                    mSuite = &balise;
            }
        } else if (mEnAttente) {
            // The tag that ended a line before without a value takes this line's text before any tag; a blank
            // line keeps it waiting, a line that starts with a tag leaves it without a value.
            if (debut == texte.size()) {
                ligne.Finir();
                continue;
            }
            const Balise &balise = *std::exchange(mEnAttente, nullptr);
            bool esperluette = false;
            chevron = ProchainChevron(texte, debut, esperluette);
            if (chevron != debut) {
                const qsizetype fin = chevron < 0 ? texte.size() : chevron;
                AppliquerValeur(
                    bloc, balise, Rogner(texte.sliced(debut, fin - debut)), esperluette, mLieuEnAttente);
            }
        } else {
            chevron = ProchainChevron(texte, debut);
        }
        while (chevron >= 0)
            chevron = LireBalise(bloc, ligne, chevron, resultat);
        ligne.Finir();
    }
    if (bloc.operation)
        TerminerBloc(bloc, resultat);
    Conclure(resultat);
}

qsizetype OfxParser::LireBalise(
    Bloc &bloc, LigneLue &ligne, qsizetype chevron, QList<OperationBancaire> &resultat)
{
    const QStringView texte = ligne.Texte();
    const QStringView balise = texte.sliced(chevron);
    // Every tag has a name after its "<"; its first character rules out most tags before they are compared
    // whole.
    if (balise.size() < 2)
        return -1;
    const char16_t initiale = Majuscule(balise[1]);
    qsizetype longueur = 0;
    if (initiale == u'S' && (longueur = LongueurBalise(balise, kDebut)) > 0) {
        OuvrirBloc(bloc, ligne.LieuDe(chevron));
        return ProchainChevron(texte, chevron + longueur);
    }
    if (initiale == u'/') {
        // A closing tag: only "</STMTTRN>" does anything.
        if ((longueur = LongueurBalise(balise, kFin)) == 0)
            return ProchainChevron(texte, chevron + 2);
        if (bloc.operation)
            TerminerBloc(bloc, resultat);
        return ProchainChevron(texte, chevron + longueur);
    }
    if (initiale == u'!')
        return SauterDeclaration(texte, chevron);
    if (!bloc.operation) {
        // Outside a transaction, only the statements' aggregates and their account numbers matter.
        if (initiale == u'S' && (longueur = LongueurBalise(balise, kReleveBanque)) > 0) {
            OuvrirReleve(false);
            return ProchainChevron(texte, chevron + longueur);
        }
        if (initiale == u'C' && (longueur = LongueurBalise(balise, kReleveCarte)) > 0) {
            OuvrirReleve(true);
            return ProchainChevron(texte, chevron + longueur);
        }
        if (initiale == u'A' && (longueur = LongueurBalise(balise, kNumeroCompte)) > 0) {
            const qsizetype debut = chevron + longueur;
            const qsizetype suivant = ProchainChevron(texte, debut);
            LireNumeroCompte(Rogner(texte.sliced(debut, (suivant < 0 ? texte.size() : suivant) - debut)));
            return suivant;
        }
    } else if (!bloc.horsCompte) {
        for (const Balise &b : kBalises) {
            if (initiale != b.nom[1].unicode() || (longueur = LongueurBalise(balise, b.nom)) == 0)
                continue;
            const qsizetype debut = chevron + longueur;
            bool esperluette = false;
            const qsizetype suivant = ProchainChevron(texte, debut, esperluette);
            const QStringView valeur
                = Rogner(texte.sliced(debut, (suivant < 0 ? texte.size() : suivant) - debut));
            if (valeur.isEmpty() && suivant >= 0 && EstBalise(texte.sliced(suivant), kCdata)) {
                // A value in a CDATA section is taken as written, "<" and "&" included.
                const qsizetype contenu = suivant + kCdata.size();
                const qsizetype fin = texte.indexOf(kFinCdata, contenu);
                if (fin >= 0) {
                    AppliquerValeur(
                        bloc, b, Rogner(texte.sliced(contenu, fin - contenu)), false, ligne.LieuDe(chevron));
                    return ProchainChevron(texte, fin + kFinCdata.size());
                }
            }
            if (!valeur.isEmpty()) {
                AppliquerValeur(bloc, b, valeur, esperluette, ligne.LieuDe(chevron));
                // In SGML a label's value may go on over the next lines, up to the next tag.
                if (suivant < 0 && !ligne.Coupee() && b.libelle) {
                    mSuite = &b;
                    mLieuEnAttente = ligne.LieuDe(chevron);
                }
            } else if (suivant < 0 && !ligne.Coupee()) {
                mEnAttente = &b;
                mLieuEnAttente = ligne.LieuDe(chevron);
            }
            // The closing tag that follows a value in OFX 2 ("</NAME>") does nothing: the next tag is looked
            // for past it at once.
            if (suivant >= 0 && suivant + 2 < texte.size() && texte[suivant + 1] == u'/'
                && Majuscule(texte[suivant + 2]) != u'S')
                return ProchainChevron(texte, suivant + 2);
            return suivant;
        }
    }
    return ProchainChevron(texte, chevron + 1);
}

qsizetype OfxParser::SauterDeclaration(QStringView texte, qsizetype chevron)
{
    // A comment or a CDATA section outside a value holds nothing to read, tags included; a comment may go on
    // over several lines. Any other declaration ("<!DOCTYPE") is passed over like an unknown tag.
    const QStringView reste = texte.sliced(chevron);
    QStringView fin;
    if (reste.startsWith(kCommentaire))
        fin = kFinCommentaire;
    else if (EstBalise(reste, kCdata))
        fin = kFinCdata;
    else
        return ProchainChevron(texte, chevron + 1);
    const qsizetype position = texte.indexOf(fin, chevron + 4);
    if (position < 0) {
        mFinAttendue = fin;
        return -1;
    }
    return ProchainChevron(texte, position + fin.size());
}

void OfxParser::AppliquerValeur(
    Bloc &bloc, const Balise &balise, QStringView valeur, bool esperluette, Lieu lieu)
{
    if (esperluette) {
        QStringView nonDecodee;
        mValeurDecodee = EntitesCaracteres::Decoder(valeur, &nonDecodee);
        // Only a label's value is reported: the entries carry it, where the other fields are read as numbers
        // or kept as references.
        if (balise.libelle && !nonDecodee.isEmpty())
            Signaler(lieu.ligne, lieu.colonne, u"entité non décodée, gardée telle quelle : "_s % nonDecodee);
        valeur = Rogner(mValeurDecodee);
    }
    if (balise.libelle)
        valeur = Rogner(Assainir(valeur, mValeurAssainie, lieu.ligne, lieu.colonne));
    if (!valeur.isEmpty())
        (this->*balise.effet)(bloc, valeur, lieu);
}

void OfxParser::OuvrirBloc(Bloc &bloc, Lieu lieu)
{
    // A block that another one opens before it was closed is malformed: it is left out, and said so.
    if (bloc.operation && !bloc.horsCompte) {
        ++mNbEcartees;
        Signaler(bloc.lieu.ligne, bloc.lieu.colonne, u"opération ignorée : transaction non terminée"_s);
    }
    bloc.libelle.Prendre();
    bloc.operation.emplace();
    bloc.operation->LigneSource = lieu.ligne;
    bloc.compte = CompteCourant();
    bloc.horsCompte = !mCompteChoisi.isEmpty() && mComptes[bloc.compte].Cle != mCompteChoisi;
    bloc.lieu = lieu;
    // Emptied without giving back their room, which the next values reuse.
    bloc.type.resize(0);
    bloc.texteMontant.resize(0);
}

void OfxParser::TerminerBloc(Bloc &bloc, QList<OperationBancaire> &resultat)
{
    if (bloc.horsCompte) {
        // Another account's transaction: neither read nor said.
        bloc.libelle.Prendre();
        bloc.operation.reset();
        return;
    }
    bloc.operation->Libelle = bloc.libelle.Prendre();
    Finaliser(*bloc.operation, bloc.type, bloc.texteMontant, bloc.lieu);
    const qsizetype avant = resultat.size();
    ValiderOperation(std::move(*bloc.operation), bloc.lieu.ligne, resultat, bloc.lieu.colonne);
    if (resultat.size() > avant) {
        if (avant == 0)
            mLieuPremiere = bloc.lieu;
        NoterOperation(bloc, resultat.back());
    }
    bloc.operation.reset();
}

void OfxParser::OuvrirReleve(bool carte)
{
    mReleveCarte = carte;
    mCompteCourant = -1;
}

void OfxParser::LireNumeroCompte(QStringView numero)
{
    const QString cle = (mReleveCarte ? u"CARTE:"_s : u"BANQUE:"_s) + numero;
    for (qsizetype i = 0; i < mComptes.size(); ++i) {
        if (mComptes[i].Cle == cle) {
            mCompteCourant = i;
            return;
        }
    }
    CompteReleve compte;
    compte.Cle = cle;
    compte.Numero = numero.toString();
    compte.Carte = mReleveCarte;
    mComptes.append(compte);
    mCompteCourant = mComptes.size() - 1;
}

qsizetype OfxParser::CompteCourant()
{
    if (mCompteCourant < 0)
        LireNumeroCompte({});
    return mCompteCourant;
}

void OfxParser::NoterOperation(const Bloc &bloc, const OperationBancaire &operation)
{
    CompteReleve &compte = mComptes[bloc.compte];
    // The operations of one day share one date text (ControlerDate): a day already noted is not compared again.
    const QString &date = operation.DateOperation;
    if (compte.NbOperations++ == 0) {
        compte.Debut = date;
        compte.Fin = date;
    } else if (date.constData() != compte.Fin.constData() && date.constData() != compte.Debut.constData()) {
        if (date < compte.Debut)
            compte.Debut = date;
        else if (date > compte.Fin)
            compte.Fin = date;
    }
    if (mDebitLu)
        return;
    if (operation.EstDebit) {
        mDebitLu = true;
        return;
    }
    if (!mHorsAchat && !compte.Carte && !EstTypeAchat(bloc.type))
        mHorsAchat = true;
}

void OfxParser::Conclure(QList<OperationBancaire> &resultat)
{
    for (const CompteReleve &compte : std::as_const(mComptes)) {
        if (compte.NbOperations > 0)
            mComptesLus.append(compte);
    }
    if (mComptesLus.size() > 1) {
        // Several accounts read as one list would mix their operations in one journal, and a card's purchases
        // would be counted again when their monthly total leaves the current account.
        resultat.clear();
        mDerniereErreur = u"Ce fichier contient les relevés de "_s + QString::number(mComptesLus.size())
            + u" comptes.\nChoisissez le compte à lire."_s;
        return;
    }
    if (resultat.size() > 1 && !mDebitLu && !mHorsAchat)
        Signaler(mLieuPremiere.ligne, mLieuPremiere.colonne,
            u"tous les montants de ce relevé sont positifs : s'il s'agit des achats d'une carte, ils sont "
            u"lus "
            u"comme des crédits"_s);
}

void OfxParser::LireType(Bloc &bloc, QStringView valeur, Lieu)
{
    bloc.type.resize(0);
    bloc.type.append(valeur);
}

void OfxParser::LireDate(Bloc &bloc, QStringView valeur, Lieu lieu)
{
    const QString date = ConvertirDate(valeur, lieu);
    if (!date.isEmpty())
        bloc.operation->DateOperation = date;
}

void OfxParser::LireMontant(Bloc &bloc, QStringView valeur, Lieu)
{
    bloc.texteMontant.resize(0);
    bloc.texteMontant.append(valeur);
}

void OfxParser::ContinuerLibelle(Bloc &bloc, const Balise &balise, QStringView suite, bool esperluette)
{
    if (esperluette) {
        mValeurDecodee = EntitesCaracteres::Decoder(suite);
        suite = Rogner(mValeurDecodee);
    }
    suite = Rogner(Assainir(suite, mValeurAssainie, mLieuEnAttente.ligne, mLieuEnAttente.colonne));
    if (suite.isEmpty())
        return;
    if (balise.effet == &OfxParser::LireNom)
        bloc.libelle.Remplacer(QString(bloc.libelle.Texte() % u' ' % suite));
    else
        AjouterMemo(bloc.libelle, suite, mLieuEnAttente.ligne, mLieuEnAttente.colonne);
}

void OfxParser::LireNom(Bloc &bloc, QStringView valeur, Lieu)
{
    bloc.libelle.Remplacer(valeur);
}

void OfxParser::LireMemo(Bloc &bloc, QStringView valeur, Lieu lieu)
{
    AjouterMemo(bloc.libelle, valeur, lieu.ligne, lieu.colonne);
}

void OfxParser::LireIdentifiant(Bloc &bloc, QStringView valeur, Lieu)
{
    bloc.operation->Reference = valeur.toString();
}

void OfxParser::LireCheque(Bloc &bloc, QStringView valeur, Lieu)
{
    bloc.operation->NumeroCheque = valeur.toString();
}

void OfxParser::LireReference(Bloc &bloc, QStringView valeur, Lieu)
{
    if (bloc.operation->Reference.isEmpty())
        bloc.operation->Reference = valeur.toString();
}
