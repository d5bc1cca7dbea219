/*
 * Reads, writes and removes a small JSON note kept beside the database file, under either the
 * marker name or the receipt name; both kinds share one parser (LireFichier) and one serializer
 * (Texte). Reading goes through CacheEmpreintes with a size cap, then parses the JSON and keeps
 * paired fields only when both halves are usable. Ordinary writes replace the note through
 * EcritureAtomique. No-replace writes first write and flush the text under a staging name of the
 * move's own, optionally run the caller's hook, then rename only where the final name is free.
 * Removals and successful no-replace writes flush the folder so the change of names reaches the
 * disk.
 */
#include "placement/MarqueDeplacement.h"

#include "placement/CacheEmpreintes.h"
#include "platform/EcritureAtomique.h"
#include "platform/OutilsDonnees.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Far more than a marker ever holds: a larger file is not one.
constexpr qint64 kTailleMax = 64 * 1024;

QString Chemin(const QString &dossier, const QString &nom)
{
    return QDir(dossier).filePath(nom);
}

std::optional<MarqueDeplacement> LireFichier(const QString &dossier, const QString &nom)
{
    // An empty folder is never read: the note's name alone would otherwise be looked up relative
    // to the working directory.
    if (dossier.isEmpty())
        return std::nullopt;
    // Read once for each state of the file: the snapshots a start takes again read it from what was kept.
    const std::optional<QByteArray> texte = CacheEmpreintes::LireNote(Chemin(dossier, nom), kTailleMax);
    if (!texte)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*texte);
    // Invalid JSON, or a top-level array, is not a note.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject objet = document.object();
    MarqueDeplacement marque;
    marque.Vers = objet.value(u"vers"_s).toString();
    marque.Le = QDateTime::fromString(objet.value(u"le"_s).toString(), Qt::ISODate).toLocalTime();
    marque.Poste = objet.value(u"poste"_s).toString();
    marque.Identifiant = objet.value(u"id"_s).toString();
    marque.De = objet.value(u"de"_s).toString();
    marque.Fichier = objet.value(u"fichier"_s).toString();
    // A missing or non-integer key gives -1, the value that stands for "not recorded".
    marque.Taille = objet.value(u"taille"_s).toInteger(-1);
    marque.Empreinte = objet.value(u"empreinte"_s).toString();
    marque.Firme = objet.value(u"firme"_s).toString();
    marque.Generation = objet.value(u"generation"_s).toInteger(-1);
    marque.Retour = objet.value(u"retour"_s).toString();
    // Firm and generation are kept only as a pair: for example, a firm of 31 characters with
    // generation 4 leaves an empty firm and -1.
    if (marque.Firme.size() != 32 || marque.Generation < 0) {
        marque.Firme.clear();
        marque.Generation = -1;
    }
    // Size and digest are likewise kept only together: a digest with no usable size clears both.
    if (marque.Taille < 0 || marque.Empreinte.isEmpty()) {
        marque.Taille = -1;
        marque.Empreinte.clear();
    }
    // Without an absolute "vers" the file is not a note at all, whatever else it holds, since
    // saying where the data went is what every reader needs.
    if (marque.Vers.isEmpty() || !QDir::isAbsolutePath(marque.Vers))
        return std::nullopt;
    return marque;
}

