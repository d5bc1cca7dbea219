/*
 * Helpers for checking folders and wording messages. They probe whether a folder is writable and
 * report the errno of a refusal, tell whether that errno means a full disk, and give its system
 * text. They also shape reasons, sizes and paths for messages.
 */
#include "platform/OutilsDonnees.h"

#include "records/NormalisationTexte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace OutilsDonnees {

QString NomTemoin()
{
    return u"quillmare_temoin.tmp"_s;
}

bool AccessibleEnEcriture(const QString &dossier, bool exigerDossier, int *erreur)
{
    int code = 0;
    // Every exit goes through this, so a given `erreur` always receives the current code, which
    // stays 0 unless a system call failed.
    const auto repondre = [&](bool accessible) {
        if (erreur)
            *erreur = code;
        return accessible;
    };
    if (dossier.isEmpty())
        return repondre(false);
    const QFileInfo info(dossier);
    if (!info.exists() || (exigerDossier && !info.isDir()))
        return repondre(false);
    // Plain system calls, so that the reason of a refusal (a full folder above all) is known.
    const QByteArray temoin = QFile::encodeName(QDir(dossier).filePath(NomTemoin()));
    const int fd = ::open(temoin.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        code = errno;
        return repondre(false);
    }
    const bool ecrit = ::write(fd, "x", 1) == 1;
    if (!ecrit)
        code = errno;
    // A failed close counts only when no earlier errno was kept, so a write failure's reason is
    // not overwritten.
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (!ecrit || code != 0) {
        ::unlink(temoin.constData());
        return repondre(false);
    }
    ::unlink(temoin.constData());
    return repondre(true);
}

bool EstPlein(int erreur)
{
    return erreur == ENOSPC || erreur == EDQUOT;
}

QString MessageSysteme(int erreur)
{
    return QString::fromLocal8Bit(std::generic_category().message(erreur));
}

QString CheminAffiche(const QString &chemin)
{
    return NormalisationTexte::TexteAffichable(QDir::toNativeSeparators(chemin));
}

QString EnPhrase(const QString &raison)
{
    // Only the first character changes: "disque plein" becomes "Disque plein", and an empty reason
    // stays empty.
    return raison.isEmpty() ? raison : raison.at(0).toUpper() + raison.mid(1);
}

QString PhraseComplete(const QString &raison)
{
    const QString phrase = EnPhrase(raison.trimmed());
    // The reason is trimmed first, so "plein  " gives "Plein.", and a blank reason gives an empty
    // text rather than a lone full stop.
    if (phrase.isEmpty() || phrase.endsWith(u'.') || phrase.endsWith(u'!') || phrase.endsWith(u'?'))
        return phrase;
    return phrase + u'.';
}

QString Megaoctets(qint64 octets)
{
    // For example, 12 900 000 bytes / 1 048 576 is 12.30, shown with the French decimal comma as
    // "12,3 Mo".
    return QLocale(QLocale::French).toString(double(octets) / (1024.0 * 1024.0), 'f', 1) + u" Mo"_s;
}

QString CheminNettoye(const QString &chemin)
{
    if (chemin.isEmpty())
        return {};
    // A relative path is made absolute against the current working directory before cleaning.
    return QDir::cleanPath(QFileInfo(chemin).absoluteFilePath());
}

bool MemeChemin(const QString &a, const QString &b)
{
    // Only the text is compared, and links are not followed, so a link and its target count as
    // different folders.
    return CheminNettoye(a) == CheminNettoye(b);
}

} // namespace OutilsDonnees
