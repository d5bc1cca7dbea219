/*
 * Checks for a newer release: it reads the update site from the configuration or the build,
 * fetches a version file from it over HTTP, compares the version published there with the
 * installed one, and says or proposes the outcome through dialogs. The namespace-level state
 * belongs to one check at a time: the in-progress and silent flags, the client that owns the
 * request, the `apres` follow-up and a counter of the dialogs shown. The flow runs from
 * VerifierMiseAJour to Commencer, then from the client's callback through ReponseVersionRecue or
 * ErreurVerification to TraiterVersion. The follow-up runs only when a step has shown a dialog,
 * and Reinitialiser drops everything when the application quits.
 */
#include "ui/common/fenetres/MiseAJour.h"

#include "platform/OuvreurSysteme.h"
#include "records/Erreurs.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "ui/common/Dialogues.h"
#include "ui/common/fenetres/ClientHttpQt.h"

#include <QApplication>
#include <QDir>
#include <QUrl>
#include <limits>
#include <utility>

using namespace Qt::Literals::StringLiterals;

#ifndef QUILLMARE_SITE_MISE_A_JOUR
#error "QUILLMARE_SITE_MISE_A_JOUR (the update site given by the build, https or empty) is set by the build"
#endif

namespace MiseAJour {

namespace {

// The transfer timeout handed to the client for the version file.
constexpr std::chrono::seconds kDelai {60};

// Set once a request is sent; cleared by either outcome, by a failure to send, or by
// Reinitialiser. While set, VerifierMiseAJour does nothing.
bool mVerificationEnCours = false;
// A silent check only logs its failures, says nothing when the version is up to date, and skips a
// version the user set aside.
bool mVerificationSilencieuse = false;
// Kept after the outcome until the next check replaces it or Reinitialiser drops it.
std::unique_ptr<ClientHttp> mConnexionVerification;
// What the running check does once a dialog that it showed has closed.
std::function<void()> mApres;
// How many dialogs the checks have shown: a step that changed it showed one.
quint64 mDialogues = 0;

// Empty unless a test sets it; Commencer then builds a ClientHttpQt.
std::function<std::unique_ptr<ClientHttp>()> &FabriqueClient()
{
    static std::function<std::unique_ptr<ClientHttp>()> fabrique;
    return fabrique;
}

// When set, this replaces the build's site; std::nullopt restores the build macro.
std::optional<QString> &SiteConstructionRemplace()
{
    static std::optional<QString> site;
    return site;
}

// The last refused site that was logged: a refused value is logged once, not at every check.
QString &SiteRefuseSignale()
{
    static QString site;
    return site;
}

// The site as the installation sets it: [MISEAJOUR] Site of the configuration file, else the build setting;
// trimmed, empty when neither gives one. A configuration file that cannot be read counts as one without the key
// (the start-up has already reported it).
QString SiteConfigure()
{
    QString site;
    if (Environnement::Configuration) {
        try {
            // Whitespace is trimmed before the emptiness test, so a key holding only spaces falls
            // back to the build's site.
            site = Environnement::Configuration->Lire(u"MISEAJOUR"_s, u"Site"_s, QString()).trimmed();
        } catch (const ErreurEntreeSortie &) {
            site.clear();
        }
    }
    if (site.isEmpty())
        site = SiteConstructionRemplace() ? *SiteConstructionRemplace()
                                          : QString::fromUtf8(QUILLMARE_SITE_MISE_A_JOUR);
    // Trimmed again because the build value or its replacement is not trimmed above.
    return site.trimmed();
}

// An https address made of a host (and a port) only: the paths of the two addresses are added to it.
bool SiteAcceptable(const QString &site)
{
    const QUrl adresse(site, QUrl::StrictMode);
    return adresse.isValid() && adresse.scheme() == u"https"_s && !adresse.host().isEmpty()
        && adresse.userInfo().isEmpty() && (adresse.path().isEmpty() || adresse.path() == u"/"_s)
        && !adresse.hasQuery() && !adresse.hasFragment();
}

QString Site()
{
    const QString site = SiteConfigure();
    if (site.isEmpty() || !SiteAcceptable(site))
        return QString();
    return site.endsWith(u'/') ? site.chopped(1) : site;
}

// Where the installation's site is set, for the user's message: the configuration file's native path.
QString FichierReglage()
{
    QString fichier = Environnement::Configuration ? Environnement::Configuration->Fichier()
                                                   : Environnement::FichierConfiguration();
    // The bare file name stands in when no configuration file path is known.
    return fichier.isEmpty() ? u"quillmare.ini"_s : QDir::toNativeSeparators(fichier);
}

QWidget *Parent()
{
    // This may be null when none of the application's windows is active.
    return QApplication::activeWindow();
}

void Dire(const QString &texte)
{
    // Counted before the dialog shows, so that PuisApres and VerifierMiseAJour can tell that a
    // step showed one.
    ++mDialogues;
    Dialogues::Courant().Message(Parent(), texte);
}

// Runs a step of a check, then `apres` when the step showed a dialog.
void PuisApres(const std::function<void()> &etape, const std::function<void()> &apres)
{
    const quint64 avant = mDialogues;
    etape();
    // A step that showed no dialog, such as a silent check that is up to date, never calls
    // `apres`.
    if (apres && mDialogues != avant)
        apres();
}

// Where and how the site is set.
QString LigneReglage()
{
    return u"Son adresse, en https://, se règle dans le fichier de configuration "_s % FichierReglage()
        % u", section [MISEAJOUR], clé Site."_s;
}

QString LignePageTelechargement()
{
    return u"Vous pouvez consulter les versions disponibles sur "_s % AdressePageTelechargement();
}

void SignalerEchecVerification(const QString &message, const QString &detail)
{
    // The detail is always logged, and only a non-silent check also tells the user.
    Environnement::JournaliserErreur(u"Mise à jour : "_s % detail % u"."_s);
    if (!mVerificationSilencieuse)
        Dire(message % u"\n\n"_s % LignePageTelechargement());
}

void OuvrirPageTelechargement(const QString &adresse)
{
    // When the system cannot open the page, the address is shown so that the user can reach it by
    // hand.
    if (!OuvreurSysteme::OuvrirAdresse(QUrl(adresse)))
        Dire(u"La page n'a pas pu être ouverte.\n\n"_s % adresse);
}

void ProposerMiseAJour(const QString &publiee, const QString &installee)
{
    Dialogues::MessageDialogue dialogue;
    dialogue.Message = u"Une nouvelle version de Quillmare est disponible."_s;
    dialogue.Explication = u"Version installée : "_s % installee % u"\nVersion disponible : "_s % publiee
        % u"\n\nLe téléchargement se fait sur "_s % AdressePageTelechargement()
        % u". L'installation remplacera la version en place ; vos dossiers, journaux "_s
        % u"et règles ne sont pas touchés."_s;
    dialogue.TexteAction = u"Télécharger"_s;
    dialogue.TexteAnnuler = u"Plus tard"_s;
    dialogue.TexteAlternative = u"Ignorer cette version"_s;
    dialogue.ParDefaut = Dialogues::Bouton::Action;

    // Counted like Dire, because this dialog also counts as one shown.
    ++mDialogues;
    switch (Dialogues::Courant().Demander(Parent(), dialogue)) {
    // Download opens the page, "Ignorer cette version" stores the version in the configuration,
    // and "Plus tard" only logs.
    case Dialogues::Bouton::Action:
        OuvrirPageTelechargement(AdressePageTelechargement());
        Environnement::JournaliserInfo(u"Mise à jour : page de téléchargement ouverte."_s);
        break;
    case Dialogues::Bouton::Alternative:
        MemoriserVersionEcartee(publiee);
        Environnement::JournaliserInfo(
            u"Mise à jour : version "_s % publiee % u" écartée par "_s % u"l'utilisateur."_s);
        break;
    case Dialogues::Bouton::Annuler:
        Environnement::JournaliserInfo(u"Mise à jour : proposition reportée."_s);
        break;
    }
}

void TraiterVersion(int statut, const QByteArray &contenu)
{
    // Cleared first, so that a dialog shown below can start a new check.
    mVerificationEnCours = false;
    // Any status other than 200 is a failure, reported with its number.
    if (statut != 200) {
        SignalerEchecVerification(u"Le site a répondu "_s % QString::number(statut) % u"."_s,
            u"réponse HTTP "_s % QString::number(statut));
        return;
    }
    const QString publiee = ExtraireVersion(QString::fromUtf8(contenu));
    if (publiee.isEmpty()) {
        SignalerEchecVerification(
            u"Le numéro de version publié n'a pas pu être lu."_s, u"contenu illisible"_s);
        return;
    }
    const QString installee = Environnement::VersionComplete();
    Environnement::JournaliserInfo(
        u"Mise à jour : version publiée "_s % publiee % u", version installée "_s % installee % u"."_s);

    // An installed version equal to or newer than the published one counts as up to date.
    if (ComparerVersions(publiee, installee) <= 0) {
        if (!mVerificationSilencieuse)
            Dire(u"Quillmare "_s % Environnement::VersionCourte() % u"\n\nVotre version est à jour."_s);
        return;
    }
    // The set-aside version is skipped only by silent checks; a check from the menu proposes it
    // again.
    if (mVerificationSilencieuse && publiee.compare(LireVersionEcartee(), Qt::CaseInsensitive) == 0)
        return;
    ProposerMiseAJour(publiee, installee);
}

void ReponseVersionRecue(const QUrl &, int statut, const QByteArray &contenu)
{
    // std::exchange empties mApres before the step runs, so a check started from a dialog of this
    // step keeps its own follow-up and this one runs at most once.
    PuisApres([&] { TraiterVersion(statut, contenu); }, std::exchange(mApres, {}));
}

void ErreurVerification(const QString &message)
{
    PuisApres(
        [&] {
            // Cleared before reporting, as TraiterVersion does.
            mVerificationEnCours = false;
            SignalerEchecVerification(u"La vérification n'a pas abouti."_s, message);
        },
        std::exchange(mApres, {}));
}

// A check still pending when the application quits is dropped with the application: its network objects must
// not outlive the application object that they belong to.
void LibererAuDepart()
{
    // Connected once for the whole process; without an application object, the next check tries
    // again.
    static bool relie = false;
    if (relie || !QCoreApplication::instance())
        return;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { Reinitialiser(); });
    relie = true;
}

// Starts a check; true when its request was sent, `apres` then going with it.
bool Commencer(bool silencieux, std::function<void()> apres)
{
    // Without a site there is nothing to ask: the silent check stays silent, the menu says why.
    const QString site = SiteConfigure();
    if (site.isEmpty()) {
        if (!silencieux)
            Dire(u"Aucun site de mise à jour n'est défini pour cette installation.\n\n"_s % LigneReglage());
        return false;
    }
    if (!SiteAcceptable(site)) {
        // Each distinct refused value is logged once; Reinitialiser forgets it, so the same value
        // is logged again afterwards.
        if (SiteRefuseSignale() != site) {
            SiteRefuseSignale() = site;
            Environnement::JournaliserErreur(
                u"Mise à jour : site refusé « "_s % site % u" » (une adresse https:// est attendue)."_s);
        }
        if (!silencieux)
            Dire(u"Le site de mise à jour défini pour cette installation n'est pas accepté : « "_s % site
                % u" ».\n\n"_s % LigneReglage());
        return false;
    }
    // Both flags are set before the client exists, and the catch below clears the in-progress flag
    // and the follow-up again.
    mVerificationEnCours = true;
    mVerificationSilencieuse = silencieux;
    try {
        // Errors of type Erreur raised by the factory, by the client or by the send are all caught
        // below.
        mConnexionVerification = FabriqueClient() ? FabriqueClient()() : std::make_unique<ClientHttpQt>();
        LibererAuDepart();
        // Stored before the send, since the outcome is queued and always arrives after this call
        // returns.
        mApres = std::move(apres);
        mConnexionVerification->EnvoyerGet(
            QUrl(AdresseFichierVersion()), kDelai, ReponseVersionRecue, ErreurVerification);
    } catch (const Erreur &erreur) {
        mVerificationEnCours = false;
        mApres = nullptr;
        Environnement::JournaliserErreur(
            u"Mise à jour : vérification impossible ("_s % erreur.Message() % u")."_s);
        if (!silencieux)
            Dire(u"La vérification n'a pas pu être lancée.\n\n"_s % LignePageTelechargement());
        return false;
    }
    return true;
}

} // namespace