// Flushes the folder's own entry list, so that a name removed or given in it reaches the disk and
// not only the file's content.
void ViderDossier(const QString &dossier)
{
    const int fd = ::open(QFile::encodeName(dossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool RetirerFichier(const QString &dossier, const QString &nom)
{
    const QString chemin = Chemin(dossier, nom);
    // An absent note counts as removed, so calling this twice is harmless.
    if (!QFile::exists(chemin))
        return true;
    if (!QFile::remove(chemin))
        return false;
    ViderDossier(dossier);
    return true;
}

QByteArray Texte(const MarqueDeplacement &marque)
{
    QJsonObject objet;
    objet.insert(u"vers"_s, marque.Vers);
    // Stored in UTC and turned back into local time on reading; an invalid moment is written as an
    // empty string and is read back as invalid.
    objet.insert(u"le"_s, marque.Le.toUTC().toString(Qt::ISODate));
    objet.insert(u"poste"_s, marque.Poste);
    // Empty optional fields are left out; on reading, a missing key gives back the same empty
    // string.
    if (!marque.Identifiant.isEmpty())
        objet.insert(u"id"_s, marque.Identifiant);
    if (!marque.De.isEmpty())
        objet.insert(u"de"_s, marque.De);
    if (!marque.Fichier.isEmpty())
        objet.insert(u"fichier"_s, marque.Fichier);
    // Pairs are written only whole, matching the checks LireFichier applies to them on reading.
    if (!marque.Firme.isEmpty() && marque.Generation >= 0) {
        objet.insert(u"firme"_s, marque.Firme);
        objet.insert(u"generation"_s, marque.Generation);
    }
    if (!marque.Retour.isEmpty())
        objet.insert(u"retour"_s, marque.Retour);
    if (marque.Taille >= 0 && !marque.Empreinte.isEmpty()) {
        objet.insert(u"taille"_s, marque.Taille);
        objet.insert(u"empreinte"_s, marque.Empreinte);
    }
    return QJsonDocument(objet).toJson();
}

bool EcrireFichier(
    const MarqueDeplacement &marque, const QString &dossier, const QString &nom, QString &raison)
{
    // Remplace lets the new note take the place of any note already under that name.
    return EcritureAtomique::EcrireFichier(
        Chemin(dossier, nom), Texte(marque), raison, EcritureAtomique::Lien::Remplace);
}

} // namespace

QString MarqueDeplacement::NomFichier()
{
    // Both note names derive from the database file's name, so each note sits beside the file it
    // describes.
    return Connexion::NomFichierBase() + u".deplacee"_s;
}

QString MarqueDeplacement::NomFichierOrigine()
{
    return Connexion::NomFichierBase() + u".origine"_s;
}

std::optional<MarqueDeplacement> MarqueDeplacement::Lire(const QString &dossier)
{
    return LireFichier(dossier, NomFichier());
}

std::optional<MarqueDeplacement> MarqueDeplacement::LireOrigine(const QString &dossier)
{
    return LireFichier(dossier, NomFichierOrigine());
}

bool MarqueDeplacement::Retirer(const QString &dossier)
{
    return RetirerFichier(dossier, NomFichier());
}

bool MarqueDeplacement::RetirerOrigine(const QString &dossier)
{
    return RetirerFichier(dossier, NomFichierOrigine());
}

bool MarqueDeplacement::Ecrire(const QString &dossier, QString &raison) const
{
    return EcrireFichier(*this, dossier, NomFichier(), raison);
}

bool MarqueDeplacement::EcrireOrigine(const QString &dossier, QString &raison) const
{
    return EcrireFichier(*this, dossier, NomFichierOrigine(), raison);
}

QString MarqueDeplacement::NomPreparation(const QString &nom, const QString &identifiant)
{
    // Notes without an identifier stage under the suffix "x": "N" with identifier "abc" gives
    // "N.abc", and with an empty one "N.x".
    return nom + u'.' + (identifiant.isEmpty() ? u"x"_s : identifiant);
}

bool MarqueDeplacement::EcrireOrigineSansRemplacer(const QString &dossier, QString &raison) const
{
    // No hook is passed: the receipt takes its name as soon as it is flushed.
    return EcrireSansRemplacerSous(dossier, NomFichierOrigine(),
        u"la copie d'un autre déplacement attend déjà dans ce répertoire"_s, raison, {});
}

bool MarqueDeplacement::EcrireSansRemplacer(
    const QString &dossier, QString &raison, const std::function<int()> &avantNom) const
{
    return EcrireSansRemplacerSous(dossier, NomFichier(),
        u"un autre déplacement a laissé sa marque dans ce répertoire"_s, raison, avantNom);
}

bool MarqueDeplacement::EcrireSansRemplacerSous(const QString &dossier, const QString &nom,
    const QString &siPris, QString &raison, const std::function<int()> &avantNom) const
{
    // Written whole and flushed under a name of this move's own, locked (flock) from its creation until it has the
    // note's name: the start-ups' clean-up of what killed moves left never takes it for a leftover. Then given the
    // note's name only where none stands.
    const QByteArray de = QFile::encodeName(Chemin(dossier, NomPreparation(nom, Identifiant)));
    const QByteArray vers = QFile::encodeName(Chemin(dossier, nom));
    // O_EXCL fails with EEXIST when this move's staging name already exists, and O_NOFOLLOW
    // refuses a symbolic link there; the reason given is then the system's message, not `siPris`.
    const int fd = ::open(de.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        raison = OutilsDonnees::MessageSysteme(errno);
        return false;
    }
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    const QByteArray texte = Texte(*this);
    int erreur = 0;
    // Writes until every byte is out; an interrupted call is retried, and a write of zero bytes
    // becomes EIO so the loop cannot spin.
    for (qsizetype faits = 0; erreur == 0 && faits < texte.size();) {
        const ssize_t r = ::write(fd, texte.constData() + faits, size_t(texte.size() - faits));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            erreur = r < 0 ? errno : EIO;
        else
            faits += r;
    }
    // The content is flushed before the rename, so the final name never points at a partly written
    // note after a crash.
    if (erreur == 0 && ::fsync(fd) != 0)
        erreur = errno;
    // The hook answers 0 to go on or an errno to stop; answering EEXIST yields the `siPris`
    // message, as a taken name would.
    if (erreur == 0 && avantNom)
        erreur = avantNom();
    if (erreur == 0) {
        // RENAME_NOREPLACE fails with EEXIST when a note already holds the name, which is then
        // left untouched.
        erreur = ::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, vers.constData(), RENAME_NOREPLACE) == 0
            ? 0
            : errno;
        // On this path the staging name is unlinked whether or not the link succeeded, so on
        // success only the final name remains.
        if (erreur == EINVAL || erreur == ENOSYS) {
            // A file system without the flag: a hard link fails on an existing name just the same.
            erreur = ::link(de.constData(), vers.constData()) == 0 ? 0 : errno;
            ::unlink(de.constData());
        }
    }
    // Any failure removes the staging file; closing afterwards also releases its flock.
    if (erreur != 0)
        ::unlink(de.constData());
    ::close(fd);
    if (erreur != 0) {
        // EEXIST means another note already holds the name: the caller's wording explains which;
        // any other error gives the system's text.
        raison = erreur == EEXIST ? siPris : OutilsDonnees::MessageSysteme(erreur);
        return false;
    }
    // The new name is made durable before success is reported.
    ViderDossier(dossier);
    return true;
}

QString MarqueDeplacement::Description() const
{
    // Date and time are added only when valid, the host only when known: an invalid `Le` and an
    // empty `Poste` give just "vers « … »".
    QString texte = u"vers « "_s + OutilsDonnees::CheminAffiche(Vers) + u" »"_s;
    if (Le.isValid())
        texte += u" le "_s + Le.toString(u"dd/MM/yyyy"_s) + u" à "_s + Le.toString(u"HH:mm"_s);
    if (!Poste.isEmpty())
        texte += u" depuis le poste « "_s + NormalisationTexte::TexteAffichable(Poste) + u" »"_s;
    return texte;
}
