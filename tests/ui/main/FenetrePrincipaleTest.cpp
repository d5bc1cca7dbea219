/*
 * Supports the main window's UI tests with a fixture and fakes that let a test control when work
 * runs. SetUp marks the setup assistant as done and installs an HTTP client for the update check
 * that never answers. The helpers fill the test database with client files, journals and rules,
 * open WndMain, and read its controls by object name. A fake conversion service follows a script
 * in a shared PiloteService and waits for one token per step, so the test moves the run forward
 * with Avancer. Loquet holds back a statement read or an XLSX write until it is opened, and
 * TearDown releases every pilot and latch before it closes the window and restores each replaced
 * factory.
 */
#include "FenetrePrincipaleTest.h"

#include "import/FormatReleve.h"
#include "outputs/ExportXlsx.h"
#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/ParametreRepository.h"
#include "storage/VentilationRepository.h"
#include "support/DossierTemporaire.h"
#include "ui/common/fenetres/ClientHttp.h"
#include "ui/common/fenetres/MiseAJour.h"
#include "ui/main/DecompteReleve.h"
#include "ui/main/ExecutionTraitement.h"
#include "ui/main/ModeleApercu.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

// Adds n tokens under the lock, then wakes every waiter. Each token lets the fake service pass one
// scripted step, so Avancer(2) releases two steps.
void PiloteService::Avancer(int n)
{
    {
        std::lock_guard verrou(Verrou);
        Jetons += n;
    }
    Condition.notify_all();
}

void PiloteService::Attendre()
{
    // The predicate makes the wait return at once for tokens given before the call, and it guards
    // against spurious wakeups. One token is consumed for each return.
    std::unique_lock verrou(Verrou);
    Condition.wait(verrou, [this] { return Jetons > 0; });
    --Jetons;
}

// Everything a run reports comes from the shared pilot. The base is only built with
// Environnement::Base and a null second argument.
ServiceFactice::ServiceFactice(std::shared_ptr<PiloteService> pilote)
    : ConversionService(Environnement::Base, nullptr)
    , mPilote(std::move(pilote))
{
}

QString ServiceFactice::EtapeCourante() const
{
    // This takes the lock that Executer holds when it publishes a step, so a poll never reads a
    // half-written string.
    std::lock_guard verrou(mPilote->Verrou);
    return mPilote->Etape;
}

qint64 ServiceFactice::Pourcentage() const
{
    std::lock_guard verrou(mPilote->Verrou);
    return mPilote->Pourcentage;
}

// Records the arguments it was given, then walks the script. For each (step, percent) pair it
// publishes both values and blocks for one token. With three entries, the test must call Avancer
// three times before the results are copied. When Lever is set, it ends by throwing
// ErreurBaseDeDonnees instead.
bool ServiceFactice::Executer(const QString &fichier, const Dossier *, const JournalBanque *,
    const Parametre *, bool appliquerRegles, bool sansCentralisation)
{
    ++mPilote->Executions;
    mPilote->FichierRecu = fichier;
    mPilote->CompteRecu = Compte();
    mPilote->VentilationRecue = appliquerRegles;
    mPilote->SansCentralisationRecue = sansCentralisation;
    for (const auto &[etape, pourcentage] : mPilote->Script) {
        {
            std::lock_guard verrou(mPilote->Verrou);
            mPilote->Etape = etape;
            mPilote->Pourcentage = pourcentage;
        }
        mPilote->Attendre();
    }
    if (mPilote->Lever) {
        // Termine is set before the throw, so a test that waits on it also sees a run that ended
        // in failure.
        mPilote->Termine = true;
        throw ErreurBaseDeDonnees(u"disque plein"_s);
    }
    // The scripted results reach the service's own members only after every step has been passed.
    mAvertissements = mPilote->Avertissements;
    mErreur = mPilote->Erreur;
    mEcritures = mPilote->Ecritures;
    mLot = mPilote->Lot;
    mNbVentilees = mPilote->NbVentilees;
    mNbEnAttente = mPilote->NbEnAttente;
    mReussi = mPilote->Reussi;
    mCompteLu = mPilote->CompteLu;
    {
        std::lock_guard verrou(mPilote->Verrou);
        // On success the final step reads "Terminé" at 100. On failure it reads "Interrompu" and
        // keeps the last scripted percent.
        mPilote->Etape = mReussi ? u"Terminé"_s : u"Interrompu"_s;
        if (mReussi)
            mPilote->Pourcentage = 100;
    }
    mPilote->Termine = true;
    return mReussi;
}

