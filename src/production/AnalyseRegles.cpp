#include "production/AnalyseRegles.h"

#include "import/EntitesCaracteres.h"
#include "production/InclusionsMotsCles.h"
#include "records/NormalisationTexte.h"

#include <QHash>
#include <QStringMatcher>
#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace AnalyseRegles {

QList<qsizetype> Filtrer(
    const QList<RegleVentilation> &regles, const QList<QString> &comptesNormalises, const QString &filtre)
{
    QList<qsizetype> positions;
    positions.reserve(regles.size());
    if (filtre.isEmpty()) {
        for (qsizetype i = 0; i < regles.size(); ++i)
            positions.append(i);
        return positions;
    }
    const QStringMatcher recherche(filtre);
    for (qsizetype i = 0; i < regles.size(); ++i) {
        if (recherche.indexIn(regles[i].DeclencheurNormalise) >= 0
            || (i < comptesNormalises.size() && recherche.indexIn(comptesNormalises[i]) >= 0))
            positions.append(i);
    }
    return positions;
}

QString MotCleCompare(const RegleVentilation &regle)
{
    if (!EntitesCaracteres::PeutContenir(regle.DeclencheurNormalise))
        return regle.DeclencheurNormalise;
    return NormalisationTexte::NormaliserTexte(EntitesCaracteres::Decoder(regle.DeclencheurNormalise));
}

qsizetype IndexRegleApplicable(const QList<RegleVentilation> &regles, const QString &libelle)
{
    const QString normalise = NormalisationTexte::NormaliserTexte(libelle);
    qsizetype candidat = -1;
    for (qsizetype i = 0; i < regles.size(); ++i) {
        const QString motCle = MotCleCompare(regles[i]);
        if (!motCle.isEmpty() && normalise.contains(motCle, Qt::CaseInsensitive))
            candidat = i;
    }
    return candidat;
}

namespace {

enum class Sorte : quint8 {
    Contenu, // the earlier keyword lies in a longer later one
    Egal,    // equal keywords: the later rule decides, the earlier one never does
    Contient // the earlier keyword contains a shorter later one: the earlier rule never decides
};

qsizetype NombreDeChiffres(qsizetype valeur)
{
    qsizetype chiffres = 1;
    for (; valeur >= 10; valeur /= 10)
        ++chiffres;
    return chiffres;
}

} // namespace

