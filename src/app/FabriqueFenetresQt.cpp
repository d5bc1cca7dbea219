/*
 * Each override forwards its arguments unchanged to the static function of the same name in one
 * window folder (FenetresPrincipales, FenetresClients, FenetresRegles, FenetresParametres or
 * FenetresCommunes) and passes its result back as it comes. The class keeps no state, so calls may
 * come in any order. To change how a window opens, change the folder's function, not this routing.
 */
#include "app/FabriqueFenetresQt.h"

#include "ui/clients/FenetresClients.h"
#include "ui/common/fenetres/FenetresCommunes.h"
#include "ui/main/FenetresPrincipales.h"
#include "ui/rules/FenetresRegles.h"
#include "ui/settings/FenetresParametres.h"

#include <QWidget>

// The main window's ownership passes to the caller through the unique_ptr.
std::unique_ptr<QWidget> FabriqueFenetresQt::CreerFenetrePrincipale()
{
    return FenetresPrincipales::CreerFenetrePrincipale();
}

std::optional<Dossier> FabriqueFenetresQt::SaisirDossier(
    QWidget *parent, const std::optional<Dossier> &dossier)
{
    return FenetresClients::SaisirDossier(parent, dossier);
}

// Both the journal and the folder are optional, and both are handed on as given.
std::optional<JournalBanque> FabriqueFenetresQt::SaisirJournal(
    QWidget *parent, const std::optional<JournalBanque> &journal, const std::optional<Dossier> &dossier)
{
    return FenetresClients::SaisirJournal(parent, journal, dossier);
}

void FabriqueFenetresQt::OuvrirDossiers(QWidget *parent)
{
    FenetresClients::OuvrirDossiers(parent);
}

void FabriqueFenetresQt::OuvrirJournaux(QWidget *parent)
{
    FenetresClients::OuvrirJournaux(parent);
}

// The folder's identifier is passed on without any check here.
void FabriqueFenetresQt::OuvrirVentilations(QWidget *parent, qint64 dossierId)
{
    FenetresRegles::OuvrirVentilations(parent, dossierId);
}

void FabriqueFenetresQt::OuvrirCopieVentilations(QWidget *parent, qint64 dossierId)
{
    FenetresRegles::OuvrirCopieVentilations(parent, dossierId);
}

bool FabriqueFenetresQt::DemanderMotDePasse(QWidget *parent, const Parametre &parametre)
{
    return FenetresParametres::DemanderMotDePasse(parent, parametre);
}

void FabriqueFenetresQt::OuvrirParametres(QWidget *parent)
{
    FenetresParametres::OuvrirParametres(parent);
}

void FabriqueFenetresQt::OuvrirPremierLancement(QWidget *parent)
{
    FenetresParametres::OuvrirPremierLancement(parent);
}

void FabriqueFenetresQt::OuvrirApercuImpression(
    QWidget *parent, std::shared_ptr<RapportPdf> rapport, const QString &titre, const QString &nomPropose)
{
    // The shared_ptr is taken by value and moved on, so the preview shares ownership of the report
    // without an extra copy of the pointer.
    FenetresCommunes::OuvrirApercuImpression(parent, std::move(rapport), titre, nomPropose);
}

void FabriqueFenetresQt::OuvrirAideImportCoala(QWidget *parent, const LignesLot &ecritures)
{
    FenetresCommunes::OuvrirAideImportCoala(parent, ecritures);
}

// This is the only window here opened without a parent widget.
void FabriqueFenetresQt::OuvrirRapportErreur(const QString &message, const QString &rapport)
{
    FenetresCommunes::OuvrirRapportErreur(message, rapport);
}
