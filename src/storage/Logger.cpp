/*
 * Writes the log lines. Every level ends in Ecrire, which under the mutex finds the path, rotates
 * the file when it is too big, cleans the message, appends it as UTF-8 and updates the kept error.
 * Pivoter shifts the archives from the oldest down, so no rename lands on a name still taken.
 * Failures never raise; their French reason stays in mDerniereErreur, read back under the same
 * lock.
 */
#include "storage/Logger.h"

#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <memory>
#include <system_error>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checked before each write, so the file can end past 1048576 bytes by its last line.
constexpr qint64 kTailleRotation = 1024 * 1024;
constexpr int kNbArchives = 5;
constexpr qsizetype kLongueurMessageMax = 500;

// On any demangling failure (status other than 0 or a null result) the raw type name is used; the
// buffer returned is released with free.
QString NomDuType(const std::exception &erreur)
{
    const char *brut = typeid(erreur).name();
    int etat = 0;
    std::unique_ptr<char, decltype(&std::free)> lisible(
        abi::__cxa_demangle(brut, nullptr, nullptr, &etat), &std::free);
    return QString::fromUtf8(etat == 0 && lisible ? lisible.get() : brut);
}

QString Horodatage()
{
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QLocale locale;
    // Date in the locale's short form, time always 24-hour HH:mm:ss.
    return locale.toString(maintenant.date(), QLocale::ShortFormat) + u' '
        + locale.toString(maintenant.time(), u"HH:mm:ss"_s);
}

} // namespace

Logger::Logger(const QString &repertoire, const QString &nomBase)
    : mRepertoire(repertoire)
    , mNomBase(nomBase)
{
    if (repertoire.isEmpty())
        throw ErreurObjetNul(u"Logger : le répertoire de journalisation ne peut pas être Nil."_s);
    // A failure here does not raise: it is kept in mDerniereErreur, and later writes report their
    // own failure.
    if (!QFileInfo::exists(mRepertoire)) {
        std::error_code code;
        std::filesystem::create_directory(
            std::filesystem::path(QFile::encodeName(mRepertoire).toStdString()), code);
        if (code)
            mDerniereErreur = u"Impossible de créer le répertoire du journal : "_s
                + QString::fromLocal8Bit(code.message().c_str());
    }
}

void Logger::Info(const QString &message)
{
    Ecrire(Niveau::Info, message);
}

void Logger::Avertissement(const QString &message)
{
    Ecrire(Niveau::Avertissement, message);
}

void Logger::Erreur(const QString &message)
{
    Ecrire(Niveau::Erreur, message);
}

void Logger::Erreur(const QString &message, const std::exception *erreur)
{
    if (!erreur) {
        Ecrire(Niveau::Erreur, message);
        return;
    }
    QString texte = message + u" | "_s;
    QString detail;
    // The global qualifier is needed because inside Logger, Erreur names the member functions.
    if (const auto *notre = dynamic_cast<const ::Erreur *>(erreur)) {
        texte += notre->NomClasse();
        detail = notre->Message();
    } else {
        texte += NomDuType(*erreur);
        detail = QString::fromUtf8(erreur->what());
    }
    // An empty detail leaves out " : ", so the line ends with the class name.
    if (!detail.isEmpty())
        texte += u" : "_s + detail;
    Ecrire(Niveau::Erreur, texte);
}

QString Logger::FichierCourant() const
{
    if (mRepertoire.isEmpty())
        return {};
    return QDir(mRepertoire).filePath(mNomBase + u".log"_s);
}

QString Logger::DerniereErreur() const
{
    std::lock_guard verrou(mVerrou);
    return mDerniereErreur;
}

QString Logger::Archive(int numero) const
{
    return QDir(mRepertoire).filePath(mNomBase + u'.' + QString::number(numero) + u".log"_s);
}

