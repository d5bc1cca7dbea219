#include "processing/ConversionService.h"

#include "import/FormatReleve.h"
#include "import/Montants.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"
#include "platform/Horloge.h"
#include "production/CentralisationService.h"
#include "production/VentilationService.h"
#include "records/Dossier.h"
#include "records/Erreurs.h"
#include "records/JournalBanque.h"
#include "records/Parametre.h"
#include "storage/Connexion.h"
#include "storage/Logger.h"
#include "storage/LotRepository.h"
#include "storage/VentilationRepository.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <new>

using namespace Qt::Literals::StringLiterals;

ConversionService::ConversionService(std::shared_ptr<Connexion> base, std::shared_ptr<Logger> journal)
    : mBase(std::move(base))
    , mJournal(std::move(journal))
{
    if (!mBase)
        throw ErreurObjetNul(u"ConversionService : la base ne peut pas être Nil."_s);
    Reinitialiser();
}

ConversionService::~ConversionService() = default;

const QStringList &ConversionService::Avertissements() const
{
    return mAvertissements;
}

QString ConversionService::DerniereErreur() const
{
    return mDerniereErreur;
}

const LignesLot &ConversionService::Ecritures() const
{
    return mEcritures;
}

QString ConversionService::EtapeCourante() const
{
    std::lock_guard verrou(mVerrouEtape);
    return mEtape;
}

const std::optional<LotTraitement> &ConversionService::Lot() const
{
    return mLot;
}

qint64 ConversionService::NbEnAttente() const
{
    return mNbAttente;
}

qint64 ConversionService::NbVentilees() const
{
    return mNbVentilees;
}

const QList<OperationBancaire> &ConversionService::Operations() const
{
    return mOperations;
}

qint64 ConversionService::Avancement() const
{
    std::lock_guard verrou(mVerrouEtape);
    return AvancementAtteint();
}

qint64 ConversionService::Pourcentage() const
{
    return Avancement() * 100 / kAvancementTotal;
}

qint64 ConversionService::AvancementAtteint() const
{
    const qint64 depart = std::max(mAvancement.load(), mAtteint);
    if (!mJalonCadence || mJalonFin <= depart + 1)
        return depart;
    // The thousandths between the step's own value and the next step's, that one excluded: the share done
    // (told by the work, else measured by the time gone by) moves the percentage over them.
    const qint64 debut = mJalonOrigine;
    const qint64 points = mJalonFin - debut - 1;
    const auto maintenant = std::chrono::steady_clock::now();
    const qint64 faits = mJalonPart >= 0
        ? static_cast<qint64>(std::min(mJalonPart, 1.0) * static_cast<double>(points))
            + PointsSansNouvelles(maintenant - mJalonPartLe)
        : PointsParLeTemps(maintenant - mJalonDebut, mJalonDuree, points);
    // What was shown stays shown: a share told after some thousandths made while the work said nothing may be
    // below them.
    mJalonMontre = std::max({mJalonMontre, depart, debut + std::clamp(faits, qint64(0), points)});
    return mJalonMontre;
}

qint64 ConversionService::PointsSansNouvelles(std::chrono::nanoseconds depuis)
{
    if (depuis.count() <= 0)
        return 0;
    return std::min(kPointsSansNouvelles, static_cast<qint64>(depuis / kPasDepassement));
}

qint64 ConversionService::PointsParLeTemps(
    std::chrono::nanoseconds ecoule, std::chrono::nanoseconds prevu, qint64 points)
{
    if (points <= 0 || ecoule.count() <= 0)
        return 0;
    // Two thirds of the points over the expected time; the last third kept for a step that runs longer (a
    // busier machine), one point at each kPasDepassement, so that the bar still moves after the expected end.
    const qint64 reserve = points / 3;
    const qint64 lineaires = points - reserve;
    if (ecoule < prevu)
        return static_cast<qint64>(static_cast<double>(lineaires) * static_cast<double>(ecoule.count())
            / static_cast<double>(prevu.count()));
    const qint64 depassement = (ecoule - std::max(prevu, std::chrono::nanoseconds(0))) / kPasDepassement;
    return std::min(points, lineaires + depassement);
}

bool ConversionService::ValidationEnCours() const
{
    return mValidation.load(std::memory_order_acquire);
}

bool ConversionService::Reussi() const
{
    return mReussi;
}