void VerifierMiseAJour(bool silencieux, std::function<void()> apres)
{
    // A second call while a check runs is dropped, its `apres` included.
    if (mVerificationEnCours)
        return;
    const quint64 avant = mDialogues;
    // A request sent calls `apres` itself once its outcome is shown; an outcome said at once calls it here.
    if (!Commencer(silencieux, apres) && apres && mDialogues != avant)
        apres();
}

// Returns the first number found on a non-blank, non-comment line. For "version = v2.4.1-beta":
// the part after the first '=' is "v2.4.1-beta", the leading v is dropped, and digits and dots are
// kept up to the '-', which gives "2.4.1". Characters before the first digit are skipped, and a
// trailing dot is kept.
QString ExtraireVersion(const QString &texte)
{
    QString unifie = texte;
    // CRLF is replaced before lone CR, so that one CRLF does not become two line breaks.
    unifie.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    const QStringList lignes = unifie.split(u'\n');
    for (const QString &brute : lignes) {
        QString ligne = brute.trimmed();
        if (ligne.isEmpty() || ligne.startsWith(u'#'))
            continue;
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0)
            ligne = ligne.mid(egal + 1).trimmed();
        if (ligne.startsWith(u'v') || ligne.startsWith(u'V'))
            ligne.remove(0, 1);
        QString candidat;
        for (const QChar c : std::as_const(ligne)) {
            const bool chiffre = c >= u'0' && c <= u'9';
            if (candidat.isEmpty()) {
                if (chiffre)
                    candidat.append(c);
            } else if (chiffre || c == u'.') {
                candidat.append(c);
            } else {
                break;
            }
        }
        if (!candidat.isEmpty())
            return candidat;
    }
    return QString();
}