void Loquet::Attendre()
{
    std::unique_lock verrou(Verrou);
    Atteint = true;
    // A test can check this flag to confirm that the held work ran on a thread other than the
    // application's main thread.
    SurUnFil = QThread::currentThread() != QCoreApplication::instance()->thread();
    // Wakes anyone polling EstAtteint before this call blocks until Ouvrir.
    Condition.notify_all();
    Condition.wait(verrou, [this] { return Ouvert; });
    Franchi = true;
}

// Ouvert stays true, so current waiters pass and later calls to Attendre pass straight through.
// Opening twice changes nothing.
void Loquet::Ouvrir()
{
    {
        std::lock_guard verrou(Verrou);
        Ouvert = true;
    }
    Condition.notify_all();
}

bool Loquet::EstAtteint()
{
    std::lock_guard verrou(Verrou);
    return Atteint;
}

bool Loquet::EstFranchi()
{
    std::lock_guard verrou(Verrou);
    return Franchi;
}

LecteurRetenu::LecteurRetenu(std::shared_ptr<Loquet> loquet, qsizetype nombre, qsizetype avertissements)
    : mLoquet(std::move(loquet))
    , mNombre(nombre)
    , mAvertissements(avertissements)
{
}

// Waits on the latch first, which lets a test observe the window while the read is held. It then
// returns nombre default operations and one error per warning, numbered from 1. With
// avertissements = 2 it adds "ligne 1 : date invalide" and "ligne 2 : date invalide".
QList<OperationBancaire> LecteurRetenu::Analyser(const QString &)
{
    mLoquet->Attendre();
    QList<OperationBancaire> operations(mNombre);
    for (qsizetype i = 0; i < mAvertissements; ++i)
        mErreurs.append(u"ligne "_s + QString::number(i + 1) + u" : date invalide"_s);
    return operations;
}

QList<LigneEcriture> LignesEquilibrees(int n, qint64 montantCts)
{
    QList<LigneEcriture> lignes;
    for (int i = 0; i < n; ++i) {
        LigneEcriture debit;
        debit.Ligne = 2 * i + 1;
        debit.DateEcriture = u"2024-03-05"_s;
        debit.CodeJournal = u"BQ"_s;
        debit.Compte = u"606000"_s;
        debit.Libelle = u"PRLV EDF"_s;
        debit.Piece = u"P1"_s;
        debit.DebitCts = montantCts;
        // The credit copies the debit, so the date, journal, label and piece match within the
        // pair.
        LigneEcriture credit = debit;
        credit.Ligne = 2 * i + 2;
        credit.Compte = u"512000"_s;
        credit.DebitCts = 0;
        credit.CreditCts = montantCts;
        lignes << debit << credit;
    }
    return lignes;
}

namespace {

// An HTTP client that records its requests and never answers: the checks stay under way for the test.
class ClientMuet : public ClientHttp
{
public:
    explicit ClientMuet(std::shared_ptr<QList<QUrl>> requetes)
        : mRequetes(std::move(requetes))
    {
    }
    // The reply and error callbacks are dropped, so the update check never completes.
    void EnvoyerGet(const QUrl &adresse, std::chrono::milliseconds, QuandReponse, QuandErreur) override
    {
        mRequetes->append(adresse);
    }

private:
    std::shared_ptr<QList<QUrl>> mRequetes;
};

} // namespace

