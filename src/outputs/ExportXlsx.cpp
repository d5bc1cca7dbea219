#include "outputs/ExportXlsx.h"

#include "outputs/ArchiveZip.h"
#include "outputs/ExportEcritures.h"

#include <QFileInfo>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace ExportXlsx {

namespace {

// One per thread: the main window writes its workbooks on a worker, and reads the reason there.
thread_local QString mDerniereErreurXlsx;

constexpr char kDeclaration[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr qsizetype kColonneDebit = 5;
constexpr qsizetype kColonneCredit = 6;

// Room that one cell can take at most: its tags, a reference of at most 14 letters and 20 digits, and for a
// text 6 bytes per UTF-16 unit (the longest entity; a character takes at most 3 bytes per unit in UTF-8).
constexpr qsizetype kBorneCellule = 128;
constexpr qsizetype kOctetsParUnite = 6;

qsizetype BorneTexte(const QString &texte)
{
    return kBorneCellule + kOctetsParUnite * texte.size();
}

// Appends to a byte array through a plain pointer. The room for the worst case is reserved up front, so the
// bytes of a whole row are written without any reallocation or bounds check; the array is cut back to what
// was written when the writer goes.
class Ecrivain
{
public:
    Ecrivain(QByteArray &xml, qsizetype maximum)
        : mXml(xml)
    {
        const qsizetype taille = xml.size();
        xml.resize(taille + maximum);
        mPos = xml.data() + taille;
    }
    ~Ecrivain() { mXml.resize(mPos - mXml.constData()); }
    Ecrivain(const Ecrivain &) = delete;
    Ecrivain &operator=(const Ecrivain &) = delete;

    template <std::size_t N> void Texte(const char (&texte)[N])
    {
        std::memcpy(mPos, texte, N - 1);
        mPos += N - 1;
    }
    void Octets(const QByteArray &octets)
    {
        std::memcpy(mPos, octets.constData(), static_cast<std::size_t>(octets.size()));
        mPos += octets.size();
    }
    void Octet(char c) { *mPos++ = c; }

    void Nombre(quint64 valeur)
    {
        char chiffres[20];
        int n = 0;
        do {
            chiffres[n++] = static_cast<char>('0' + valeur % 10);
            valeur /= 10;
        } while (valeur != 0);
        while (n > 0)
            *mPos++ = chiffres[--n];
    }

    // The text escaped for XML content and encoded in UTF-8. A lone surrogate, which no XML document may hold,
    // becomes U+FFFD as in any UTF-8 conversion.
    void Echappe(const QString &texte)
    {
        const char16_t *c = reinterpret_cast<const char16_t *>(texte.constData());
        const char16_t *fin = c + texte.size();
        for (; c < fin; ++c) {
            const char16_t u = *c;
            switch (u) {
            case u'&':
                Texte("&amp;");
                continue;
            case u'<':
                Texte("&lt;");
                continue;
            case u'>':
                Texte("&gt;");
                continue;
            case u'"':
                Texte("&quot;");
                continue;
            case u'\'':
                Texte("&apos;");
                continue;
            default:
                break;
            }
            if (u >= 32 && u < 0x80) {
                *mPos++ = static_cast<char>(u);
            } else if (u < 32) {
                if (u == u'\t' || u == u'\n' || u == u'\r')
                    *mPos++ = static_cast<char>(u);
            } else if (QChar::isHighSurrogate(u) && c + 1 < fin && QChar::isLowSurrogate(c[1])) {
                CodePoint(QChar::surrogateToUcs4(u, c[1]));
                ++c;
            } else if (QChar::isSurrogate(u)) {
                CodePoint(0xFFFD);
            } else {
                CodePoint(u);
            }
        }
    }

    // A cell's reference is the column letters and the row number; rows start at 1, so a row 0 means that the
    // letters given are the whole reference.
    void CelluleTexte(const QByteArray &colonne, quint64 rang, const QString &texte)
    {
        if (texte.isEmpty())
            return;
        Texte(R"(<c r=")");
        Reference(colonne, rang);
        Texte(R"(" t="inlineStr"><is><t xml:space="preserve">)");
        Echappe(texte);
        Texte("</t></is></c>");
    }

    void CelluleMontant(const QByteArray &colonne, quint64 rang, qint64 montantCts)
    {
        // Unsigned magnitude, so that the most negative amount has one too.
        const quint64 magnitude
            = montantCts < 0 ? 0 - static_cast<quint64>(montantCts) : static_cast<quint64>(montantCts);
        Texte(R"(<c r=")");
        Reference(colonne, rang);
        Texte(R"("><v>)");
        if (montantCts < 0)
            Octet('-');
        Nombre(magnitude / 100);
        Octet('.');
        const quint64 centimes = magnitude % 100;
        Octet(static_cast<char>('0' + centimes / 10));
        Octet(static_cast<char>('0' + centimes % 10));
        Texte("</v></c>");
    }

    void DebutRang(quint64 rang)
    {
        Texte(R"(<row r=")");
        Nombre(rang);
        Texte(R"(">)");
    }

private:
    void Reference(const QByteArray &colonne, quint64 rang)
    {
        Octets(colonne);
        if (rang > 0)
            Nombre(rang);
    }

    void CodePoint(char32_t c)
    {
        if (c < 0x80) {
            *mPos++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *mPos++ = static_cast<char>(0xC0 | (c >> 6));
            *mPos++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *mPos++ = static_cast<char>(0xE0 | (c >> 12));
            *mPos++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *mPos++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *mPos++ = static_cast<char>(0xF0 | (c >> 18));
            *mPos++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *mPos++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *mPos++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    QByteArray &mXml;
    char *mPos = nullptr;
};

QByteArray Colonne(qsizetype index)
{
    return LettreColonne(index).toLatin1();
}

} // namespace

QString DerniereErreurXlsx()
{
    return mDerniereErreurXlsx;
}

QByteArray XmlTypesContenu()
{
    return QByteArray(kDeclaration)
        + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/>)"
          R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
          R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
          R"(</Types>)";
}

// A relationships part holding its one relationship, "rId1", of `type` (under the package's relationship types)
// to `cible`.
QByteArray XmlRelationUnique(const char *type, const char *cible)
{
    return QByteArray(kDeclaration)
        + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)"
        + type + R"(" Target=")" + cible + R"("/>)" + R"(</Relationships>)";
}

