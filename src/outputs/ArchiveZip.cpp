#include "outputs/ArchiveZip.h"

#include "platform/EcritureAtomique.h"
#include "platform/Horloge.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <exception>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr quint16 kVersion = 20;
constexpr qsizetype kTailleEnteteLocal = 30;
constexpr qsizetype kTailleEnteteCentral = 46;
constexpr qsizetype kTailleFin = 22;
constexpr std::size_t kTailleTables = 8 * 256;

void AjouterU16(QByteArray &octets, quint16 valeur)
{
    octets.append(static_cast<char>(valeur & 0xFF));
    octets.append(static_cast<char>(valeur >> 8));
}

void AjouterU32(QByteArray &octets, quint32 valeur)
{
    AjouterU16(octets, static_cast<quint16>(valeur & 0xFFFF));
    AjouterU16(octets, static_cast<quint16>(valeur >> 16));
}

// A write failure is carried out of the writing steps by this exception, with the system's reason.
struct EchecEcriture
{
    QString message;
};

void EcrireOctets(EcritureAtomique &fichier, const QByteArray &octets)
{
    if (!fichier.Ecrire(octets))
        throw EchecEcriture {fichier.Raison()};
}

struct EntreeEcrite
{
    quint32 decalage = 0;
    quint32 crc = 0;
    quint32 taille = 0;
};

// The local file header of an entry, its name included; its content follows it in the file.
QByteArray EnteteLocal(const QByteArray &nom, const EntreeEcrite &entree, quint16 heure, quint16 date)
{
    QByteArray entete;
    entete.reserve(kTailleEnteteLocal + nom.size());
    AjouterU32(entete, 0x04034B50u);
    AjouterU16(entete, kVersion);
    AjouterU16(entete, 0); // flags: the names the program writes are ASCII
    AjouterU16(entete, 0); // stored
    AjouterU16(entete, heure);
    AjouterU16(entete, date);
    AjouterU32(entete, entree.crc);
    AjouterU32(entete, entree.taille);
    AjouterU32(entete, entree.taille);
    AjouterU16(entete, static_cast<quint16>(nom.size()));
    AjouterU16(entete, 0);
    entete.append(nom);
    return entete;
}

// The central directory (one record per entry, in the order written) and the end record, for a directory that
// starts at the given position of the file.
QByteArray RepertoireCentral(const QList<QByteArray> &noms, const std::vector<EntreeEcrite> &entrees,
    quint16 heure, quint16 date, quint64 debutRepertoire)
{
    QByteArray repertoire;
    for (qsizetype i = 0; i < noms.size(); ++i) {
        const EntreeEcrite &entree = entrees[static_cast<size_t>(i)];
        AjouterU32(repertoire, 0x02014B50u);
        AjouterU16(repertoire, kVersion); // made by: MS-DOS host, format version 2.0
        AjouterU16(repertoire, kVersion);
        AjouterU16(repertoire, 0);
        AjouterU16(repertoire, 0);
        AjouterU16(repertoire, heure);
        AjouterU16(repertoire, date);
        AjouterU32(repertoire, entree.crc);
        AjouterU32(repertoire, entree.taille);
        AjouterU32(repertoire, entree.taille);
        AjouterU16(repertoire, static_cast<quint16>(noms.at(i).size()));
        AjouterU16(repertoire, 0); // extra field
        AjouterU16(repertoire, 0); // comment
        AjouterU16(repertoire, 0); // disk number
        AjouterU16(repertoire, 0); // internal attributes
        AjouterU32(repertoire, 0); // external attributes
        AjouterU32(repertoire, entree.decalage);
        repertoire.append(noms.at(i));
    }
    const quint32 tailleRepertoire = static_cast<quint32>(repertoire.size());

    AjouterU32(repertoire, 0x06054B50u);
    AjouterU16(repertoire, 0);
    AjouterU16(repertoire, 0);
    AjouterU16(repertoire, static_cast<quint16>(noms.size()));
    AjouterU16(repertoire, static_cast<quint16>(noms.size()));
    AjouterU32(repertoire, tailleRepertoire);
    AjouterU32(repertoire, static_cast<quint32>(debutRepertoire));
    AjouterU16(repertoire, 0);
    return repertoire;
}

} // namespace

ArchiveZip::~ArchiveZip() = default;

void ArchiveZip::Ajouter(const QString &nom, const QString &contenu)
{
    mNoms.append(nom);
    mContenus.append(contenu.toUtf8());
}

void ArchiveZip::AjouterUtf8(const QString &nom, const QByteArray &contenuUtf8)
{
    mNoms.append(nom);
    mContenus.append(contenuUtf8);
}

QString ArchiveZip::DerniereErreur() const
{
    return mDerniereErreur;
}

quint16 ArchiveZip::HeureDos(const QDateTime &moment)
{
    const QTime heure = moment.time();
    return static_cast<quint16>(heure.hour() * 2048 + heure.minute() * 32 + heure.second() / 2);
}

quint16 ArchiveZip::DateDos(const QDateTime &moment)
{
    const QDate date = moment.date();
    const int annee = std::clamp(date.year() - 1980, 0, 127);
    return static_cast<quint16>(annee * 512 + date.month() * 32 + date.day());
}

