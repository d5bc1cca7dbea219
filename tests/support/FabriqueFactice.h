#pragma once

#include "ui/common/FabriqueFenetres.h"

#include <QStringList>
#include <functional>

namespace TestSupport {

// A window factory for tests: opens nothing, records the name of each call in Appels, and answers through the
// function a test sets for that window (by default: cancelled, refused, nothing shown).
class FabriqueFactice : public FabriqueFenetres
{
public:
    QStringList Appels;

    std::function<std::unique_ptr<QWidget>()> QuandCreerFenetrePrincipale;
    std::function<std::optional<Dossier>(QWidget *, const std::optional<Dossier> &)> QuandSaisirDossier;
    std::function<std::optional<JournalBanque>(
        QWidget *, const std::optional<JournalBanque> &, const std::optional<Dossier> &)>
        QuandSaisirJournal;
    std::function<void(QWidget *)> QuandOuvrirDossiers;
    std::function<void(QWidget *)> QuandOuvrirJournaux;
    std::function<void(QWidget *)> QuandOuvrirVentilations;
    // The client file the last rules window was asked to open on (0 for none), -1 before any.
    qint64 DossierVentilations = -1;
    std::function<void(QWidget *, qint64)> QuandOuvrirCopieVentilations;
    std::function<bool(QWidget *, const Parametre &)> QuandDemanderMotDePasse;
    std::function<void(QWidget *)> QuandOuvrirParametres;
    std::function<void(QWidget *)> QuandOuvrirPremierLancement;
    std::function<void(QWidget *, std::shared_ptr<RapportPdf>, const QString &, const QString &)>
        QuandOuvrirApercuImpression;
    std::function<void(QWidget *, const LignesLot &)> QuandOuvrirAideImportCoala;
    std::function<void(const QString &, const QString &)> QuandOuvrirRapportErreur;

    std::unique_ptr<QWidget> CreerFenetrePrincipale() override;
    std::optional<Dossier> SaisirDossier(QWidget *parent, const std::optional<Dossier> &dossier) override;
    std::optional<JournalBanque> SaisirJournal(QWidget *parent, const std::optional<JournalBanque> &journal,
        const std::optional<Dossier> &dossier) override;
    void OuvrirDossiers(QWidget *parent) override;
    void OuvrirJournaux(QWidget *parent) override;
    void OuvrirVentilations(QWidget *parent, qint64 dossierId) override;
    void OuvrirCopieVentilations(QWidget *parent, qint64 dossierId) override;
    bool DemanderMotDePasse(QWidget *parent, const Parametre &parametre) override;
    void OuvrirParametres(QWidget *parent) override;
    void OuvrirPremierLancement(QWidget *parent) override;
    void OuvrirApercuImpression(QWidget *parent, std::shared_ptr<RapportPdf> rapport, const QString &titre,
        const QString &nomPropose) override;
    void OuvrirAideImportCoala(QWidget *parent, const LignesLot &ecritures) override;
    void OuvrirRapportErreur(const QString &message, const QString &rapport) override;
};

} // namespace TestSupport
