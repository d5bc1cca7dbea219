#include "outputs/ExportFichiers.h"

#include "import/FormatReleve.h"
#include "outputs/ExportEcritures.h"
#include "platform/DossiersSysteme.h"
#include "platform/SystemeFichiers.h"
#include "records/Erreurs.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace ExportFichiers {

namespace {

constexpr qsizetype kLongueurNomMax = 120;

bool EstInterdit(char16_t c)
{
    return c < 32 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<'
        || c == u'>' || c == u'|';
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
    for (QChar &c : nettoye) {
        if (EstInterdit(c.unicode()))
            c = u' ';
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
