#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// A ZIP archive of in-memory entries, all stored (uncompressed) with their CRC-32 and one MS-DOS time stamp
// taken from Horloge when the archive is written. Only the plain subset of the format is written: no
// compression, data descriptors, extra fields, comments, encryption or ZIP64.
//
// Errors: Ecrire answers false and keeps the French reason in DerniereErreur; nothing is raised. The file is
// written through a temporary file that replaces the destination only once complete, so a failed write leaves
// the previous file (or none) in place, never a partial archive. A symbolic link at the destination is replaced
// by the archive; the file it named is left untouched.
class ArchiveZip
{
public:
    virtual ~ArchiveZip();

    // Appends an entry; the content is stored as UTF-8. Empty names and contents and repeated names are accepted
    // and written as given.
    virtual void Ajouter(const QString &nom, const QString &contenu);
    // The same with a content already encoded in UTF-8, which is kept as it is (no second copy of a large text).
    virtual void AjouterUtf8(const QString &nom, const QByteArray &contenuUtf8);
    // Writes every entry, in the order added, to the destination, replacing an existing file. True when the
    // destination exists once written. A second call writes the same entries again with a fresh time stamp.
    virtual bool Ecrire(const QString &destination);
    virtual QString DerniereErreur() const;

    // The MS-DOS time (hour × 2048 + minute × 32 + second ÷ 2) and date ((year − 1980, kept within 0..127) × 512
    // + month × 32 + day) of a local moment.
    static quint16 HeureDos(const QDateTime &moment);
    static quint16 DateDos(const QDateTime &moment);

private:
    // CRC-32 (reflected, polynomial 0xEDB88320) of the bytes; 0 for none. The tables are built once per object.
    quint32 Empreinte(const QByteArray &octets);
    void PreparerTable();
    QString VerifierLimites() const;

    QStringList mNoms;
    QList<QByteArray> mContenus;
    std::vector<quint32> mTable;
    QString mDerniereErreur;
};
