/*
 * These overrides are the whole of the class, which has no fields. Each one matches a pure routing
 * in FabriqueFenetresQt.cpp, so a signature changed in FabriqueFenetres must be changed both here
 * and there.
 */
#pragma once

#include "ui/common/FabriqueFenetres.h"

// The application's window factory: each window folder says how its windows are opened; this class only routes.
class FabriqueFenetresQt : public FabriqueFenetres
{
public:
    std::unique_ptr<QWidget> CreerFenetrePrincipale() override;
    std::optional<Dossier> SaisirDossier(QWidget *parent, const std::optional<Dossier> &dossier) override;
    // The folder comes after the journal, and both may be empty.
    std::optional<JournalBanque> SaisirJournal(QWidget *parent, const std::optional<JournalBanque> &journal,
        const std::optional<Dossier> &dossier) override;
    void OuvrirDossiers(QWidget *parent) override;
    void OuvrirJournaux(QWidget *parent) override;
    void OuvrirVentilations(QWidget *parent, qint64 dossierId) override;
    void OuvrirCopieVentilations(QWidget *parent, qint64 dossierId) override;
    // The answer is the one FenetresParametres gives, unchanged.
    bool DemanderMotDePasse(QWidget *parent, const Parametre &parametre) override;
    void OuvrirParametres(QWidget *parent) override;
    void OuvrirPremierLancement(QWidget *parent) override;
    void OuvrirApercuImpression(QWidget *parent, std::shared_ptr<RapportPdf> rapport, const QString &titre,
        const QString &nomPropose) override;
    // The lines to import go to the help window by reference.
    void OuvrirAideImportCoala(QWidget *parent, const LignesLot &ecritures) override;
    void OuvrirRapportErreur(const QString &message, const QString &rapport) override;
};