QString Logger::Etiquette(Niveau niveau)
{
    switch (niveau) {
    case Niveau::Avertissement:
        return u"[AVERT]"_s;
    case Niveau::Erreur:
        return u"[ERREUR]"_s;
    default:
        // Info and any other value get this label; its trailing space makes it as wide as [AVERT].
        return u"[INFO] "_s;
    }
}

QString Logger::Assainir(const QString &message)
{
    QString texte = message;
    // Done first so that a CR LF pair becomes one space rather than two.
    texte.replace(u"\r\n"_s, u" "_s);
    // Every other control character but TAB (C0, DEL, C1) becomes a space too, as LF and CR, and so do the line
    // and paragraph separators and the bidirectional controls and marks: the log then holds one line per message,
    // no NUL byte, no terminal escape sequence, and reads in the order it was written.
    texte = NormalisationTexte::TexteAffichable(texte);
    if (texte.size() <= kLongueurMessageMax)
        return texte;
    // The limit counts characters: a character outside the basic plane (two UTF-16 units) counts once and is
    // never cut in half.
    qsizetype caracteres = 0;
    qsizetype i = 0;
    // Example: 499 ASCII characters and one emoji make 501 units. The emoji is counted once with i
    // reaching 501, so the text comes back whole below.
    while (i < texte.size() && caracteres < kLongueurMessageMax) {
        i += (texte.at(i).isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()) ? 2
                                                                                                         : 1;
        ++caracteres;
    }
    // Reached when the text exceeds 500 UTF-16 units but not 500 characters.
    if (i >= texte.size())
        return texte;
    return texte.left(i) + u" […]"_s;
}

bool Logger::Pivoter(const QString &fichierCourant, QString &messageSysteme)
{
    if (fichierCourant.isEmpty())
        return true;
    const QFileInfo info(fichierCourant);
    if (!info.exists() || info.size() < kTailleRotation)
        return true;

    // Removes the oldest, shifts 4 down to 1 up by one, then renames the current file; a failure
    // stops midway, and the next lines still go to the current file.
    QFile plusAncienne(Archive(kNbArchives));
    if (plusAncienne.exists() && !plusAncienne.remove()) {
        messageSysteme = plusAncienne.errorString();
        return false;
    }
    for (int n = kNbArchives - 1; n >= 1; --n) {
        QFile archive(Archive(n));
        if (archive.exists() && !archive.rename(Archive(n + 1))) {
            messageSysteme = archive.errorString();
            return false;
        }
    }
    QFile courant(fichierCourant);
    if (!courant.rename(Archive(1))) {
        messageSysteme = courant.errorString();
        return false;
    }
    return true;
}

void Logger::Ecrire(Niveau niveau, const QString &message)
{
    // Holding the lock across rotation and append keeps two threads from rotating twice or writing
    // between the renames.
    std::lock_guard verrou(mVerrou);

    const QString fichier = FichierCourant();
    if (fichier.isEmpty())
        return;

    QString messageSysteme;
    // A failed rotation still lets the line be written to the current file.
    const bool rotationReussie = Pivoter(fichier, messageSysteme);
    if (!rotationReussie)
        mDerniereErreur = u"Rotation du journal impossible : "_s + messageSysteme;

    const QString ligne = Horodatage() + u"  "_s + Etiquette(niveau) + u"  "_s + Assainir(message) + u'\n';
    const QByteArray octets = ligne.toUtf8();

    QFile f(fichier);
    bool ecrit = f.open(QIODevice::WriteOnly | QIODevice::Append);
    // A short write counts as a failure, and flush runs only after a full write.
    if (ecrit)
        ecrit = f.write(octets) == octets.size();
    if (ecrit)
        ecrit = f.flush();
    const QString erreurEcriture = f.errorString();
    f.close();

    if (!ecrit)
        mDerniereErreur = u"Écriture du journal impossible : "_s + erreurEcriture;
    else if (rotationReussie)
        mDerniereErreur.clear();
    // A failed rotation stays reported after the line went through: the file now grows past its limit.
}