// Eight tables of 256 entries: the first is the classic byte-at-a-time CRC table; table k gives the effect of
// a byte followed by k zero bytes, so that eight bytes are folded in per step ("slicing by 8").
void ArchiveZip::PreparerTable()
{
    if (mTable.size() == kTailleTables)
        return;
    mTable.assign(kTailleTables, 0);
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        mTable[i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::size_t i = 0; i < 256; ++i) {
            const quint32 precedent = mTable[(k - 1) * 256 + i];
            mTable[k * 256 + i] = (precedent >> 8) ^ mTable[precedent & 0xFF];
        }
    }
}

quint32 ArchiveZip::Empreinte(const QByteArray &octets)
{
    PreparerTable();
    const quint32 *t = mTable.data();
    const auto *p = reinterpret_cast<const uchar *>(octets.constData());
    qsizetype reste = octets.size();
    quint32 crc = 0xFFFFFFFFu;
    for (; reste >= 8; reste -= 8, p += 8) {
        const quint32 un = crc ^ qFromLittleEndian<quint32>(p);
        const quint32 deux = qFromLittleEndian<quint32>(p + 4);
        crc = t[7 * 256 + (un & 0xFF)] ^ t[6 * 256 + ((un >> 8) & 0xFF)] ^ t[5 * 256 + ((un >> 16) & 0xFF)]
            ^ t[4 * 256 + (un >> 24)] ^ t[3 * 256 + (deux & 0xFF)] ^ t[2 * 256 + ((deux >> 8) & 0xFF)]
            ^ t[1 * 256 + ((deux >> 16) & 0xFF)] ^ t[deux >> 24];
    }
    for (; reste > 0; --reste, ++p)
        crc = t[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The plain format counts entries on 16 bits and sizes and offsets on 32 bits; an archive beyond that would be
// unreadable, so it is refused rather than written with truncated fields.
QString ArchiveZip::VerifierLimites() const
{
    if (mNoms.size() > std::numeric_limits<quint16>::max())
        return u"l'archive dépasse 65 535 entrées."_s;
    quint64 total = kTailleFin;
    for (qsizetype i = 0; i < mNoms.size(); ++i) {
        const quint64 nom = static_cast<quint64>(mNoms.at(i).toUtf8().size());
        if (nom > std::numeric_limits<quint16>::max())
            return u"le nom d'une entrée dépasse 65 535 octets."_s;
        total += kTailleEnteteLocal + kTailleEnteteCentral + 2 * nom
            + static_cast<quint64>(mContenus.at(i).size());
    }
    if (total > std::numeric_limits<quint32>::max())
        return u"l'archive dépasse 4 Gio."_s;
    return {};
}

bool ArchiveZip::Ecrire(const QString &destination)
{
    mDerniereErreur.clear();
    if (destination.isEmpty()) {
        mDerniereErreur = u"Aucun fichier de destination indiqué."_s;
        return false;
    }
    if (mNoms.isEmpty()) {
        mDerniereErreur = u"L'archive ne contient aucune entrée."_s;
        return false;
    }

    try {
        if (const QString limite = VerifierLimites(); !limite.isEmpty()) {
            mDerniereErreur = u"Construction de l'archive impossible : "_s + limite;
            return false;
        }

        // The archive goes to a temporary file beside the destination and replaces it only once complete. As
        // when an existing destination is removed before a new one is created, a link at the destination is
        // replaced, never written through: the export names are made up by the program, not chosen.
        EcritureAtomique fichier(destination, EcritureAtomique::Lien::Remplace);
        if (!fichier.Ouvrir())
            throw EchecEcriture {fichier.Raison()};

        // One reading of the clock for the whole archive, so the time and the date belong to the same moment.
        const QDateTime moment = Horloge::Maintenant();
        const quint16 heure = HeureDos(moment);
        const quint16 date = DateDos(moment);

        std::vector<EntreeEcrite> entrees;
        entrees.reserve(static_cast<size_t>(mNoms.size()));
        QList<QByteArray> noms;
        noms.reserve(mNoms.size());
        quint64 position = 0;
        for (qsizetype i = 0; i < mNoms.size(); ++i) {
            const QByteArray nom = mNoms.at(i).toUtf8();
            const QByteArray &contenu = mContenus.at(i);
            const EntreeEcrite entree {
                static_cast<quint32>(position), Empreinte(contenu), static_cast<quint32>(contenu.size())};
            const QByteArray entete = EnteteLocal(nom, entree, heure, date);
            EcrireOctets(fichier, entete);
            EcrireOctets(fichier, contenu);
            position += static_cast<quint64>(entete.size() + contenu.size());
            entrees.push_back(entree);
            noms.append(nom);
        }

        EcrireOctets(fichier, RepertoireCentral(noms, entrees, heure, date, position));
        if (!fichier.Valider())
            throw EchecEcriture {fichier.Raison()};
    } catch (const EchecEcriture &echec) {
        mDerniereErreur = u"Écriture de l'archive impossible : "_s + echec.message;
        return false;
    } catch (const std::exception &erreur) {
        mDerniereErreur
            = u"Construction de l'archive impossible : "_s + QString::fromLocal8Bit(erreur.what());
        return false;
    }
    return QFileInfo::exists(destination);
}
