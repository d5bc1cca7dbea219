#include "import/OfxParser.h"

#include "import/EntitesCaracteres.h"
#include "import/LibelleEnCours.h"
#include "import/Montants.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kTransaction = u"STMTTRN";
constexpr QStringView kReleveBanque = u"STMTRS";
constexpr QStringView kReleveCarte = u"CCSTMTRS";
constexpr QStringView kNumeroCompte = u"ACCTID";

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
        if (EstNom(type, t))
            return true;
    }
    return false;
}

bool OfxParser::EstTypeAchat(QStringView type)
{
    static constexpr QStringView kTypesAchat[] = {u"POS", u"ATM", u"PAYMENT", u"DEBIT"};
    for (const QStringView t : kTypesAchat) {
        if (EstNom(type, t))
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

bool OfxParser::ContientTransactions(const ContenuReleve &contenu)
{
    // Pieces are cut before a "<": a "<STMTTRN>" always stands whole in one.
    Lignes lignes(contenu, true);
    QStringView ligne;
    QStringView nom;
    bool fermante = false;
    while (lignes.Suivante(ligne)) {
        for (qsizetype chevron = ligne.indexOf(u'<'); chevron >= 0;
             chevron = ligne.indexOf(u'<', chevron + 1)) {
            if (JetonsOfx::LireBalise(ligne.sliced(chevron), nom, fermante) > 0 && !fermante
                && EstNom(nom, kTransaction))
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
    {u"TRNTYPE", &OfxParser::LireType, false},
    {u"DTPOSTED", &OfxParser::LireDate, false},
    {u"TRNAMT", &OfxParser::LireMontant, false},
    {u"NAME", &OfxParser::LireNom, true},
    {u"MEMO", &OfxParser::LireMemo, true},
    {u"FITID", &OfxParser::LireIdentifiant, false},
    {u"CHECKNUM", &OfxParser::LireCheque, false},
    {u"REFNUM", &OfxParser::LireReference, false},
};

void OfxParser::LireTransactions(const ContenuReleve &contenu, QList<OperationBancaire> &resultat)
{
    Bloc bloc;
    mDebitLu = false;
    mHorsAchat = false;
    JetonsOfx jetons(
        contenu,
        [](const void *lecteur, const Lignes &lignes) {
            static_cast<const OfxParser *>(lecteur)->Avancer(lignes);
        },
        this);
    // What waits for the text that follows: a tag's value, an account's number, or the next lines of a label
    // whose value ended its line. Any other token ends the wait.
    const Balise *valeurAttendue = nullptr;
    const Balise *suite = nullptr;
    bool numeroAttendu = false;
    Lieu lieuBalise;
    JetonsOfx::Jeton jeton;
    while (jetons.Suivant(jeton)) {
        if (jeton.sorte == JetonsOfx::Sorte::Texte) {
            if (const Balise *balise = std::exchange(valeurAttendue, nullptr)) {
                // The text after the tag, on its line or, when the tag ends its line, on the next line with text.
                AppliquerValeur(bloc, *balise, jeton.texte, jeton.esperluette, lieuBalise);
                // In SGML a label's value may go on over the next lines, up to the next tag.
                if (balise->libelle && jeton.finLigne)
                    suite = balise;
            } else if (suite && jeton.debutLigne) {
                ContinuerLibelle(bloc, *suite, jeton.texte, jeton.esperluette, lieuBalise);
                if (!jeton.finLigne)
                    suite = nullptr;
            } else if (std::exchange(numeroAttendu, false)) {
                mComptes.Nommer(jeton.debutLigne || jeton.brut ? QStringView() : jeton.texte);
            } else {
                suite = nullptr;
            }
            continue;
        }
        valeurAttendue = nullptr;
        suite = nullptr;
        if (std::exchange(numeroAttendu, false))
            mComptes.Nommer({});
        if (jeton.sorte == JetonsOfx::Sorte::Fermante) {
            if (bloc.operation && EstNom(jeton.texte, kTransaction))
                TerminerBloc(bloc, resultat);
        } else if (jeton.sorte == JetonsOfx::Sorte::Balise) {
            if (EstNom(jeton.texte, kTransaction))
                OuvrirBloc(bloc, jetons.LieuDe(jeton));
            else if (!bloc.operation) {
                // Outside a transaction, only the statements' aggregates and their account numbers matter.
                if (EstNom(jeton.texte, kReleveBanque) || EstNom(jeton.texte, kReleveCarte))
                    mComptes.Commencer(jeton.texte.size() == kReleveCarte.size());
                else
                    numeroAttendu = EstNom(jeton.texte, kNumeroCompte);
            } else if (!bloc.horsCompte && (valeurAttendue = BaliseDe(jeton.texte))) {
                lieuBalise = jetons.LieuDe(jeton);
            }
        }
    }
    if (numeroAttendu)
        mComptes.Nommer({});
    if (bloc.operation)
        TerminerBloc(bloc, resultat);
    Conclure(resultat);
}

const OfxParser::Balise *OfxParser::BaliseDe(QStringView nom)
{
    // Every tag inside a block comes here: its length and initial leave at most one tag of kBalises to compare
    // it with whole.
    if (nom.isEmpty())
        return nullptr;
    const char16_t initiale = Majuscule(nom[0]);
    const Balise *candidate = nullptr;
    switch (nom.size()) {
    case 4: // NAME, MEMO
        candidate = initiale == u'N' ? &kBalises[3] : &kBalises[4];
        break;
    case 5: // FITID
        candidate = &kBalises[5];
        break;
    case 6: // TRNAMT, REFNUM
        candidate = initiale == u'T' ? &kBalises[2] : &kBalises[7];
        break;
    case 7: // TRNTYPE
        candidate = &kBalises[0];
        break;
    case 8: // DTPOSTED, CHECKNUM
        candidate = initiale == u'D' ? &kBalises[1] : &kBalises[6];
        break;
    default:
        return nullptr;
    }
    return EstNom(nom, candidate->nom) ? candidate : nullptr;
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
    bloc.compte = mComptes.Courant();
    bloc.horsCompte = mComptes.HorsChoix(bloc.compte);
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

void OfxParser::NoterOperation(const Bloc &bloc, const OperationBancaire &operation)
{
    mComptes.Noter(bloc.compte, operation.DateOperation);
    if (mDebitLu)
        return;
    if (operation.EstDebit) {
        mDebitLu = true;
        return;
    }
    if (!mHorsAchat && !mComptes[bloc.compte].Carte && !EstTypeAchat(bloc.type))
        mHorsAchat = true;
}

void OfxParser::Conclure(QList<OperationBancaire> &resultat)
{
    if (SeparerComptes(resultat))
        return;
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

void OfxParser::ContinuerLibelle(
    Bloc &bloc, const Balise &balise, QStringView suite, bool esperluette, Lieu lieu)
{
    if (esperluette) {
        mValeurDecodee = EntitesCaracteres::Decoder(suite);
        suite = Rogner(mValeurDecodee);
    }
    suite = Rogner(Assainir(suite, mValeurAssainie, lieu.ligne, lieu.colonne));
    if (suite.isEmpty())
        return;
    if (balise.effet == &OfxParser::LireNom)
        bloc.libelle.Remplacer(QString(bloc.libelle.Texte() % u' ' % suite));
    else
        AjouterMemo(bloc.libelle, suite, lieu.ligne, lieu.colonne);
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