void FenetrePrincipaleTest::SetUp()
{
    // The UPDATE has no WHERE clause, so it applies to every parametre row. Each client created
    // for the update check appends to mRequetesMiseAJour, where a test can read the requested
    // URLs.
    AssistantTermine(true);
    MiseAJour::Reinitialiser();
    MiseAJour::RemplacerClientHttp([r = mRequetesMiseAJour] { return std::make_unique<ClientMuet>(r); });
    // An installation with an update site, so that the opening starts its silent check.
    MiseAJour::RemplacerSiteConstruction(u"https://www.quillmare.example"_s);
}

void FenetrePrincipaleTest::TearDown()
{
    // A run held by a failed test is let go, so that closing the window does not wait for ever.
    if (mPilote)
        mPilote->Avancer(1000);
    // Every latch is opened as well, so no held read or XLSX write is left waiting while the
    // window closes.
    for (const std::shared_ptr<Loquet> &loquet : std::as_const(mLoquets))
        loquet->Ouvrir();
    if (mFenetre) {
        mFenetre->close();
        mFenetre.reset();
    }
    // Each replacement goes back to null or nullopt only after the window is gone, so the next
    // test starts from the default factories.
    ExecutionTraitement::RemplacerFabriqueService(nullptr);
    DecompteReleve::RemplacerFabriqueLecteur(nullptr);
    ExecutionTraitement::RemplacerEcritureXlsx(nullptr);
    MiseAJour::Reinitialiser();
    MiseAJour::RemplacerClientHttp(nullptr);
    MiseAJour::RemplacerSiteConstruction(std::nullopt);
    DossierExecutable::Remplacer(std::nullopt);
    OuvreurSysteme::Remplacer(nullptr);
}

Dossier FenetrePrincipaleTest::AjouterDossier(const QString &nom, const QString &compteAttente, bool actif)
{
    Dossier dossier;
    dossier.RaisonSociale = nom;
    dossier.CompteAttente = compteAttente;
    dossier.Actif = actif;
    DossierRepository depot(mEnv.Base().Base());
    // A failed save is recorded as a test failure, but the object is still returned. Enregistrer
    // takes a pointer, so the copy returned carries anything it wrote, such as the Id read by
    // PreparerDeuxDossiers.
    EXPECT_TRUE(depot.Enregistrer(&dossier)) << depot.DerniereErreur().toStdString();
    return dossier;
}

JournalBanque FenetrePrincipaleTest::AjouterJournal(
    qint64 dossierId, const QString &nom, const QString &code, const QString &compteBanque, bool actif)
{
    JournalBanque journal;
    journal.DossierId = dossierId;
    journal.NomJournal = nom;
    journal.CodeJournal = code;
    journal.CompteBanque = compteBanque;
    journal.Actif = actif;
    JournalBanqueRepository depot(mEnv.Base().Base());
    EXPECT_TRUE(depot.Enregistrer(&journal)) << depot.DerniereErreur().toStdString();
    return journal;
}

void FenetrePrincipaleTest::AjouterRegle(qint64 dossierId, const QString &motCle, const QString &compte)
{
    VentilationRepository depot(mEnv.Base().Base());
    RegleVentilation regle;
    regle.DossierId = dossierId;
    regle.Declencheur = motCle;
    regle.CompteAffectation = compte;
    // Ordre is taken from the repository for this client file before the rule is saved.
    regle.Ordre = depot.ProchainOrdre(dossierId);
    EXPECT_TRUE(depot.Enregistrer(&regle)) << depot.DerniereErreur().toStdString();
}

void FenetrePrincipaleTest::AssistantTermine(bool termine)
{
    mEnv.Base().Base()->Executer("UPDATE parametre SET assistant_termine = ?", termine);
}

QString FenetrePrincipaleTest::Releve(const QString &fixture, const QString &nom)
{
    // The fixture is written into the environment's folder under nom, or under the fixture's own
    // name when nom is empty.
    return mEnv.Base().Dossier().Ecrire(nom.isEmpty() ? fixture : nom, TestSupport::LireFixture(fixture));
}

