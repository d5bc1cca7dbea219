#include "import/DecodageTexte.h"

#include "records/Erreurs.h"

#include <QFile>
#include <QStringDecoder>
#include <QUtf8StringView>
#include <cstring>

namespace DecodageTexte {

namespace {

// Windows-1252 for bytes 0x80 to 0x9F; the other bytes are their own Unicode code point.
constexpr char16_t kPlage80[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

QString DecoderWindows1252(const QByteArray &octets)
{
    QString texte(octets.size(), Qt::Uninitialized);
    QChar *sortie = texte.data();
    for (qsizetype i = 0; i < octets.size(); ++i)
        sortie[i] = QChar(CaractereWindows1252(static_cast<unsigned char>(octets[i])));
    return texte;
}

} // namespace

char16_t CaractereWindows1252(unsigned char octet)
{
    if (octet >= 0x80 && octet <= 0x9F)
        return kPlage80[octet - 0x80];
    return octet;
}

QString Decoder(const QByteArray &octets)
{
    if (octets.size() >= 3 && static_cast<unsigned char>(octets[0]) == 0xEF
        && static_cast<unsigned char>(octets[1]) == 0xBB && static_cast<unsigned char>(octets[2]) == 0xBF)
        return QString::fromUtf8(octets.constData() + 3, octets.size() - 3);
    if (octets.size() >= 2 && static_cast<unsigned char>(octets[0]) == 0xFF
        && static_cast<unsigned char>(octets[1]) == 0xFE)
        return QStringDecoder(QStringDecoder::Utf16LE).decode(QByteArrayView(octets).sliced(2));
    if (octets.size() >= 2 && static_cast<unsigned char>(octets[0]) == 0xFE
        && static_cast<unsigned char>(octets[1]) == 0xFF)
        return QStringDecoder(QStringDecoder::Utf16BE).decode(QByteArrayView(octets).sliced(2));
    if (QUtf8StringView(octets).isValidUtf8())
        return QString::fromUtf8(octets);
    return DecoderWindows1252(octets);
}

QString NormaliserFinsDeLigne(const QString &texte)
{
    const QStringView vue(texte);
    if (!vue.contains(u'\r')) {
        // Unix line ends, the common case of large files: whole segments are copied between the line feeds
        // found by the vectorised search, rather than character by character.
        qsizetype lf = vue.indexOf(u'\n');
        if (lf < 0)
            return texte;
        QString resultat;
        resultat.reserve(texte.size() + texte.size() / 16 + 16);
        qsizetype debut = 0;
        while (lf >= 0) {
            resultat.append(vue.sliced(debut, lf - debut));
            resultat.append(u"\r\n");
            debut = lf + 1;
            lf = vue.indexOf(u'\n', debut);
        }
        resultat.append(vue.sliced(debut));
        return resultat;
    }

    const qsizetype n = texte.size();
    const QChar *entree = texte.constData();
    qsizetype lones = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = entree[i].unicode();
        if (c == u'\n' && (i == 0 || entree[i - 1] != u'\r'))
            ++lones;
        else if (c == u'\r' && (i + 1 == n || entree[i + 1] != u'\n'))
            ++lones;
    }
    if (lones == 0)
        return texte;

    QString resultat(n + lones, Qt::Uninitialized);
    QChar *sortie = resultat.data();
    qsizetype j = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = entree[i].unicode();
        if (c == u'\r') {
            sortie[j++] = u'\r';
            sortie[j++] = u'\n';
            if (i + 1 < n && entree[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            sortie[j++] = u'\r';
            sortie[j++] = u'\n';
        } else {
            sortie[j++] = entree[i];
        }
    }
    return resultat;
}

QString DecoderEnLignesCrLf(const QByteArray &octets)
{
    if (octets.contains('\r'))
        return NormaliserFinsDeLigne(Decoder(octets));

    // Unix line ends, the common case of large files: the text is widened in place, from its end, instead of
    // being copied into a second buffer of the same size. Byte 0A is a line feed in every decoding used here
    // and never part of a UTF-8 sequence, so the bytes give the number of line feeds of the text.
    QString texte = Decoder(octets);
    const qsizetype nbLf = octets.count('\n');
    if (nbLf == 0)
        return texte;
    qsizetype source = texte.size();
    texte.resize(source + nbLf);
    QChar *donnees = texte.data();
    qsizetype fin = texte.size();
    while (source > 0) {
        const qsizetype lf = QStringView(donnees, source).lastIndexOf(u'\n');
        const qsizetype longueur = source - (lf + 1);
        fin -= longueur;
        std::memmove(donnees + fin, donnees + lf + 1, static_cast<size_t>(longueur) * sizeof(QChar));
        if (lf < 0)
            break;
        donnees[--fin] = u'\n';
        donnees[--fin] = u'\r';
        source = lf;
    }
    return texte;
}

QString LireFichierEnLignesCrLf(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw ErreurEntreeSortie(f.errorString());
    // The file closes with f, also when the read fails and the error leaves this function.
    const QByteArray octets = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ErreurEntreeSortie(f.errorString());
    f.close();
    return DecoderEnLignesCrLf(octets);
}

} // namespace DecodageTexte
