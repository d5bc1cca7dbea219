/*
 * Reads, writes and removes a small JSON marker named after the database file, with ".deplacee"
 * appended, kept in a given folder. It holds three keys: "vers", an absolute path; "le", a time
 * stored in UTC; and "poste". Ecrire replaces the marker through EcritureAtomique. Lire treats any
 * file it cannot use as no marker at all. Retirer also flushes the folder, so the removal survives
 * a crash.
 */
#include "storage/MarqueDeplacement.h"

#include "platform/EcritureAtomique.h"
#include "platform/OutilsDonnees.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Far more than a marker ever holds: a larger file is not one.
constexpr qint64 kTailleMax = 64 * 1024;

QString Chemin(const QString &dossier)
{
    return QDir(dossier).filePath(MarqueDeplacement::NomFichier());
}

} // namespace

QString MarqueDeplacement::NomFichier()
{
    return Connexion::NomFichierBase() + u".deplacee"_s;
}

std::optional<MarqueDeplacement> MarqueDeplacement::Lire(const QString &dossier)
{
    // An empty folder would name a file relative to the working directory, so it answers no
    // marker.
    if (dossier.isEmpty())
        return std::nullopt;
    QFile fichier(Chemin(dossier));
    if (!fichier.open(QIODevice::ReadOnly) || fichier.size() > kTailleMax)
        return std::nullopt;
    // The size was checked first, so this reads the whole file; text that is not a JSON object, or
    // is truncated, gives no marker.
    const QJsonDocument document = QJsonDocument::fromJson(fichier.read(kTailleMax));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject objet = document.object();
    MarqueDeplacement marque;
    marque.Vers = objet.value(u"vers"_s).toString();
    // The time comes back in local time; a missing or malformed "le" leaves it invalid, and
    // Description then omits the date.
    marque.Le = QDateTime::fromString(objet.value(u"le"_s).toString(), Qt::ISODate).toLocalTime();
    marque.Poste = objet.value(u"poste"_s).toString();
    // A marker whose destination is missing or relative is ignored just as if the file were
    // absent.
    if (marque.Vers.isEmpty() || !QDir::isAbsolutePath(marque.Vers))
        return std::nullopt;
    return marque;
}

bool MarqueDeplacement::Retirer(const QString &dossier)
{
    const QString chemin = Chemin(dossier);
    // A missing marker counts as removed.
    if (!QFile::exists(chemin))
        return true;
    if (!QFile::remove(chemin))
        return false;
    // Syncing the folder makes the unlink durable; if the folder cannot be opened, the removal
    // still answers true.
    const int fd = ::open(QFile::encodeName(dossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool MarqueDeplacement::Ecrire(const QString &dossier, QString &raison) const
{
    QJsonObject objet;
    objet.insert(u"vers"_s, Vers);
    objet.insert(u"le"_s, Le.toUTC().toString(Qt::ISODate));
    objet.insert(u"poste"_s, Poste);
    return EcritureAtomique::EcrireFichier(
        Chemin(dossier), QJsonDocument(objet).toJson(), raison, EcritureAtomique::Lien::Remplace);
}

QString MarqueDeplacement::Description() const
{
    QString texte = u"vers « "_s + OutilsDonnees::CheminAffiche(Vers) + u" »"_s;
    if (Le.isValid())
        texte += u" le "_s + Le.toString(u"dd/MM/yyyy"_s) + u" à "_s + Le.toString(u"HH:mm"_s);
    if (!Poste.isEmpty())
        texte += u" depuis le poste « "_s + NormalisationTexte::TexteAffichable(Poste) + u" »"_s;
    return texte;
}
