#include "import/QifParser.h"

#include "import/LibelleEnCours.h"
#include "import/Montants.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Index from which a line that is not the header means the file has none.
constexpr qsizetype kLignesAvantEnTete = 6;

bool EstEnTete(QStringView ligne)
{
    return ligne.startsWith(u"!TYPE:", Qt::CaseInsensitive);
}

bool EstSeparateurDate(QChar c)
{
    return c == u'/' || c == u'.' || c == u'-';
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

QString QifParser::ConvertirDate(QStringView valeur, qint64 ligne)
{
    const QStringView texte = Rogner(valeur);
    QStringView parties[3];
    qsizetype nbParties = 0;
    qsizetype debut = 0;
    for (qsizetype i = 0; i <= texte.size(); ++i) {
        if (i < texte.size() && !EstSeparateurDate(texte[i]))
            continue;
        if (nbParties == 3) {
            nbParties = 4; // too many parts: the count alone matters from here
            break;
        }
        parties[nbParties++] = texte.sliced(debut, i - debut);
        debut = i + 1;
    }

    qsizetype nbChiffres[3] = {0, 0, 0};
    if (nbParties == 3) {
        for (int p = 0; p < 3; ++p) {
            for (const QChar c : parties[p]) {
                if (c >= u'0' && c <= u'9')
                    ++nbChiffres[p];
            }
        }
    }
    if (nbParties != 3 || nbChiffres[0] == 0 || nbChiffres[1] == 0 || nbChiffres[2] == 0) {
        Signaler(ligne, u"date au format inattendu : "_s % valeur);
        return {};
    }

    const qint64 jour = LireEntierSature(parties[0]);
    const qint64 mois = LireEntierSature(parties[1]);
    qint64 annee = LireEntierSature(parties[2]);
    if (nbChiffres[2] < 3)
        annee += annee >= 70 ? 1900 : 2000;
    return ControlerDate(annee, mois, jour, valeur, ligne);
}

QList<OperationBancaire> QifParser::Analyser(const QString &fichier)
{
    return LireReleve(fichier, &QifParser::EnTeteValide,
        u"Ce fichier ne commence pas par un en-tête QIF (!Type:...).\n"
        u"Vérifiez qu'il s'agit bien d'un relevé au format QIF."_s,
        &QifParser::LireEnregistrements, u"Aucune opération n'a été trouvée dans ce fichier."_s);
}

void QifParser::LireEnregistrements(const ContenuReleve &contenu, QList<OperationBancaire> &resultat)
{
    std::optional<OperationBancaire> courante;
    LibelleEnCours libelle;
    qint64 premiereLigne = 0;
    Lignes lignes(contenu);
    const auto terminerEnregistrement = [&] {
        courante->Libelle = libelle.Prendre();
        ValiderOperation(std::move(*courante), premiereLigne, resultat);
        courante.reset();
    };
    QStringView ligne;
    while (lignes.Suivante(ligne)) {
        Avancer(lignes);
        ligne = Rogner(ligne);
        if (ligne.isEmpty() || ligne.front() == u'!')
            continue;
        if (ligne.front() == u'^') {
            if (courante)
                terminerEnregistrement();
            continue;
        }
        if (!courante) {
            courante.emplace();
            premiereLigne = lignes.Numero();
        }
        if (AppliquerChamp(*courante, libelle, ligne, lignes.Numero()))
            courante->LigneSource = premiereLigne;
    }
    if (courante)
        terminerEnregistrement();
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
        libelle.Remplacer(valeur);
        return true;
    case u'M':
        AjouterMemo(libelle, valeur, n);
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