RapportConflits ConstruireRapportConflits(
    const QList<RegleVentilation> &regles, const std::atomic<bool> *arret, const LimitesRapport &limites)
{
    const auto arreter = [arret] { return arret && arret->load(std::memory_order_relaxed); };
    RapportConflits interrompu;
    interrompu.Interrompu = true;

    // Keywords are compared without regard to case: lower-cased once. Equal keywords are one text here, with the
    // positions of their rules in ascending order.
    const qsizetype n = regles.size();
    std::vector<QString> textes;
    std::vector<std::vector<qsizetype>> positions;
    std::vector<qint32> distinctDe(static_cast<size_t>(n), -1);
    {
        QHash<QString, qint32> index;
        for (qsizetype i = 0; i < n; ++i) {
            if ((i & 0x3FF) == 0 && arreter())
                return interrompu;
            QString texte = MotCleCompare(regles[i]).toLower();
            if (texte.isEmpty())
                continue;
            auto trouve = index.find(texte);
            if (trouve == index.end()) {
                trouve = index.insert(texte, static_cast<qint32>(textes.size()));
                textes.push_back(std::move(texte));
                positions.emplace_back();
            }
            distinctDe[static_cast<size_t>(i)] = trouve.value();
            positions[static_cast<size_t>(trouve.value())].push_back(i);
        }
    }
    if (arreter())
        return interrompu;

    RapportConflits rapport;
    // The pairs whose earlier rule is at each position: they tell where the listed pairs end.
    std::vector<qint64> parPosition(static_cast<size_t>(n), 0);
    for (const std::vector<qsizetype> &groupe : positions) {
        const auto m = static_cast<qint64>(groupe.size());
        rapport.Nombre += m * (m - 1) / 2;
        rapport.NombreJamaisAppliquees += m * (m - 1) / 2;
        for (size_t j = 0; j < groupe.size(); ++j)
            parPosition[static_cast<size_t>(groupe[j])] += m - 1 - static_cast<qint64>(j);
    }

    // The relations between different keywords (the shorter one, the longer one holding it), kept while they are
    // few enough to serve the listing; else found again once the listing's end is known.
    const qint64 relationsMax = limites.PairesMax + n;
    std::vector<std::pair<qint32, qint32>> relations;
    bool relationsCompletes = true;
    // Its building reads the stop too: for long keywords it is most of the analysis.
    InclusionsMotsCles automate(textes, arret);
    if (automate.Interrompu())
        return interrompu;
    for (qint32 d = 0; d < static_cast<qint32>(textes.size()); ++d) {
        if (arreter())
            return interrompu;
        const std::vector<qsizetype> &contenants = positions[static_cast<size_t>(d)];
        const bool fini = automate.Parcourir(
            d,
            [&](qint32 motCle) {
                const std::vector<qsizetype> &contenus = positions[static_cast<size_t>(motCle)];
                rapport.Nombre += static_cast<qint64>(contenus.size() * contenants.size());
                // A rule of the longer keyword placed before a rule of the shorter one never decides.
                size_t avant = 0;
                for (const qsizetype q : contenants) {
                    while (avant < contenus.size() && contenus[avant] < q)
                        ++avant;
                    const auto apres = static_cast<qint64>(contenus.size() - avant);
                    parPosition[static_cast<size_t>(q)] += apres;
                    rapport.NombreJamaisAppliquees += apres;
                }
                size_t devant = 0;
                for (const qsizetype p : contenus) {
                    while (devant < contenants.size() && contenants[devant] < p)
                        ++devant;
                    parPosition[static_cast<size_t>(p)] += static_cast<qint64>(contenants.size() - devant);
                }
                if (relationsCompletes) {
                    if (static_cast<qint64>(relations.size()) < relationsMax)
                        relations.emplace_back(motCle, d);
                    else
                        relationsCompletes = false;
                }
            },
            arreter);
        if (!fini)
            return interrompu;
    }

    // The listing ends at the first position where the pairs listed before it and its own reach the limit.
    qsizetype derniere = n - 1;
    qint64 cumul = 0;
    for (qsizetype i = 0; i < n; ++i) {
        cumul += parPosition[static_cast<size_t>(i)];
        if (cumul >= limites.PairesMax) {
            derniere = i;
            break;
        }
    }
    const auto listee = [&](qint32 a, qint32 b) {
        return std::min(positions[static_cast<size_t>(a)].front(), positions[static_cast<size_t>(b)].front())
            <= derniere;
    };
    if (!relationsCompletes) {
        // Only the relations of pairs listed are kept: each gives a pair whose earlier rule is at most `derniere`,
        // so they are no more than the pairs listed plus those of one position.
        relations.clear();
        automate.OublierMarques();
        for (qint32 d = 0; d < static_cast<qint32>(textes.size()); ++d) {
            if (arreter())
                return interrompu;
            const bool fini = automate.Parcourir(
                d,
                [&](qint32 motCle) {
                    if (listee(motCle, d))
                        relations.emplace_back(motCle, d);
                },
                arreter);
            if (!fini)
                return interrompu;
        }
    }
    // For each keyword, the other keywords related to it, and whether the other one is the longer.
    std::vector<std::vector<std::pair<qint32, bool>>> voisins(textes.size());
    for (const auto &[court, long_] : relations) {
        if (!listee(court, long_))
            continue;
        voisins[static_cast<size_t>(court)].emplace_back(long_, true);
        voisins[static_cast<size_t>(long_)].emplace_back(court, false);
    }
    relations = {};

    const QString rang = u"  rang "_s;
    const QString ouvrant = u" « "_s;
    const QString separateur = u"  "_s;
    const QString fermant = u" »\n"_s;
    const QString contenu = u"  est contenu dans\n"_s;
    const QString consequence = u"  -> les libellés contenant « "_s;
    const QString versCompte = u" » iront au compte "_s;
    const QString contient = u"  contient\n"_s;
    const QString jamais = u"  -> la règle de rang "_s;
    const QString placer = u" ne s'applique jamais : placez-la après la règle de rang "_s;
    const QString memeMotCle = u" ne s'applique jamais : la règle de rang "_s;
    const QString passeApres = u" a le même mot-clé et passe après elle\n"_s;

    const auto tailleNom = [&](qsizetype position) {
        const RegleVentilation &r = regles[position];
        return rang.size() + NombreDeChiffres(position + 1) + ouvrant.size() + r.Declencheur.size()
            + separateur.size() + r.CompteAffectation.size() + fermant.size();
    };
    const auto tailleBloc = [&](qsizetype a, qsizetype b, Sorte sorte) {
        qsizetype taille = 2 + tailleNom(a) + tailleNom(b);
        const qsizetype chiffres = NombreDeChiffres(a + 1) + NombreDeChiffres(b + 1);
        if (sorte == Sorte::Contient)
            return taille + contient.size() + jamais.size() + placer.size() + chiffres;
        const RegleVentilation &s = regles[b];
        taille += contenu.size() + consequence.size() + versCompte.size() + s.Declencheur.size()
            + s.CompteAffectation.size();
        if (sorte == Sorte::Egal)
            taille += jamais.size() + memeMotCle.size() + passeApres.size() + chiffres;
        return taille;
    };

    struct Paire
    {
        qsizetype Anterieure;
        qsizetype Posterieure;
        Sorte Genre;
    };
    std::vector<Paire> paires;
    qsizetype taille = 0;
    // Room kept for the line that counts the pairs left out.
    const qsizetype place = limites.CaracteresMax - 200;
    std::vector<std::pair<qsizetype, Sorte>> partenaires;
    bool plein = false;
    for (qsizetype i = 0; i <= derniere && !plein; ++i) {
        const qint32 d = distinctDe[static_cast<size_t>(i)];
        if (d < 0)
            continue;
        if (arreter())
            return interrompu;
        partenaires.clear();
        const auto ajouter = [&](const std::vector<qsizetype> &autres, Sorte sorte) {
            for (auto k = std::upper_bound(autres.begin(), autres.end(), i); k != autres.end(); ++k)
                partenaires.emplace_back(*k, sorte);
        };
        ajouter(positions[static_cast<size_t>(d)], Sorte::Egal);
        for (const auto &[autre, plusLong] : voisins[static_cast<size_t>(d)])
            ajouter(positions[static_cast<size_t>(autre)], plusLong ? Sorte::Contenu : Sorte::Contient);
        std::sort(partenaires.begin(), partenaires.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[k, sorte] : partenaires) {
            const qsizetype bloc = tailleBloc(i, k, sorte);
            if (static_cast<qint64>(paires.size()) >= limites.PairesMax || taille + bloc > place) {
                plein = true;
                break;
            }
            paires.push_back({i, k, sorte});
            taille += bloc;
        }
    }
    voisins = {};
    rapport.NombreListees = static_cast<qint64>(paires.size());

    QString &texte = rapport.Texte;
    texte.reserve(taille + (rapport.Nombre > rapport.NombreListees ? 200 : 0));
    // Names a rule of a pair as the report does: its rank, then its keyword and account between « ».
    const auto nommer = [&](qsizetype position) {
        const RegleVentilation &regle = regles[position];
        texte += rang;
        texte += QString::number(position + 1);
        texte += ouvrant;
        texte += regle.Declencheur;
        texte += separateur;
        texte += regle.CompteAffectation;
        texte += fermant;
    };
    for (size_t j = 0; j < paires.size(); ++j) {
        if ((j & 0x3FF) == 0 && arreter())
            return interrompu;
        const Paire &p = paires[j];
        texte += u'\n';
        nommer(p.Anterieure);
        texte += p.Genre == Sorte::Contient ? contient : contenu;
        nommer(p.Posterieure);
        if (p.Genre == Sorte::Contient) {
            texte += jamais;
            texte += QString::number(p.Anterieure + 1);
            texte += placer;
            texte += QString::number(p.Posterieure + 1);
            texte += u'\n';
            continue;
        }
        const RegleVentilation &s = regles[p.Posterieure];
        texte += consequence;
        texte += s.Declencheur;
        texte += versCompte;
        texte += s.CompteAffectation;
        texte += u'\n';
        if (p.Genre == Sorte::Egal) {
            texte += jamais;
            texte += QString::number(p.Anterieure + 1);
            texte += memeMotCle;
            texte += QString::number(p.Posterieure + 1);
            texte += passeApres;
        }
    }
    if (rapport.Nombre > rapport.NombreListees)
        texte += u"\n  ("_s + QString::number(rapport.Nombre - rapport.NombreListees)
            + u" autre(s) recouvrement(s) non listé(s) ici : le nombre annoncé les compte tous.)\n"_s;
    return rapport;
}

} // namespace AnalyseRegles
