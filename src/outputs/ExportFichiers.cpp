#include "outputs/ExportFichiers.h"

#include "import/FormatReleve.h"
#include "outputs/ExportEcritures.h"
#include "platform/DossiersSysteme.h"
#include "platform/SystemeFichiers.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace ExportFichiers {

namespace {

constexpr qsizetype kLongueurNomMax = 120;
// The longest file name the usual Linux file systems accept, in bytes of its UTF-8 form.
constexpr qsizetype kOctetsNomMax = 255;

// Characters that a file name must not hold: control characters, the separators and wildcards refused on
// Windows, and the invisible characters that would show the name on several lines or in another order than it
// has ("facture\u202Efdp.exe").
bool EstInterdit(char16_t c)
{
    return c < 32 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<'
        || c == u'>' || c == u'|' || NormalisationTexte::EstControleDeMiseEnForme(c);
}

// Bytes of the UTF-8 form of the code unit at i (a surrogate pair: 4, counted on its first unit) and the number
// of units of that character.
std::pair<qsizetype, qsizetype> OctetsUtf8(const QString &texte, qsizetype i)
{
    const char16_t c = texte.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate())
        return {4, 2};
    if (c < 0x80)
        return {1, 1};
    if (c < 0x800)
        return {2, 1};
    return {3, 1};
}

// The longest start of the text whose UTF-8 form holds in the given number of bytes, never cutting a character.
QString CouperOctetsUtf8(const QString &texte, qsizetype octetsMax)
{
    qsizetype octets = 0;
    qsizetype i = 0;
    while (i < texte.size()) {
        const auto [taille, unites] = OctetsUtf8(texte, i);
        if (octets + taille > octetsMax)
            return texte.left(i);
        octets += taille;
        i += unites;
    }
    return texte;
}

// The folder at the path, created with its parents when missing; empty when it is not a usable folder.
QString DossierUtilisable(const QString &chemin)
{
    try {
        SystemeFichiers::CreerDossierRecursif(chemin);
    } catch (const ErreurEntreeSortie &) {
        return {};
    }
    const QFileInfo info(chemin);
    return info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : QString();
}

QString DossierDocuments()
{
    const QString documents = DossiersSysteme::Courant().Documents();
    return documents.isEmpty() ? QString() : DossierUtilisable(documents);
}

} // namespace

QString NettoyerNomFichier(const QString &texte)
{
    QString nettoye = texte;
    for (qsizetype i = 0; i < nettoye.size(); ++i) {
        const char16_t c = nettoye.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < nettoye.size() && nettoye.at(i + 1).isLowSurrogate()) {
            ++i; // a character outside the basic plane passes whole
            continue;
        }
        // A lone half of a surrogate pair has no UTF-8 form: it goes like the other unusable characters.
        if (EstInterdit(c) || QChar::isSurrogate(c))
            nettoye[i] = u' ';
    }
    nettoye = FormatReleve::NormaliserEspaces(nettoye);
    while (nettoye.endsWith(u'.'))
        nettoye.chop(1);
    return nettoye.trimmed();
}

QString NomFichierExport(const QString &raisonSociale, const QString &reference, const QString &extension)
{
    const QString brut
        = u"quillmare "_s % NettoyerNomFichier(raisonSociale) % u' ' % NettoyerNomFichier(reference);
    QString nom = brut.trimmed();
    nom = ExportEcritures::CouperTexte(nom, kLongueurNomMax);

    QString suffixe = extension.trimmed();
    if (suffixe.startsWith(u'.'))
        suffixe.remove(0, 1);
    if (suffixe.isEmpty())
        suffixe = u"xlsx"_s;
    // 120 characters of three or four bytes would make a name the file system refuses: the name is cut
    // further, on a character boundary, so that the whole, with its dot and extension, holds in 255 bytes.
    const qsizetype octetsSuffixe = 1 + suffixe.toUtf8().size();
    nom = CouperOctetsUtf8(nom, std::max<qsizetype>(0, kOctetsNomMax - octetsSuffixe));
    return nom % u'.' % suffixe;
}

QString DossierExport(const Parametre *parametre)
{
    const QString configure = parametre ? parametre->RepertoireExport.trimmed() : QString();
    if (configure.isEmpty())
        return DossierDocuments();

    // Only an absolute path names a folder the user chose: a relative one would depend on the folder the
    // program happened to be started from.
    const QString chemin = QDir::fromNativeSeparators(configure);
    if (chemin.contains(QChar(u'\0')) || QDir::isRelativePath(chemin))
        return DossierDocuments();
    const QString dossier = DossierUtilisable(chemin);
    return dossier.isEmpty() ? DossierDocuments() : dossier;
}

QString FichierExport(const Parametre *parametre, const QString &raisonSociale, const QString &reference,
    const QString &extension)
{
    const QString dossier = DossierExport(parametre);
    if (dossier.isEmpty())
        return {};
    return QDir(dossier).filePath(NomFichierExport(raisonSociale, reference, extension));
}

} // namespace ExportFichiers