QString ConversionService::Deux(qint64 n)
{
    if (n < 0)
        n = 0;
    QString texte = QString::number(n);
    if (texte.size() == 1)
        return u'0' + texte;
    return texte.right(2);
}

void ConversionService::Progresser(const QString &etape, qint64 pourcentage)
{
    std::lock_guard verrou(mVerrouEtape);
    mEtape = etape;
    mAvancement.store(pourcentage * kAvancementTotal / 100);
    mAtteint = 0;
    mJalonCadence = nullptr;
}

void ConversionService::Jalonner(qint64 fin, qint64 unites, Cadence &cadence, double part)
{
    std::lock_guard verrou(mVerrouEtape);
    mJalonDebut = std::chrono::steady_clock::now();
    mJalonDuree = std::chrono::nanoseconds(
        static_cast<qint64>(cadence.NsParUnite.load() * static_cast<double>(std::max(unites, qint64(1)))));
    mJalonFin = fin * kAvancementTotal / 100;
    mJalonOrigine = mAvancement.load();
    mJalonUnites = unites;
    mJalonCadence = &cadence;
    mJalonPart = part;
    mJalonPartLe = mJalonDebut;
    mJalonMontre = 0;
}

void ConversionService::PoursuivreAuPas()
{
    std::lock_guard verrou(mVerrouEtape);
    if (!mJalonCadence)
        return;
    mAtteint = AvancementAtteint();
    mJalonOrigine = mAtteint;
    mJalonDebut = std::chrono::steady_clock::now();
    // All the thousandths left over as many steps: one at each kPasDepassement.
    mJalonDuree = std::max(mJalonFin - mJalonOrigine - 1, qint64(0)) * kPasDepassement;
    mJalonUnites = 0;
    mJalonCadence = &sSansCadence;
    mJalonPart = -1;
}

void ConversionService::DefinirPreparation(Preparation preparation)
{
    mPreparation = std::move(preparation);
}

std::function<void(double)> ConversionService::SuivreJalon(qint64 fin)
{
    // The work tells its share itself, from none: no rate to learn.
    Jalonner(fin, 0, sSansCadence, 0);
    return [this](double part) {
        std::lock_guard garde(mVerrouEtape);
        mJalonPart = std::max(mJalonPart, part);
        mJalonPartLe = std::chrono::steady_clock::now();
    };
}

void ConversionService::Preparer(qint64 fin)
{
    if (!mPreparation)
        return;
    mPreparation(mEcritures, SuivreJalon(fin));
    TerminerJalon();
}

void ConversionService::TerminerJalon()
{
    std::lock_guard verrou(mVerrouEtape);
    if (!mJalonCadence)
        return;
    // A step of a few units says little about the rate of a big one. The rate kept has room for a busier
    // machine or a costlier statement next time: a bar too slow catches up at the step's end, one too fast waits
    // there.
    if (mJalonUnites >= 10000) {
        const auto duree = std::chrono::steady_clock::now() - mJalonDebut;
        mJalonCadence->NsParUnite.store(
            1.5 * static_cast<double>(duree.count()) / static_cast<double>(mJalonUnites));
    }
    // The progress stays where the step has brought it until the next step starts, unless the run is refused.
    mAtteint = AvancementAtteint();
    mJalonCadence = nullptr;
}

void ConversionService::DefinirCompte(const QString &cle)
{
    mCompte = cle;
}

QString ConversionService::CompteLu() const
{
    return mCompteLu;
}

void ConversionService::Tracer(const QString &message)
{
    if (mJournal)
        mJournal->Info(message);
}

bool ConversionService::Echouer(const QString &message)
{
    MarquerInterrompu(message);
    if (mJournal)
        mJournal->Erreur(u"Traitement interrompu : "_s + message);
    return false;
}

void ConversionService::Reinitialiser()
{
    mAvertissements.clear();
    mCompteLu.clear();
    mEcritures.clear();
    mOperations.clear();
    mLot.reset();
    mDerniereErreur.clear();
    {
        std::lock_guard verrou(mVerrouEtape);
        mEtape.clear();
        mAvancement.store(0);
        mAtteint = 0;
        mJalonCadence = nullptr;
    }
    mNomFormat.clear();
    mNbAttente = 0;
    mNbOperations = 0;
    mNbVentilees = 0;
    mTotalCreditCts = 0;
    mTotalDebitCts = 0;
    mReussi = false;
}