int ComparerVersions(const QString &a, const QString &b)
{
    const QStringList partiesA = a.trimmed().split(u'.');
    const QStringList partiesB = b.trimmed().split(u'.');
    // Missing segments count as 0: "2.4" equals "2.4.0", and "2.10" is greater than "2.9" because
    // the segments are compared as numbers.
    const qint64 n = std::max(partiesA.size(), partiesB.size());
    for (qint64 i = 0; i < n; ++i) {
        const qint64 x = ValeurSegmentVersion(partiesA, i);
        const qint64 y = ValeurSegmentVersion(partiesB, i);
        if (x < y)
            return -1;
        if (x > y)
            return 1;
    }
    return 0;
}

// Reads only the leading digits of the segment: "3rc1" gives 3, and an empty or non-numeric
// segment gives 0.
qint64 ValeurSegmentVersion(const QStringList &parties, qint64 i)
{
    if (i < 0 || i >= parties.size())
        return 0;
    const QString partie = parties[i].trimmed();
    constexpr qint64 kMaximum = std::numeric_limits<qint64>::max();
    qint64 valeur = 0;
    for (const QChar c : partie) {
        if (c < u'0' || c > u'9')
            break;
        const qint64 chiffre = c.unicode() - u'0';
        // Saturates at the largest qint64 instead of overflowing; the test is done before the
        // multiplication.
        valeur = valeur > (kMaximum - chiffre) / 10 ? kMaximum : valeur * 10 + chiffre;
    }
    return valeur;
}

