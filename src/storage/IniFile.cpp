#include "storage/IniFile.h"

#include "import/DecodageTexte.h"
#include "platform/EcritureAtomique.h"
#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

IniFile::IniFile(const QString &fichier)
    : mFichier(fichier)
{
    if (fichier.isEmpty())
        throw ErreurObjetNul(u"IniFile : le fichier de configuration ne peut pas être Nil."_s);
}

QChar IniFile::Separateur()
{
    return QChar(1);
}

QString IniFile::Normaliser(const QString &nom)
{
    return nom.trimmed().toLower();
}

bool IniFile::Existe() const
{
    return QFileInfo::exists(mFichier);
}

bool IniFile::Present() const
{
    struct stat etat;
    return ::lstat(QFile::encodeName(mFichier).constData(), &etat) == 0;
}

void IniFile::ChargerSiBesoin()
{
    if (!mCharge)
        Charger();
}

QString IniFile::LireTexteAvecEncodage(const QString &fichier)
{
    return DecodageTexte::LireFichierEnLignesCrLf(fichier);
}

void IniFile::Charger()
{
    mSections.clear();
    mOrdreSections.clear();
    mOrdreCles.clear();
    mClesConnues.clear();
    mCharge = true;
    mEchecChargement = false;
    mMessageEchecChargement.clear();

    // Only a file that is surely absent counts as an empty configuration. A name the system cannot look up (a
    // folder on its path that this account may not enter, a loop of links, an input/output error) may hide a
    // configuration that names another data folder: it is a failed read, like a file that cannot be opened.
    QString texte;
    try {
        struct stat etat;
        if (::stat(QFile::encodeName(mFichier).constData(), &etat) != 0) {
            const int erreur = errno;
            if (erreur == ENOENT || erreur == ENOTDIR)
                return;
            throw ErreurEntreeSortie(OutilsDonnees::MessageSysteme(erreur));
        }
        if (S_ISDIR(etat.st_mode))
            throw ErreurEntreeSortie(OutilsDonnees::MessageSysteme(EISDIR));
        texte = LireTexteAvecEncodage(mFichier);
    } catch (const ErreurEntreeSortie &e) {
        mEchecChargement = true;
        mMessageEchecChargement = e.Message();
        throw;
    }

    QString courante;
    const QStringList lignes = texte.split(u"\r\n"_s);
    for (const QString &ligne : lignes) {
        const QString t = ligne.trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']') && t.size() >= 2) {
            courante = t.mid(1, t.size() - 2).trimmed();
            AssurerSection(courante);
            continue;
        }
        const qsizetype egal = t.indexOf(u'=');
        if (egal < 0)
            continue;
        const QString cle = t.left(egal).trimmed();
        if (cle.isEmpty())
            continue;
        DefinirValeur(courante, cle, t.mid(egal + 1).trimmed());
    }
}

void IniFile::AssurerSection(const QString &section)
{
    const QString norme = Normaliser(section);
    if (mSections.contains(norme))
        return;
    mSections.insert(norme, {});
    mOrdreSections.append(section);
}

void IniFile::DefinirValeur(const QString &section, const QString &cle, const QString &valeur)
{
    AssurerSection(section);
    const QString sectionNorme = Normaliser(section);
    mSections[sectionNorme].insert(Normaliser(cle), valeur);
    const QString paire = sectionNorme + Separateur() + Normaliser(cle);
    if (!mClesConnues.contains(paire)) {
        mClesConnues.insert(paire);
        mOrdreCles.append(sectionNorme + Separateur() + cle);
    }
}

QString IniFile::Lire(const QString &section, const QString &cle, const QString &defaut)
{
    ChargerSiBesoin();
    const auto s = mSections.constFind(Normaliser(section));
    if (s == mSections.constEnd())
        return defaut;
    const auto v = s->constFind(Normaliser(cle));
    if (v == s->constEnd() || v->trimmed().isEmpty())
        return defaut;
    return *v;
}

void IniFile::Ecrire(const QString &section, const QString &cle, const QString &valeur)
{
    ChargerSiBesoin();
    // The format has no escape for line breaks: such a value would come back cut in two, the second half
    // possibly read as another key.
    if (valeur.contains(u'\r') || valeur.contains(u'\n'))
        throw ErreurEntreeSortie(
            u"la valeur de la clé %1 contient un saut de ligne, que le fichier de configuration ne peut pas conserver"_s
                .arg(cle.trimmed()));
    DefinirValeur(section, cle, valeur);
}

void IniFile::Enregistrer()
{
    ChargerSiBesoin();
    if (mEchecChargement)
        throw ErreurEntreeSortie(
            u"le fichier n'a pas pu être lu (%1) ; il n'est pas remplacé, pour ne pas perdre son contenu"_s
                .arg(mMessageEchecChargement));

    // The unnamed section has no header, so it can only be read back as itself from the top of the file.
    QStringList ordre;
    for (const QString &section : std::as_const(mOrdreSections)) {
        if (Normaliser(section).isEmpty())
            ordre.prepend(section);
        else
            ordre.append(section);
    }

    QString texte;
    bool sectionEcrite = false;
    for (const QString &section : std::as_const(ordre)) {
        if (sectionEcrite)
            texte += u"\r\n"_s;
        sectionEcrite = true;
        const QString sectionNorme = Normaliser(section);
        if (!sectionNorme.isEmpty())
            texte += u'[' + section + u"]\r\n"_s;
        const QString prefixe = sectionNorme + Separateur();
        const QHash<QString, QString> &valeurs = mSections[sectionNorme];
        for (const QString &entree : std::as_const(mOrdreCles)) {
            if (!entree.startsWith(prefixe))
                continue;
            const QString cle = entree.mid(prefixe.size());
            texte += cle + u'=' + valeurs.value(Normaliser(cle)) + u"\r\n"_s;
        }
    }

    const QByteArray octets = texte.toUtf8();
    // Written beside the file and put in its place at once: a folder that refuses the temporary file is a
    // failed save, and the previous file stays whole.
    QString raison;
    if (!EcritureAtomique::EcrireFichier(mFichier, octets, raison))
        throw ErreurEntreeSortie(u"Écriture du fichier de configuration impossible : "_s + raison);
    // Written: every later read finds the new content. Only its lasting through a crash is in doubt.
    if (!raison.isEmpty() && Environnement::Journal)
        Environnement::Journal->Avertissement(u"Fichier de configuration écrit, mais "_s + raison + u"."_s);
}

bool IniFile::EstAccessibleEnEcriture() const
{
    if (Existe()) {
        QFile f(mFichier);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(QByteArray()) != 0)
            return false;
    }

    // Enregistrer writes a new file beside the old one and puts it in its place: the folder must accept it, also
    // when the file exists.
    const QString parent = QFileInfo(mFichier).absolutePath();
    if (parent.isEmpty() || !QFileInfo(parent).isDir())
        return false;
    QFile sonde(QDir(parent).filePath(u".quillmare_test_ecriture"_s));
    if (!sonde.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (sonde.write("test") != 4)
        return false;
    sonde.close();
    if (sonde.error() != QFileDevice::NoError)
        return false;
    if (sonde.exists() && !sonde.remove())
        return false;
    return true;
}