// Sets up two client files, each with one journal, and a rule on Martin only. It also writes a QIF
// statement and installs the fake service with one balanced pair of 2500 cents and a batch
// reference.
FenetrePrincipaleTest::DeuxDossiers FenetrePrincipaleTest::PreparerDeuxDossiers()
{
    DeuxDossiers donnees;
    donnees.Martin = AjouterDossier(u"SARL Martin"_s);
    donnees.Banque = AjouterJournal(donnees.Martin.Id, u"Banque Populaire"_s, u"BP"_s);
    AjouterRegle(donnees.Martin.Id, u"EDF"_s, u"606000"_s);
    const Dossier dupont = AjouterDossier(u"Cabinet Dupont"_s);
    AjouterJournal(dupont.Id, u"Crédit Agricole"_s, u"CA"_s);
    donnees.Releve = Releve(u"qif_simple.qif"_s);
    const auto pilote = InstallerServiceFactice();
    pilote->Ecritures = LignesEquilibrees(1, 2500);
    pilote->Lot = LotTraitement();
    pilote->Lot->Reference = u"20240131-0007"_s;
    return donnees;
}

WndMain &FenetrePrincipaleTest::Ouvrir()
{
    mFenetre = std::make_unique<WndMain>();
    mFenetre->show();
    // Waits until the title starts with "Quillmare ". A timeout is recorded as a failure, but the
    // window is still returned.
    EXPECT_TRUE(QTest::qWaitFor([this] { return mFenetre->windowTitle().startsWith(u"Quillmare "_s); }));
    return *mFenetre;
}

// Adds the current frame-to-content difference so that the central widget ends up at w×h. With a
// 900×700 window around an 880×640 content area, asking for 800×600 resizes the window to 820×660.
void FenetrePrincipaleTest::TaillerContenu(int w, int h)
{
    QWidget *contenu = mFenetre->centralWidget();
    const int extraH = mFenetre->height() - contenu->height();
    const int extraW = mFenetre->width() - contenu->width();
    mFenetre->resize(w + extraW, h + extraH);
    EXPECT_TRUE(QTest::qWaitFor([&] { return contenu->size() == QSize(w, h); }))
        << contenu->width() << "x" << contenu->height();
}

QRect FenetrePrincipaleTest::Rect(const QString &nom)
{
    auto *controle = C<QWidget>(nom);
    if (!controle)
        return {};
    // The position is relative to the central widget. A missing control gives an empty rect.
    return QRect(controle->mapTo(mFenetre->centralWidget(), QPoint(0, 0)), controle->size());
}

// Returns the given column's text for each row. If no view has that name, the list is empty.
QStringList FenetrePrincipaleTest::Lignes(const QString &liste, int colonne)
{
    QStringList lignes;
    auto *vue = C<QAbstractItemView>(liste);
    if (!vue)
        return lignes;
    // The preview's model holds one screen of the lines: every line is read through it.
    if (const auto *apercu = qobject_cast<const ModeleApercu *>(vue->model())) {
        for (qsizetype i = 0; i < apercu->NbLignes(); ++i)
            lignes << NormalisationTexte::TexteAffichable(apercu->Texte(i, colonne));
        return lignes;
    }
    for (int i = 0; i < vue->model()->rowCount(); ++i)
        lignes << vue->model()->index(i, colonne).data().toString();
    return lignes;
}

QStringList FenetrePrincipaleTest::ElementsCombo(const QString &nom)
{
    QStringList elements;
    auto *combo = C<QComboBox>(nom);
    for (int i = 0; combo && i < combo->count(); ++i)
        elements << combo->itemText(i);
    return elements;
}

QString FenetrePrincipaleTest::CouleurTexte(const QString &nom)
{
    auto *controle = C<QWidget>(nom);
    return controle ? controle->palette().color(QPalette::WindowText).name() : QString();
}

