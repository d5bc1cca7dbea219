#include "outputs/ExportXlsx.h"

#include "outputs/ArchiveZip.h"
#include "outputs/ExportEcritures.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ExportXlsx {

namespace {

QString mDerniereErreurXlsx;

constexpr char kDeclaration[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr qsizetype kColonneDebit = 5;
constexpr qsizetype kColonneCredit = 6;

void AjouterNombre(QByteArray &xml, quint64 valeur)
{
    char chiffres[20];
    int n = 0;
    do {
        chiffres[n++] = static_cast<char>('0' + valeur % 10);
        valeur /= 10;
    } while (valeur != 0);
    while (n > 0)
        xml.append(chiffres[--n]);
}

void AjouterCodePoint(QByteArray &xml, char32_t c)
{
    if (c < 0x80) {
        xml.append(static_cast<char>(c));
    } else if (c < 0x800) {
        xml.append(static_cast<char>(0xC0 | (c >> 6)));
        xml.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        xml.append(static_cast<char>(0xE0 | (c >> 12)));
        xml.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        xml.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        xml.append(static_cast<char>(0xF0 | (c >> 18)));
        xml.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        xml.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        xml.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Appends the text escaped for XML content and encoded in UTF-8, in one pass. A lone surrogate, which no XML
// document may hold, becomes U+FFFD as in any UTF-8 conversion.
void AjouterEchappe(QByteArray &xml, const QString &texte)
{
    const qsizetype taille = texte.size();
    for (qsizetype i = 0; i < taille; ++i) {
        const char16_t c = texte.at(i).unicode();
        switch (c) {
        case u'&': xml.append("&amp;"); continue;
        case u'<': xml.append("&lt;"); continue;
        case u'>': xml.append("&gt;"); continue;
        case u'"': xml.append("&quot;"); continue;
        case u'\'': xml.append("&apos;"); continue;
        default: break;
        }
        if (c < 32) {
            if (c == u'\t' || c == u'\n' || c == u'\r')
                xml.append(static_cast<char>(c));
        } else if (QChar::isHighSurrogate(c) && i + 1 < taille && texte.at(i + 1).isLowSurrogate()) {
            AjouterCodePoint(xml, QChar::surrogateToUcs4(c, texte.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            AjouterCodePoint(xml, 0xFFFD);
        } else {
            AjouterCodePoint(xml, c);
        }
    }
}

// The cell reference of a column and a row ("F2"), built into a buffer that the caller reuses.
const QByteArray &Reference(QByteArray &tampon, const QByteArray &colonne, quint64 rang)
{
    tampon.clear();
    tampon.append(colonne);
    AjouterNombre(tampon, rang);
    return tampon;
}

void AjouterCelluleTexte(QByteArray &xml, const QByteArray &reference, const QString &texte)
{
    if (texte.isEmpty())
        return;
    xml.append(R"(<c r=")");
    xml.append(reference);
    xml.append(R"(" t="inlineStr"><is><t xml:space="preserve">)");
    AjouterEchappe(xml, texte);
    xml.append("</t></is></c>");
}

void AjouterCelluleMontant(QByteArray &xml, const QByteArray &reference, qint64 montantCts)
{
    // Unsigned magnitude, so that the most negative amount has one too.
    const quint64 magnitude = montantCts < 0 ? 0 - static_cast<quint64>(montantCts) : static_cast<quint64>(montantCts);
    xml.append(R"(<c r=")");
    xml.append(reference);
    xml.append(R"("><v>)");
    if (montantCts < 0)
        xml.append('-');
    AjouterNombre(xml, magnitude / 100);
    xml.append('.');
    const quint64 centimes = magnitude % 100;
    xml.append(static_cast<char>('0' + centimes / 10));
    xml.append(static_cast<char>('0' + centimes % 10));
    xml.append("</v></c>");
}

void AjouterDebutRang(QByteArray &xml, quint64 rang)
{
    xml.append(R"(<row r=")");
    AjouterNombre(xml, rang);
    xml.append(R"(">)");
}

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

QByteArray XmlRelationsRacine()
{
    return QByteArray(kDeclaration)
           + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
             R"(</Relationships>)";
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
    return QByteArray(kDeclaration)
           + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
             R"(</Relationships>)";
}

QByteArray XmlFeuille(const QStringList &titres, const QList<LigneEcriture> &lignes)
{
    QByteArray xml;
    xml.reserve(512 + 96 * titres.size() + 640 * lignes.size());
    xml.append(kDeclaration);
    xml.append(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)");

    QByteArray reference;
    AjouterDebutRang(xml, 1);
    for (qsizetype i = 0; i < titres.size(); ++i)
        AjouterCelluleTexte(xml, Reference(reference, Colonne(i), 1), titres.at(i));
    xml.append("</row>");

    // The columns of a data row are the same for every line: their letters are computed once.
    QList<QByteArray> colonnes;
    quint64 rang = 1;
    for (const LigneEcriture &ligne : lignes) {
        ++rang;
        AjouterDebutRang(xml, rang);
        const QStringList champs = ExportEcritures::ChampsLigne(ligne);
        while (colonnes.size() < champs.size())
            colonnes.append(Colonne(colonnes.size()));
        for (qsizetype k = 0; k < champs.size(); ++k) {
            Reference(reference, colonnes.at(k), rang);
            if (k == kColonneDebit)
                AjouterCelluleMontant(xml, reference, ligne.DebitCts);
            else if (k == kColonneCredit)
                AjouterCelluleMontant(xml, reference, ligne.CreditCts);
            else
                AjouterCelluleTexte(xml, reference, champs.at(k));
        }
        xml.append("</row>");
    }

    xml.append("</sheetData></worksheet>");
    return xml;
}

QByteArray CelluleTexte(const QString &reference, const QString &texte)
{
    QByteArray xml;
    AjouterCelluleTexte(xml, reference.toUtf8(), texte);
    return xml;
}

QByteArray CelluleMontant(const QString &reference, qint64 montantCts)
{
    QByteArray xml;
    AjouterCelluleMontant(xml, reference.toUtf8(), montantCts);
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
    AjouterEchappe(xml, texte);
    return QString::fromUtf8(xml);
}

bool EcrireXlsx(const QString &destination, const QStringList &titres, const QList<LigneEcriture> &lignes)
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