bool ConversionService::Executer(const QString &fichier, const Dossier *dossierChoisi,
    const JournalBanque *journalChoisi, const Parametre *parametresLus, bool appliquerRegles,
    bool sansCentralisation)
{
    try {
        return Convertir(
            fichier, dossierChoisi, journalChoisi, parametresLus, appliquerRegles, sansCentralisation);
    } catch (const std::bad_alloc &) {
        return EchouerFauteDeMemoire();
    }
}

bool ConversionService::EchouerFauteDeMemoire()
{
    // What the run held goes first, so that the message and its log line find room. A save that was under
    // way has been undone with its transaction.
    mOperations = QList<OperationBancaire>();
    mEcritures = LignesLot();
    if (mLot)
        mLot->Id = 0;
    const QString message
        = u"La mémoire disponible ne suffit pas pour traiter ce relevé. Rien n'a été enregistré."_s;
    try {
        return Echouer(message);
    } catch (const std::bad_alloc &) {
        // Not even the log line fits: the run still ends refused, without it.
        MarquerInterrompu(message);
        return false;
    }
}

void ConversionService::MarquerInterrompu(const QString &message)
{
    mDerniereErreur = message;
    mReussi = false;
    // The percentage stays where the step began.
    std::lock_guard verrou(mVerrouEtape);
    mEtape = u"Interrompu"_s;
    mAtteint = 0;
    mJalonCadence = nullptr;
}

std::unique_ptr<IReleveParser> ConversionService::CreerLecteur(FormatReleve::Formats format) const
{
    if (format == FormatReleve::Formats::Qif)
        return std::make_unique<QifParser>();
    return std::make_unique<OfxParser>();
}

bool ConversionService::Convertir(const QString &fichier, const Dossier *dossier,
    const JournalBanque *journal, const Parametre *parametres, bool appliquerRegles, bool sansCentralisation)
{
    Reinitialiser();
    if (!ControlerArguments(fichier, dossier, journal, parametres, appliquerRegles, sansCentralisation)
        || !ReconnaitreFormat() || !LireReleve())
        return false;
    QList<RegleVentilation> regles;
    if (!ChargerRegles(regles))
        return false;
    Ventiler(regles);
    CentralisationService production(mEntree.journal.CodeJournal, mEntree.journal.CompteBanque,
        mEntree.parametres.LibelleCentralisation, !mEntree.sansCentralisation);
    if (!ProduireEcritures(production) || !ControlerEquilibre(production))
        return false;
    Preparer(90);
    return Enregistrer();
}

bool ConversionService::ControlerArguments(const QString &fichier, const Dossier *dossier,
    const JournalBanque *journal, const Parametre *parametres, bool appliquerRegles, bool sansCentralisation)
{
    if (fichier.isEmpty() || !QFileInfo::exists(fichier))
        return Echouer(u"Le fichier bancaire est introuvable."_s);
    if (!dossier)
        return Echouer(u"Aucun dossier client n'est sélectionné."_s);
    if (!journal)
        return Echouer(u"Aucun journal de banque n'est sélectionné."_s);
    if (!parametres)
        return Echouer(u"Le paramétrage de l'application n'a pas pu être lu."_s);

    // The run works on its own copies: the window may reload its records while the worker runs.
    mEntree = {fichier, *dossier, *journal, *parametres, appliquerRegles, sansCentralisation,
        FormatReleve::Formats::Inconnu};
    Tracer(u"Traitement de "_s + QFileInfo(fichier).fileName() + u" pour le dossier "_s
        + dossier->RaisonSociale + u"."_s);
    return true;
}

bool ConversionService::ReconnaitreFormat()
{
    Progresser(u"Reconnaissance du format"_s, 5);
    mEntree.format = FormatReleve::DetecterFormat(mEntree.fichier);
    if (mEntree.format == FormatReleve::Formats::Inconnu)
        return Echouer(
            u"Le format de ce fichier n'est pas reconnu.\nQuillmare lit les relevés aux formats OFX et QIF."_s);
    mNomFormat = FormatReleve::LibelleFormat(mEntree.format);
    Tracer(u"Format reconnu : "_s + mNomFormat + u"."_s);
    return true;
}

