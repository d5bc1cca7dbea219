#include "production/VentilationService.h"

#include "import/EntitesCaracteres.h"
#include "records/NormalisationTexte.h"

#include <algorithm>

namespace {

// Each keyword with its character references decoded, as the statement readers decode labels: a keyword
// typed as a label used to read ("H&amp;M") matches the label as it now reads ("H&M").
QStringList DeclencheursNormalises(const QList<RegleVentilation> &regles, bool ignorerAccents)
{
    QStringList declencheurs;
    declencheurs.reserve(regles.size());
    for (const RegleVentilation &regle : regles)
        declencheurs.append(NormalisationTexte::NormaliserSelonOption(
            EntitesCaracteres::DecoderSiBesoin(regle.Declencheur), ignorerAccents));
    return declencheurs;
}

} // namespace

VentilationService::VentilationService(
    const QList<RegleVentilation> &regles, const QString &compteAttente, bool ignorerAccents)
    : mRegles(regles)
    , mDeclencheurs(DeclencheursNormalises(regles, ignorerAccents))
    , mCompteAttente(compteAttente.trimmed())
    , mIgnorerAccents(ignorerAccents)
    , mRecherche(mDeclencheurs)
{
    mComptesAffectation.reserve(mRegles.size());
    for (const RegleVentilation &regle : mRegles)
        mComptesAffectation.append(regle.CompteAffectation.trimmed());
}

QString VentilationService::TexteRecherche(const QString &libelle) const
{
    // Most bank labels are plain ASCII. For such a label the normal form only lower-cases A to Z, which the
    // case-blind search does anyway, and trims the outer blanks, which no occurrence can reach since every
    // keyword is itself trimmed and not empty. So the label is searched as it stands, without the copies that
    // normalising costs; the answers are the same.
    const bool ascii
        = std::all_of(libelle.cbegin(), libelle.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? libelle : NormalisationTexte::NormaliserSelonOption(libelle, mIgnorerAccents);
}

qsizetype VentilationService::IndexRegleApplicable(const QString &libelle) const
{
    return mRecherche.DernierMotTrouve(TexteRecherche(libelle));
}

void VentilationService::Appliquer(QList<OperationBancaire> &operations)
{
    mNbVentilees = 0;
    mNbAttente = 0;
    // One pass over each normalised label gives both its deciding rule and every rule that recognises it.
    RechercheMotsCles::Releve releve(mRecherche);
    for (OperationBancaire &operation : operations) {
        if (operation.Ignoree)
            continue;
        const qsizetype index = releve.Noter(TexteRecherche(operation.Libelle));
        if (index >= 0) {
            operation.CompteAffecte = mComptesAffectation.at(index);
            operation.Ventilee = true;
            ++mNbVentilees;
        } else {
            operation.CompteAffecte = mCompteAttente;
            operation.Ventilee = false;
            ++mNbAttente;
        }
    }
    mTrouveesDernierAppliquer = releve.MotsTrouves();
}

QString VentilationService::CompteAttente() const
{
    return mCompteAttente;
}

qint64 VentilationService::NbEnAttente() const
{
    return mNbAttente;
}

qint64 VentilationService::NbRegles() const
{
    return mRegles.size();
}

qint64 VentilationService::NbVentilees() const
{
    return mNbVentilees;
}

std::optional<RegleVentilation> VentilationService::RegleApplicable(const QString &libelle) const
{
    const qsizetype index = IndexRegleApplicable(libelle);
    if (index < 0)
        return std::nullopt;
    return mRegles.at(index);
}

QList<RegleVentilation> VentilationService::ReglesInactives(const QList<OperationBancaire> &operations) const
{
    RechercheMotsCles::Releve releve(mRecherche);
    for (const OperationBancaire &operation : operations)
        if (!operation.Ignoree)
            releve.Noter(TexteRecherche(operation.Libelle));

    return ReglesNonTrouvees(releve.MotsTrouves());
}

QList<RegleVentilation> VentilationService::ReglesInactivesDuDernierAppliquer() const
{
    return ReglesNonTrouvees(mTrouveesDernierAppliquer);
}

QList<RegleVentilation> VentilationService::ReglesNonTrouvees(const std::vector<bool> &trouvees) const
{
    QList<RegleVentilation> inactives;
    for (qsizetype j = 0; j < mRegles.size(); ++j)
        if (size_t(j) >= trouvees.size() || !trouvees[size_t(j)])
            inactives.append(mRegles.at(j));
    return inactives;
}