QString AdresseFichierVersion()
{
    const QString site = Site();
    return site.isEmpty() ? QString() : site % u"/app/quillmare/version_quillmare.txt"_s;
}

QString AdressePageTelechargement()
{
    const QString site = Site();
    return site.isEmpty() ? QString() : site % u"/app/quillmare/"_s;
}

QString LireVersionEcartee()
{
    // Without a configuration nothing has been set aside, so every newer version is proposed.
    if (!Environnement::Configuration)
        return QString();
    return Environnement::Configuration->Lire(u"MISEAJOUR"_s, u"VersionEcartee"_s, QString()).trimmed();
}

void MemoriserVersionEcartee(const QString &version)
{
    if (!Environnement::Configuration)
        return;
    // A failure to write or save is only logged; the dialog has already closed.
    try {
        Environnement::Configuration->Ecrire(u"MISEAJOUR"_s, u"VersionEcartee"_s, version);
        Environnement::Configuration->Enregistrer();
    } catch (const Erreur &erreur) {
        Environnement::JournaliserErreur(
            u"Mise à jour : version écartée non mémorisée ("_s % erreur.Message() % u")."_s);
    }
}

bool VerificationEnCours()
{
    return mVerificationEnCours;
}

// An empty function brings ClientHttpQt back.
void RemplacerClientHttp(std::function<std::unique_ptr<ClientHttp>()> fabrique)
{
    FabriqueClient() = std::move(fabrique);
}

void RemplacerSiteConstruction(std::optional<QString> site)
{
    SiteConstructionRemplace() = std::move(site);
}

// Dropping the client abandons its request when it is a ClientHttpQt. The dialog counter is left
// as it is, since only its changes matter.
void Reinitialiser()
{
    SiteRefuseSignale().clear();
    mConnexionVerification.reset();
    mVerificationEnCours = false;
    mVerificationSilencieuse = false;
    mApres = nullptr;
}

} // namespace MiseAJour