bool ConversionService::LireReleve()
{
    Progresser(u"Lecture du relevé"_s, 15);
    const std::unique_ptr<IReleveParser> lecteur = CreerLecteur(mEntree.format);
    lecteur->DefinirProgression(SuivreJalon(30));
    lecteur->ChoisirCompte(mCompte);
    mOperations = lecteur->Analyser(mEntree.fichier);
    PartagerDates(mOperations);
    TerminerJalon();
    if (!lecteur->DerniereErreur().isEmpty())
        return Echouer(lecteur->DerniereErreur());
    mAvertissements.append(lecteur->Erreurs());
    if (mOperations.isEmpty())
        return Echouer(u"Aucune opération exploitable n'a été trouvée dans ce fichier."_s);
    if (!mCompte.isEmpty() && !lecteur->Comptes().isEmpty()) {
        mCompteLu = lecteur->Comptes().constFirst().Libelle();
        Tracer(u"Compte lu : "_s + mCompteLu + u"."_s);
    }
    Tracer(QString::number(mOperations.size()) + u" opérations lues."_s);
    return true;
}

void ConversionService::PartagerDates(QList<OperationBancaire> &operations)
{
    // A statement lists its operations day by day: the operations of one day that follow each other share one
    // date text (a million operations over a few years keep a few thousand texts where they held a million, 46 MiB).
    const QString *precedente = nullptr;
    for (OperationBancaire &operation : operations) {
        if (precedente && operation.DateOperation == *precedente)
            operation.DateOperation = *precedente;
        precedente = &operation.DateOperation;
    }
}

bool ConversionService::ChargerRegles(QList<RegleVentilation> &regles)
{
    Progresser(u"Chargement des règles de ventilation"_s, 30);
    if (!mEntree.appliquerRegles) {
        Tracer(u"Traitement SANS ventilation : tout ira en compte d'attente."_s);
        return true;
    }
    VentilationRepository depot(mBase);
    regles = depot.ListerParDossier(mEntree.dossier.Id);
    if (!depot.DerniereErreur().isEmpty())
        return Echouer(u"Les règles de ventilation n'ont pas pu être lues : "_s + depot.DerniereErreur());
    Tracer(QString::number(regles.size()) + u" règles de ventilation chargées."_s);
    return true;
}

void ConversionService::Ventiler(const QList<RegleVentilation> &regles)
{
    Progresser(u"Ventilation"_s, 45);
    VentilationService ventilation(regles, mEntree.dossier.CompteAttente, mEntree.parametres.IgnorerAccents);
    Jalonner(65, mOperations.size(), sCadenceVentilation);
    ventilation.Appliquer(mOperations);
    TerminerJalon();
    mNbVentilees = ventilation.NbVentilees();
    mNbAttente = ventilation.NbEnAttente();
    Tracer(QString::number(mNbVentilees) + u" opérations ventilées, "_s + QString::number(mNbAttente)
        + u" en compte d'attente."_s);
    if (!mEntree.appliquerRegles || regles.isEmpty())
        return;
    const qsizetype inactives = ventilation.ReglesInactivesDuDernierAppliquer().size();
    if (inactives < 1)
        return;
    QString avertissement = QString::number(inactives)
        + u" règle(s) de ce dossier n'ont reconnu aucune opération de ce relevé."_s;
    if (mEntree.format != FormatReleve::Formats::Qif)
        avertissement
            += u"\nLes libellés OFX étant tronqués par la banque, un mot-clé situé au-delà de la troncature ne peut pas se déclencher. Le même relevé au format QIF porterait des libellés complets."_s;
    mAvertissements.append(avertissement);
    Tracer(avertissement);
}

bool ConversionService::ProduireEcritures(CentralisationService &production)
{
    Progresser(u"Production des écritures"_s, 65);
    Jalonner(80, mOperations.size(), sCadenceProduction);
    production.ProduireEnLiberant(mOperations, mEcritures);
    TerminerJalon();
    // Nothing after the lines reads the operations: their texts went as their lines were made (the lines' store
    // took their memory), their records go now, before the clipboard text and the save add to what the run holds
    // (a million of them take 137 MiB).
    mNbOperations = mOperations.size();
    mOperations = QList<OperationBancaire>();
    if (mEcritures.isEmpty())
        return Echouer(u"Aucune écriture n'a pu être produite."_s);
    Tracer(QString::number(mEcritures.size()) + u" lignes d'écriture produites."_s);
    return true;
}