// The answer is queued before the click, so the file dialog opened by Parcourir returns that file.
// An empty path leaves the file choice untouched.
void FenetrePrincipaleTest::Choisir(int d, int j, const QString &fichier)
{
    C<QComboBox>(u"ChoixDossier"_s)->setCurrentIndex(d);
    C<QComboBox>(u"ChoixJournal"_s)->setCurrentIndex(j);
    if (!fichier.isEmpty()) {
        mEnv.Dialogues().RepondreFichier(fichier);
        C<QPushButton>(u"BoutonParcourir"_s)->click();
    }
}

bool FenetrePrincipaleTest::AttendreFinTraitement(int delaiMs)
{
    // Both conditions are required: the run flag must be clear and the step label must show its
    // closing "Traitement " text.
    return QTest::qWaitFor(
        [this] {
            return !mFenetre->TraitementEnCours()
                && C<QLabel>(u"EtapeTexte"_s)->text().startsWith(u"Traitement "_s);
        },
        delaiMs);
}

bool FenetrePrincipaleTest::AttendreDecompte()
{
    return QTest::qWaitFor([this] { return !mFenetre->LectureEnCours(); }, 10000);
}

void FenetrePrincipaleTest::AllerAuxOptions()
{
    C<QPushButton>(u"BoutonSuivant"_s)->click();
    EXPECT_TRUE(AttendreDecompte());
}

// Presses Tab, or Shift+Tab when going backwards, pas times from the focused widget. It collects
// each new focus's objectName, or "(aucun)" when nothing has focus.
QStringList FenetrePrincipaleTest::Tabuler(int pas, bool arriere)
{
    QStringList vus;
    for (int i = 0; i < pas; ++i) {
        QTest::keyClick(
            QApplication::focusWidget(), Qt::Key_Tab, arriere ? Qt::ShiftModifier : Qt::NoModifier);
        vus << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"(aucun)"_s);
    }
    return vus;
}

void FenetrePrincipaleTest::Exporter()
{
    C<QPushButton>(u"BoutonExcel"_s)->click();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !mFenetre->ExportEnCours(); }, 10000));
}

void FenetrePrincipaleTest::Apercevoir()
{
    C<QPushButton>(u"BoutonApercuPdf"_s)->click();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !mFenetre->ApercuEnCours(); }, 10000));
}

std::shared_ptr<Loquet> FenetrePrincipaleTest::InstallerLecteurRetenu(
    qsizetype nombre, qsizetype avertissements)
{
    auto loquet = std::make_shared<Loquet>();
    // The latch is kept in mLoquets so TearDown can open it. The reader factory ignores the
    // format, so every format gets this held reader.
    mLoquets.append(loquet);
    DecompteReleve::RemplacerFabriqueLecteur([=](FormatReleve::Formats) {
        return std::make_unique<LecteurRetenu>(loquet, nombre, avertissements);
    });
    return loquet;
}

std::shared_ptr<Loquet> FenetrePrincipaleTest::InstallerEcritureRetenue()
{
    auto loquet = std::make_shared<Loquet>();
    mLoquets.append(loquet);
    // The held write waits on the latch, then writes the real file with ExportXlsx::EcrireXlsx.
    ExecutionTraitement::RemplacerEcritureXlsx(
        [loquet](const QString &fichier, const QStringList &titres, const LignesLot &lignes) {
            loquet->Attendre();
            return ExportXlsx::EcrireXlsx(fichier, titres, lignes);
        });
    return loquet;
}

std::shared_ptr<PiloteService> FenetrePrincipaleTest::InstallerServiceFactice()
{
    auto pilote = std::make_shared<PiloteService>();
    // The pilot is kept in mPilote so TearDown can release it. Every service the factory creates
    // shares this pilot, so Executions counts across runs.
    mPilote = pilote;
    ExecutionTraitement::RemplacerFabriqueService(
        [pilote] { return std::make_unique<ServiceFactice>(pilote); });
    return pilote;
}