QByteArray XmlRelationsRacine()
{
    return XmlRelationUnique("officeDocument", "xl/workbook.xml");
}

QByteArray XmlClasseur()
{
    return QByteArray(kDeclaration)
        + R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
          R"(<sheets><sheet name="Ecritures" sheetId="1" r:id="rId1"/></sheets>)"
          R"(</workbook>)";
}

QByteArray XmlRelationsClasseur()
{
    return XmlRelationUnique("worksheet", "worksheets/sheet1.xml");
}

QByteArray XmlFeuille(const QStringList &titres, const LignesLot &lignes)
{
    QByteArray xml;
    xml.reserve(512 + 96 * titres.size() + 640 * lignes.size());
    xml.append(kDeclaration);
    xml.append(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)");

    {
        qsizetype borne = kBorneCellule;
        for (const QString &titre : titres)
            borne += BorneTexte(titre);
        Ecrivain ecrivain(xml, borne);
        ecrivain.DebutRang(1);
        for (qsizetype i = 0; i < titres.size(); ++i)
            ecrivain.CelluleTexte(Colonne(i), 1, titres.at(i));
        ecrivain.Texte("</row>");
    }

    // The columns of a data row are the same for every line: their letters are computed once.
    QList<QByteArray> colonnes;
    quint64 rang = 1;
    for (const LigneEcriture &ligne : lignes) {
        ++rang;
        const QStringList champs = ExportEcritures::ChampsLigne(ligne);
        while (colonnes.size() < champs.size())
            colonnes.append(Colonne(colonnes.size()));
        qsizetype borne = kBorneCellule;
        for (const QString &champ : champs)
            borne += BorneTexte(champ);

        Ecrivain ecrivain(xml, borne);
        ecrivain.DebutRang(rang);
        for (qsizetype k = 0; k < champs.size(); ++k) {
            if (k == kColonneDebit)
                ecrivain.CelluleMontant(colonnes.at(k), rang, ligne.DebitCts);
            else if (k == kColonneCredit)
                ecrivain.CelluleMontant(colonnes.at(k), rang, ligne.CreditCts);
            else
                ecrivain.CelluleTexte(colonnes.at(k), rang, champs.at(k));
        }
        ecrivain.Texte("</row>");
    }

    xml.append("</sheetData></worksheet>");
    return xml;
}

QByteArray CelluleTexte(const QString &reference, const QString &texte)
{
    QByteArray xml;
    const QByteArray ref = reference.toUtf8();
    Ecrivain(xml, BorneTexte(texte) + ref.size()).CelluleTexte(ref, 0, texte);
    return xml;
}

QByteArray CelluleMontant(const QString &reference, qint64 montantCts)
{
    QByteArray xml;
    const QByteArray ref = reference.toUtf8();
    Ecrivain(xml, kBorneCellule + ref.size()).CelluleMontant(ref, 0, montantCts);
    return xml;
}

QString LettreColonne(qsizetype index)
{
    QString lettres;
    qsizetype n = index < 0 ? 0 : index;
    while (true) {
        lettres.prepend(QChar(u'A' + static_cast<char16_t>(n % 26)));
        if (n / 26 == 0)
            return lettres;
        n = n / 26 - 1;
    }
}

QString EchapperXml(const QString &texte)
{
    QByteArray xml;
    Ecrivain(xml, kOctetsParUnite * texte.size()).Echappe(texte);
    return QString::fromUtf8(xml);
}

bool EcrireXlsx(const QString &destination, const QStringList &titres, const LignesLot &lignes)
{
    mDerniereErreurXlsx.clear();
    if (destination.isEmpty()) {
        mDerniereErreurXlsx = u"Aucun fichier de destination indiqué."_s;
        return false;
    }

    ArchiveZip archive;
    archive.AjouterUtf8(u"[Content_Types].xml"_s, XmlTypesContenu());
    archive.AjouterUtf8(u"_rels/.rels"_s, XmlRelationsRacine());
    archive.AjouterUtf8(u"xl/workbook.xml"_s, XmlClasseur());
    archive.AjouterUtf8(u"xl/_rels/workbook.xml.rels"_s, XmlRelationsClasseur());
    archive.AjouterUtf8(u"xl/worksheets/sheet1.xml"_s, XmlFeuille(titres, lignes));

    if (!archive.Ecrire(destination)) {
        mDerniereErreurXlsx = archive.DerniereErreur();
        return false;
    }
    return QFileInfo::exists(destination);
}

} // namespace ExportXlsx