bool ConversionService::ControlerEquilibre(const CentralisationService &production)
{
    Progresser(u"Contrôle de l'équilibre"_s, 80);
    mTotalDebitCts = production.TotalDebitCts();
    mTotalCreditCts = production.TotalCreditCts();
    if (!production.EstEquilibre()) {
        return Echouer(u"Le lot produit est DÉSÉQUILIBRÉ.\n\nTotal débit : "_s
            + Montants::FormaterMontant(mTotalDebitCts) + u"\nTotal crédit : "_s
            + Montants::FormaterMontant(mTotalCreditCts) + u"\nÉcart : "_s
            + Montants::FormaterMontant(mTotalDebitCts - mTotalCreditCts)
            + u"\n\nRien n'a été enregistré. Ce lot serait rejeté par Coala."_s);
    }
    Tracer(
        u"Lot équilibré : "_s + Montants::FormaterMontant(mTotalDebitCts) + u" au débit comme au crédit."_s);
    return true;
}

bool ConversionService::Enregistrer()
{
    Progresser(u"Enregistrement"_s, 90);
    mLot = ConstruireLot(mEntree.fichier, mEntree.dossier, mEntree.journal, mEntree.format,
        mEntree.appliquerRegles, mEntree.sansCentralisation);
    LotRepository depotLots(mBase);
    // The lines written move the progress up to 960; the commit, which tells nothing until it is done (for a
    // million lines, seconds on a busy machine), then moves it a thousandth at each kPasDepassement.
    const std::function<void(double)> lignes = SuivreJalon(100);
    // However the save ends (an error thrown through it included), its commit is no longer under way.
    const auto finValidation = qScopeGuard([this] { mValidation.store(false, std::memory_order_release); });
    const bool enregistre = depotLots.Enregistrer(&*mLot, mEcritures, [&](double part) {
        lignes(part * kPartLignesEnregistrement);
        if (part >= 1.0 && !mValidation.load(std::memory_order_relaxed)) {
            PoursuivreAuPas();
            mValidation.store(true, std::memory_order_release);
        }
    });
    mValidation.store(false, std::memory_order_release);
    if (!enregistre) {
        // The store's reason already opens with its own "Enregistrement du lot impossible : ": said once.
        QString raison = depotLots.DerniereErreur();
        if (const QString ouverture = u"Enregistrement du lot impossible : "_s; raison.startsWith(ouverture))
            raison.remove(0, ouverture.size());
        return Echouer(u"Le lot n'a pas pu être enregistré : "_s + raison);
    }
    TerminerJalon();
    Progresser(u"Terminé"_s, 100);
    mReussi = true;
    Tracer(u"Lot "_s + mLot->Reference + u" enregistré."_s);
    return true;
}

LotTraitement ConversionService::ConstruireLot(const QString &fichier, const Dossier &dossier,
    const JournalBanque &journal, FormatReleve::Formats format, bool appliquerRegles, bool sansCentralisation)
{
    LotTraitement lot;
    lot.Reference = ProchaineReference();
    lot.DossierId = dossier.Id;
    lot.JournalBanqueId = journal.Id;
    lot.FichierSource = QFileInfo(fichier).fileName();
    lot.FormatSource = FormatReleve::CodeFormatSource(format);
    lot.AvecVentilation = appliquerRegles;
    lot.SansCentralisation = sansCentralisation;
    lot.NbOperations = mNbOperations;
    lot.NbVentilees = mNbVentilees;
    lot.TotalDebitCts = mTotalDebitCts;
    lot.TotalCreditCts = mTotalCreditCts;
    return lot;
}

QString ConversionService::ProchaineReference()
{
    const QDateTime maintenant = Horloge::Maintenant();
    const QDate date = maintenant.date();
    const QTime heure = maintenant.time();
    const QString base = Deux(date.year() - 2000) + Deux(date.month()) + Deux(date.day()) + u'-'
        + Deux(heure.hour()) + Deux(heure.minute()) + Deux(heure.second());

    // A failed existence check answers false, so its candidate is taken and the save decides.
    LotRepository depot(mBase);
    for (int i = 0; i <= 99; ++i) {
        const QString candidat = base + Deux(i);
        if (!depot.ReferenceExiste(candidat))
            return candidat;
    }
    return base + u"99"_s;
}
