#include "production/AnalyseRegles.h"

#include "records/NormalisationTexte.h"

#include <QStringMatcher>
#include <utility>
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

qsizetype IndexRegleApplicable(const QList<RegleVentilation> &regles, const QString &libelle)
{
    const QString normalise = NormalisationTexte::NormaliserTexte(libelle);
    qsizetype candidat = -1;
    for (qsizetype i = 0; i < regles.size(); ++i) {
        const QString &motCle = regles[i].DeclencheurNormalise;
        if (!motCle.isEmpty() && normalise.contains(motCle, Qt::CaseInsensitive))
            candidat = i;
    }
    return candidat;
}

RapportConflits ConstruireRapportConflits(const QList<RegleVentilation> &regles)
{
    // Keywords are compared without regard to case: lower-case them once instead of at every comparison.
    struct MotCle
    {
        qsizetype Position;
        QString Texte;
    };
    std::vector<MotCle> motsCles;
    motsCles.reserve(static_cast<size_t>(regles.size()));
    for (qsizetype i = 0; i < regles.size(); ++i) {
        if (!regles[i].DeclencheurNormalise.isEmpty())
            motsCles.push_back({i, regles[i].DeclencheurNormalise.toLower()});
    }

    std::vector<std::pair<qsizetype, qsizetype>> paires;
    for (size_t a = 0; a < motsCles.size(); ++a) {
        const QStringMatcher anterieur(motsCles[a].Texte);
        const qsizetype longueur = motsCles[a].Texte.size();
        for (size_t b = a + 1; b < motsCles.size(); ++b) {
            const QString &posterieur = motsCles[b].Texte;
            if (posterieur.size() >= longueur && anterieur.indexIn(posterieur) >= 0)
                paires.emplace_back(motsCles[a].Position, motsCles[b].Position);
        }
    }

    const QString rang = u"  rang "_s;
    const QString ouvrant = u" « "_s;
    const QString separateur = u"  "_s;
    const QString fermant = u" »\n"_s;
    const QString contenu = u"  est contenu dans\n"_s;
    const QString consequence = u"  -> les libellés contenant « "_s;
    const QString versCompte = u" » iront au compte "_s;

    qsizetype taille = 0;
    for (const auto &[i, k] : paires) {
        const RegleVentilation &r = regles[i];
        const RegleVentilation &s = regles[k];
        taille += 1 + 2 * (rang.size() + 20 + ouvrant.size() + separateur.size() + fermant.size())
            + contenu.size() + consequence.size() + versCompte.size() + 1 + r.Declencheur.size()
            + r.CompteAffectation.size() + 2 * s.Declencheur.size() + 2 * s.CompteAffectation.size();
    }

    RapportConflits rapport;
    rapport.Nombre = static_cast<qint64>(paires.size());
    rapport.Texte.reserve(taille);
    QString &texte = rapport.Texte;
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
    for (const auto &[i, k] : paires) {
        const RegleVentilation &s = regles[k];
        texte += u'\n';
        nommer(i);
        texte += contenu;
        nommer(k);
        texte += consequence;
        texte += s.Declencheur;
        texte += versCompte;
        texte += s.CompteAffectation;
        texte += u'\n';
    }
    return rapport;
}

} // namespace AnalyseRegles
