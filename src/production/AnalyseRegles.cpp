#include "production/AnalyseRegles.h"

#include "records/NormalisationTexte.h"

#include <QStringMatcher>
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
    // Keywords are compared without regard to case: lower-case them once instead of at every comparison. Each
    // keyword's matcher is built once too, since it serves as the shorter side of pairs in both directions.
    // Each keyword also carries the set of its characters, folded onto 64 bits: a keyword holding a character
    // that the other lacks cannot be contained in it, which a comparison of the two sets tells without a search.
    struct MotCle
    {
        qsizetype Position;
        QString Texte;
        QStringMatcher Recherche;
        quint64 Caracteres;
    };
    std::vector<MotCle> motsCles;
    motsCles.reserve(static_cast<size_t>(regles.size()));
    for (qsizetype i = 0; i < regles.size(); ++i) {
        if (regles[i].DeclencheurNormalise.isEmpty())
            continue;
        const QString texte = regles[i].DeclencheurNormalise.toLower();
        quint64 caracteres = 0;
        for (const QChar c : texte)
            caracteres |= quint64(1) << ((quint32(c.unicode()) * 2654435761u) >> 26);
        motsCles.push_back({i, texte, QStringMatcher(texte), caracteres});
    }

    // Of two keywords only the shorter one (either one when both are as long) can be contained in the other, so
    // each pair costs at most one search, whichever of the two kinds it may turn out to be.
    struct Paire
    {
        qsizetype Anterieure;
        qsizetype Posterieure;
        bool JamaisAppliquee;
    };
    std::vector<Paire> paires;
    qint64 jamaisAppliquees = 0;
    for (size_t a = 0; a < motsCles.size(); ++a) {
        const MotCle &anterieur = motsCles[a];
        for (size_t b = a + 1; b < motsCles.size(); ++b) {
            const MotCle &posterieur = motsCles[b];
            if (posterieur.Texte.size() >= anterieur.Texte.size()) {
                if ((anterieur.Caracteres & ~posterieur.Caracteres) == 0
                    && anterieur.Recherche.indexIn(posterieur.Texte) >= 0)
                    paires.push_back({anterieur.Position, posterieur.Position, false});
            } else if ((posterieur.Caracteres & ~anterieur.Caracteres) == 0
                && posterieur.Recherche.indexIn(anterieur.Texte) >= 0) {
                paires.push_back({anterieur.Position, posterieur.Position, true});
                ++jamaisAppliquees;
            }
        }
    }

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

    qsizetype taille = 0;
    for (const Paire &p : paires) {
        const RegleVentilation &r = regles[p.Anterieure];
        const RegleVentilation &s = regles[p.Posterieure];
        taille += 1 + 2 * (rang.size() + 20 + ouvrant.size() + separateur.size() + fermant.size())
            + r.Declencheur.size() + r.CompteAffectation.size() + s.Declencheur.size()
            + s.CompteAffectation.size() + 1;
        taille += p.JamaisAppliquee ? contient.size() + jamais.size() + placer.size() + 40
                                    : contenu.size() + consequence.size() + versCompte.size()
                + s.Declencheur.size() + s.CompteAffectation.size();
    }

    RapportConflits rapport;
    rapport.Nombre = static_cast<qint64>(paires.size());
    rapport.NombreJamaisAppliquees = jamaisAppliquees;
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
    for (const Paire &p : paires) {
        texte += u'\n';
        nommer(p.Anterieure);
        texte += p.JamaisAppliquee ? contient : contenu;
        nommer(p.Posterieure);
        if (p.JamaisAppliquee) {
            texte += jamais;
            texte += QString::number(p.Anterieure + 1);
            texte += placer;
            texte += QString::number(p.Posterieure + 1);
        } else {
            const RegleVentilation &s = regles[p.Posterieure];
            texte += consequence;
            texte += s.Declencheur;
            texte += versCompte;
            texte += s.CompteAffectation;
        }
        texte += u'\n';
    }
    return rapport;
}

} // namespace AnalyseRegles
