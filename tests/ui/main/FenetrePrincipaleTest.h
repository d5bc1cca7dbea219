#pragma once

#include "import/IReleveParser.h"
#include "processing/ConversionService.h"
#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "support/EnvironnementFenetres.h"
#include "ui/main/WndMain.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

class QAbstractItemView;

// A gate at which a worker waits until the test opens it (or after a delay, from a thread of its own, when the
// test itself is to wait for the worker).
struct Loquet
{
    std::mutex Verrou;
    std::condition_variable Condition;
    bool Ouvert = false;
    bool Atteint = false;  // the worker has come to the gate
    bool Franchi = false;  // and gone through it
    bool SurUnFil = false; // on a thread other than the GUI's

    void Attendre();
    void Ouvrir();
    bool EstAtteint();
    bool EstFranchi();
};

// A statement reader that gives `Nombre` operations and `Avertissements` warnings once its gate is open.
class LecteurRetenu : public IReleveParser
{
public:
    LecteurRetenu(std::shared_ptr<Loquet> loquet, qsizetype nombre, qsizetype avertissements);
    QList<OperationBancaire> Analyser(const QString &fichier) override;
    QString DerniereErreur() const override { return {}; }
    const QStringList &Erreurs() const override { return mErreurs; }
    QString NomFormat() const override { return QStringLiteral("QIF"); }

private:
    std::shared_ptr<Loquet> mLoquet;
    qsizetype mNombre = 0;
    qsizetype mAvertissements = 0;
    QStringList mErreurs;
};

// A conversion service whose run a test drives step by step: Executer shows each step of its script, then waits
// until the test lets it go on (Avancer); at the end it raises or answers the results set in advance.
struct PiloteService
{
    std::mutex Verrou;
    std::condition_variable Condition;
    int Jetons = 0;
    QString Etape;
    qint64 Pourcentage = 0;

    QList<std::pair<QString, qint64>> Script {{QStringLiteral("Lecture du relevé"), 15}};
    bool Reussi = true;
    bool Lever = false;
    QString Erreur;
    QStringList Avertissements;
    LignesLot Ecritures;
    std::optional<LotTraitement> Lot;
    qint64 NbVentilees = 0;
    qint64 NbEnAttente = 0;
    std::atomic<int> Executions = 0;
    std::atomic<bool> Termine = false; // Executer has returned or raised
    QString FichierRecu;
    QString CompteRecu;            // the account chosen for the last run
    QString CompteLu;              // what the run says it read
    bool VentilationRecue = false; // the options of the last run
    bool SansCentralisationRecue = false;

    // Lets the run pass one more step (or finish, after its last step).
    void Avancer(int n = 1);
    void Attendre();
};

class ServiceFactice : public ConversionService
{
public:
    explicit ServiceFactice(std::shared_ptr<PiloteService> pilote);

    const QStringList &Avertissements() const override { return mAvertissements; }
    QString DerniereErreur() const override { return mErreur; }
    const LignesLot &Ecritures() const override { return mEcritures; }
    QString EtapeCourante() const override;
    bool Executer(const QString &fichier, const Dossier *dossier, const JournalBanque *journal,
        const Parametre *parametres, bool appliquerRegles, bool sansCentralisation) override;
    const std::optional<LotTraitement> &Lot() const override { return mLot; }
    qint64 NbEnAttente() const override { return mNbEnAttente; }
    qint64 NbVentilees() const override { return mNbVentilees; }
    qint64 Pourcentage() const override;
    qint64 Avancement() const override { return Pourcentage() * 10; }
    bool Reussi() const override { return mReussi; }
    QString CompteLu() const override { return mCompteLu; }

private:
    std::shared_ptr<PiloteService> mPilote;
    QList<std::shared_ptr<Loquet>> mLoquets;
    QStringList mAvertissements;
    QString mErreur;
    LignesLot mEcritures;
    std::optional<LotTraitement> mLot;
    qint64 mNbEnAttente = 0;
    qint64 mNbVentilees = 0;
    bool mReussi = false;
    QString mCompteLu;
};

// Entry lines for the preview and the totals: `n` pairs of a debit and a credit of the amount.
QList<LigneEcriture> LignesEquilibrees(int n, qint64 montantCts);

// A main window on a temporary database, with fake dialogs and factory, opened as the application opens it.
class FenetrePrincipaleTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Dossier AjouterDossier(
        const QString &nom, const QString &compteAttente = QStringLiteral("471000"), bool actif = true);
    JournalBanque AjouterJournal(qint64 dossierId, const QString &nom, const QString &code,
        const QString &compteBanque = QStringLiteral("512000"), bool actif = true);
    void AjouterRegle(qint64 dossierId, const QString &motCle, const QString &compte);
    void AssistantTermine(bool termine);
    // A copy of a fixture statement in the temporary folder.
    QString Releve(const QString &fixture, const QString &nom = QString());
    // Page 0 as a firm finds it: "SARL Martin" (journal "Banque Populaire", one rule) and "Cabinet Dupont" (journal
    // "Crédit Agricole"), a QIF statement, and a fake run whose batch balances.
    struct DeuxDossiers
    {
        Dossier Martin;
        JournalBanque Banque;
        QString Releve;
    };
    DeuxDossiers PreparerDeuxDossiers();

    // Creates and shows the window, and waits until its opening has run.
    WndMain &Ouvrir();
    // Resizes the window so that its content area is w x h.
    void TaillerContenu(int w, int h);
    // Rectangle of a control in the content area's coordinates.
    QRect Rect(const QString &nom);

    template <typename T> T *C(const QString &nom)
    {
        T *controle = mFenetre->findChild<T *>(nom);
        EXPECT_NE(controle, nullptr) << nom.toStdString();
        return controle;
    }
    QStringList Lignes(const QString &liste, int colonne);
    QStringList ElementsCombo(const QString &nom);
    QString CouleurTexte(const QString &nom);

    // Chooses client file row d, journal row j and the file on page 0.
    void Choisir(int d, int j, const QString &fichier);
    // Waits until the window shows the end of a run.
    bool AttendreFinTraitement(int delaiMs = 10000);
    // Waits until the options page shows the count of its read of the statement.
    bool AttendreDecompte();
    // "Étape suivante" from page 0, then the options page's count.
    void AllerAuxOptions();
    // Presses Tab (Shift+Tab when `arriere`) `pas` times from the focused control; the objectName of each control
    // reached.
    static QStringList Tabuler(int pas, bool arriere = false);
    // "Exporter en Excel", then the end of the export.
    void Exporter();
    // "Aperçu avant impression", then the end of the report's building.
    void Apercevoir();
    std::shared_ptr<PiloteService> InstallerServiceFactice();
    // The options page reads through a LecteurRetenu of `nombre` operations held at the gate returned.
    std::shared_ptr<Loquet> InstallerLecteurRetenu(qsizetype nombre, qsizetype avertissements = 0);
    // The Excel export waits at the gate returned, then writes its workbook.
    std::shared_ptr<Loquet> InstallerEcritureRetenue();

    TestSupport::EnvironnementFenetres mEnv;
    // Addresses requested by the update checks; no request is ever answered.
    std::shared_ptr<QList<QUrl>> mRequetesMiseAJour = std::make_shared<QList<QUrl>>();
    std::shared_ptr<PiloteService> mPilote;
    QList<std::shared_ptr<Loquet>> mLoquets;
    std::unique_ptr<WndMain> mFenetre;
};
