/*
 * Each override of the window factory first appends its own name to Appels, then hands its
 * arguments to the matching Quand… function when the test has set one. Without that function it
 * returns nullptr, nullopt or false, or does nothing, so the code under test sees a cancelled or
 * refused window. Appels keeps every call in order, repeats included, so a test can check which
 * windows were asked for and how often.
 */
#include "FabriqueFactice.h"

#include "outputs/RapportPdf.h"

#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace TestSupport {

std::unique_ptr<QWidget> FabriqueFactice::CreerFenetrePrincipale()
{
    Appels.append(u"CreerFenetrePrincipale"_s);
    // With no function set, no main window is made and nullptr is returned.
    return QuandCreerFenetrePrincipale ? QuandCreerFenetrePrincipale() : nullptr;
}

std::optional<Dossier> FabriqueFactice::SaisirDossier(QWidget *parent, const std::optional<Dossier> &dossier)
{
    Appels.append(u"SaisirDossier"_s);
    // nullopt is the same answer a cancelled entry form gives.
    return QuandSaisirDossier ? QuandSaisirDossier(parent, dossier) : std::nullopt;
}

std::optional<JournalBanque> FabriqueFactice::SaisirJournal(
    QWidget *parent, const std::optional<JournalBanque> &journal, const std::optional<Dossier> &dossier)
{
    Appels.append(u"SaisirJournal"_s);
    return QuandSaisirJournal ? QuandSaisirJournal(parent, journal, dossier) : std::nullopt;
}

void FabriqueFactice::OuvrirDossiers(QWidget *parent)
{
    Appels.append(u"OuvrirDossiers"_s);
    if (QuandOuvrirDossiers)
        QuandOuvrirDossiers(parent);
}

void FabriqueFactice::OuvrirJournaux(QWidget *parent)
{
    Appels.append(u"OuvrirJournaux"_s);
    if (QuandOuvrirJournaux)
        QuandOuvrirJournaux(parent);
}

void FabriqueFactice::OuvrirVentilations(QWidget *parent, qint64 dossierId)
{
    Appels.append(u"OuvrirVentilations"_s);
    // Stored before the function runs, and even when none is set, so the test can read the id
    // afterwards; QuandOuvrirVentilations itself never receives it.
    DossierVentilations = dossierId;
    if (QuandOuvrirVentilations)
        QuandOuvrirVentilations(parent);
}

void FabriqueFactice::OuvrirCopieVentilations(QWidget *parent, qint64 dossierId)
{
    Appels.append(u"OuvrirCopieVentilations"_s);
    // Unlike OuvrirVentilations, the id goes to the function and is not stored.
    if (QuandOuvrirCopieVentilations)
        QuandOuvrirCopieVentilations(parent, dossierId);
}

bool FabriqueFactice::DemanderMotDePasse(QWidget *parent, const Parametre &parametre)
{
    Appels.append(u"DemanderMotDePasse"_s);
    // Defaults to false, so the password is refused.
    return QuandDemanderMotDePasse ? QuandDemanderMotDePasse(parent, parametre) : false;
}

void FabriqueFactice::OuvrirParametres(QWidget *parent)
{
    Appels.append(u"OuvrirParametres"_s);
    if (QuandOuvrirParametres)
        QuandOuvrirParametres(parent);
}

void FabriqueFactice::OuvrirPremierLancement(QWidget *parent)
{
    Appels.append(u"OuvrirPremierLancement"_s);
    if (QuandOuvrirPremierLancement)
        QuandOuvrirPremierLancement(parent);
}

void FabriqueFactice::OuvrirApercuImpression(
    QWidget *parent, std::shared_ptr<RapportPdf> rapport, const QString &titre, const QString &nomPropose)
{
    Appels.append(u"OuvrirApercuImpression"_s);
    // The shared pointer is moved on to the function rather than copied.
    if (QuandOuvrirApercuImpression)
        QuandOuvrirApercuImpression(parent, std::move(rapport), titre, nomPropose);
}

void FabriqueFactice::OuvrirAideImportCoala(QWidget *parent, const LignesLot &ecritures)
{
    Appels.append(u"OuvrirAideImportCoala"_s);
    if (QuandOuvrirAideImportCoala)
        QuandOuvrirAideImportCoala(parent, ecritures);
}

void FabriqueFactice::OuvrirRapportErreur(const QString &message, const QString &rapport)
{
    Appels.append(u"OuvrirRapportErreur"_s);
    // There is no parent widget here; the message and the report are passed on as they are.
    if (QuandOuvrirRapportErreur)
        QuandOuvrirRapportErreur(message, rapport);
}

} // namespace TestSupport
