#include "import/FormatReleve.h"

#include "import/DecodageTexte.h"
#include "records/DebutFichier.h"
#include "records/Erreurs.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace FormatReleve {

namespace {

// Format detection looks at this many bytes at most: it runs on the user-interface thread as soon as a file
// is chosen, so it must not read a large file.
constexpr qint64 kOctetsEnTete = 512;

bool EstBlanc(QChar c)
{
    return c == u' ' || c == u'\t';
}

void ExigerFichierExistant(const QString &fichier)
{
    if (fichier.isEmpty() || !QFileInfo::exists(fichier))
        throw ErreurEntreeSortie(u"Fichier introuvable."_s);
}

} // namespace

QString LibelleFormat(Formats format)
{
    switch (format) {
    case Formats::Qif:
        return u"QIF"_s;
    case Formats::Ofx:
        return u"OFX"_s;
    case Formats::Ofx2:
        return u"OFX 2"_s;
    default:
        return u"inconnu"_s;
    }
}

QString CodeFormatSource(Formats format)
{
    switch (format) {
    case Formats::Qif:
        return u"QIF"_s;
    case Formats::Ofx:
    case Formats::Ofx2:
        return u"OFX"_s;
    default:
        return u"CSV"_s;
    }
}

QString DecoderTexte(const QByteArray &octets)
{
    return DecodageTexte::Decoder(octets);
}

QString NormaliserFinsDeLigne(const QString &texte)
{
    return DecodageTexte::NormaliserFinsDeLigne(texte);
}

QString LireFichierTexte(const QString &fichier)
{
    ExigerFichierExistant(fichier);
    return DecodageTexte::LireFichierEnLignesCrLf(fichier);
}

QString LireDebutFichier(const QString &fichier, qint64 nbOctets)
{
    ExigerFichierExistant(fichier);
    QString raison;
    const std::optional<QByteArray> octets = DebutFichier::Lire(fichier, nbOctets, &raison);
    if (!octets)
        throw ErreurEntreeSortie(raison);
    return DecodageTexte::Decoder(*octets);
}

QStringList DecouperLignes(const QString &texte)
{
    QStringList lignes;
    qsizetype position = 0;
    QStringView ligne;
    while (LigneSuivante(texte, position, ligne))
        lignes.append(ligne.toString());
    return lignes;
}

bool LigneSuivante(QStringView texte, qsizetype &position, QStringView &ligne)
{
    if (position < 0 || position > texte.size())
        return false;
    // Only CR LF separates; a lone CR stays inside its piece.
    qsizetype cr = texte.indexOf(u'\r', position);
    while (cr >= 0 && (cr + 1 >= texte.size() || texte[cr + 1] != u'\n'))
        cr = texte.indexOf(u'\r', cr + 1);
    if (cr < 0) {
        ligne = texte.sliced(position);
        position = -1;
    } else {
        ligne = texte.sliced(position, cr - position);
        position = cr + 2;
    }
    return true;
}

QString NormaliserEspaces(QStringView texte)
{
    // Written straight into a buffer of the text's size: the result is never longer, and this runs on every
    // label of files that may hold a million of them.
    QString resultat(texte.size(), Qt::Uninitialized);
    QChar *sortie = resultat.data();
    qsizetype longueur = 0;
    bool precedentBlanc = false;
    for (const QChar c : texte) {
        if (EstBlanc(c)) {
            if (!precedentBlanc && longueur > 0)
                sortie[longueur++] = u' ';
            precedentBlanc = true;
        } else {
            sortie[longueur++] = c;
            precedentBlanc = false;
        }
    }
    resultat.truncate(longueur);
    // trimmed() also removes the last space left by a trailing run, and white space such as a line break at
    // either end; it keeps the same buffer when there is nothing to remove.
    return std::move(resultat).trimmed();
}

qint64 DernierePosition(QStringView texte, QStringView cherche)
{
    if (cherche.isEmpty() || cherche.size() > texte.size())
        return -1;
    return texte.lastIndexOf(cherche, texte.size() - cherche.size(), Qt::CaseInsensitive);
}

QString ExtensionFichier(const QString &fichier)
{
    if (fichier.isEmpty())
        return {};
    const QString nom = QFileInfo(fichier).fileName();
    const qsizetype point = nom.lastIndexOf(u'.');
    if (point < 0)
        return {};
    return nom.mid(point + 1).toLower();
}

Formats DetecterFormatContenu(const QString &tete, const QString &extension)
{
    const QString t = tete.toUpper();
    if (t.contains(u"!TYPE:"))
        return Formats::Qif;
    if (t.contains(u"<?XML") || t.contains(u"OFXHEADER="))
        return Formats::Ofx2;
    if (t.contains(u"OFXHEADER:") || t.contains(u"DATA:OFXSGML") || t.contains(u"<OFX>"))
        return Formats::Ofx;

    const auto extensionEst = [&extension](QStringView attendue) {
        return extension.compare(attendue, Qt::CaseInsensitive) == 0;
    };
    if (extensionEst(u"qif"))
        return Formats::Qif;
    if (extensionEst(u"ofx") || extensionEst(u"ofc"))
        return Formats::Ofx;
    if (extensionEst(u"ofx2") || extensionEst(u"xml"))
        return Formats::Ofx2;
    return Formats::Inconnu;
}

Formats DetecterFormat(const QString &fichier)
{
    if (fichier.isEmpty() || !QFileInfo::exists(fichier))
        return Formats::Inconnu;
    QString tete;
    try {
        tete = LireDebutFichier(fichier, kOctetsEnTete);
    } catch (const ErreurEntreeSortie &) {
        return Formats::Inconnu;
    }
    return DetecterFormatContenu(tete, ExtensionFichier(fichier));
}

} // namespace FormatReleve
