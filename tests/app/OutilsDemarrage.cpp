/*
 * Sets up start-up tests on a fake machine: MachineFactice creates exe, maison and partage under a
 * temporary root and installs fake system folders, executable folder, dialogs and window factory
 * for its lifetime, with the environment's globals emptied on both ends. LectureSeule denies
 * writing to a path, AutreProgramme drives a command-line program through its standard input, and
 * CompteurOuvertures swaps the program's open call for one that counts openings per path in a
 * mutex-guarded table shared with that call.
 */
#include "OutilsDemarrage.h"

#include "platform/DossierExecutable.h"
#include "platform/DossiersSysteme.h"
#include "platform/SystemeFichiers.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace TestApp {

namespace {

// Answers every folder query from two paths: the home folder is the system folder, the base of
// .config and Documents, and the only volume root.
class DossiersFactices : public DossiersSysteme
{
public:
    DossiersFactices(QString maison, QString partage)
        : mMaison(std::move(maison))
        , mPartage(std::move(partage))
    {
    }
    QString Systeme() const override { return mMaison; }
    QString DonneesApplication() const override { return mMaison + u"/.config"_s; }
    QString Documents() const override { return mMaison + u"/Documents"_s; }
    QString DonneesApplicationPartagees() const override { return mPartage; }
    bool EstRacineVolume(const QString &dossier) const override
    {
        // cleanPath lets "maison/" match too, since mMaison is already cleaned by
        // MachineFactice::Chemin.
        return QDir::cleanPath(dossier) == mMaison;
    }

private:
    QString mMaison;
    QString mPartage;
};

// True when the path can be opened for writing (a file) or a file created in it (a folder).
bool Inscriptible(const QString &chemin)
{
    // A folder counts as writable when a probe file can be created in it; the probe is then
    // removed.
    if (QFileInfo(chemin).isDir()) {
        QFile sonde(QDir(chemin).filePath(u".sonde_test"_s));
        if (!sonde.open(QIODevice::WriteOnly))
            return false;
        sonde.close();
        sonde.remove();
        return true;
    }
    QFile fichier(chemin);
    // Append avoids truncating the file; the open only tests the right to write.
    return fichier.open(QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace

MachineFactice::MachineFactice()
    : mDialogues(std::make_shared<TestSupport::DialoguesFactices>())
    , mFabrique(std::make_shared<TestSupport::FabriqueFactice>())
{
    // Globals left by an earlier test are emptied before the fakes go in.
    ViderEnvironnement();
    QDir racine(mRacine.Chemin());
    racine.mkpath(u"exe"_s);
    racine.mkpath(u"maison"_s);
    racine.mkpath(u"partage"_s);
    DossierExecutable::Remplacer(Executable());
    DossiersSysteme::Installer(std::make_shared<DossiersFactices>(Maison(), Partage()));
    ::Dialogues::Installer(mDialogues);
    FabriqueFenetres::Installer(mFabrique);
}

MachineFactice::~MachineFactice()
{
    ViderEnvironnement();
    FabriqueFenetres::Installer(nullptr);
    ::Dialogues::Installer(nullptr);
    DossiersSysteme::Installer(nullptr);
    DossierExecutable::Remplacer(std::nullopt);
}

QString MachineFactice::Chemin(const QString &relatif) const
{
    return QDir::cleanPath(mRacine.Chemin() + u'/' + relatif);
}

QString MachineFactice::Executable() const
{
    return Chemin(u"exe"_s);
}

QString MachineFactice::Maison() const
{
    return Chemin(u"maison"_s);
}

QString MachineFactice::Partage() const
{
    return Chemin(u"partage"_s);
}

QString MachineFactice::Ini() const
{
    return Chemin(u"exe/quillmare.ini"_s);
}

QString MachineFactice::Habituel() const
{
    return Chemin(u"maison/MARBELOT/QUILLMARE/DATA"_s);
}

QString MachineFactice::Secours() const
{
    return Chemin(u"partage/MARBELOT/Quillmare"_s);
}

void MachineFactice::EcrireIni(const QByteArray &contenu) const
{
    QFile fichier(Ini());
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fichier.write(contenu);
}

QStringList MachineFactice::Journal(const QString &dossier)
{
    QFile fichier(QDir(dossier).filePath(u"quillmare.log"_s));
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    QStringList lignes;
    // Each log line is reduced to the text inside its first brackets plus what follows the closing
    // one, so "x [INFO] Base ouverte" gives "INFO Base ouverte"; a line lacking either bracket is
    // kept whole, and CRLF endings lose their carriage return.
    for (QString ligne : QString::fromUtf8(fichier.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        const qsizetype ouvre = ligne.indexOf(u'[');
        // A missing '[' is caught by the test below whatever this search returns; otherwise ']' is
        // looked for from '[' on.
        const qsizetype ferme = ligne.indexOf(u']', ouvre);
        if (ouvre < 0 || ferme < 0) {
            lignes << ligne;
            continue;
        }
        lignes << ligne.mid(ouvre + 1, ferme - ouvre - 1).trimmed() + u' ' + ligne.mid(ferme + 1).trimmed();
    }
    return lignes;
}

void ViderEnvironnement()
{
    Environnement::Base.reset();
    Environnement::Configuration.reset();
    Environnement::Journal.reset();
    Environnement::RepertoireDonnees.clear();
}

LectureSeule::LectureSeule(const QString &chemin)
    : mChemin(chemin)
{
    // Folders keep execute bits so they can still be entered; files get read bits only.
    const bool dossier = QFileInfo(chemin).isDir();
    QFile::setPermissions(chemin,
        dossier
            ? QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            : QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // mImmuable records whether chattr succeeded, so the destructor clears the attribute only when
    // it was set here.
    if (Inscriptible(chemin)) {
        // The superuser writes through permissions: only the immutable attribute stops it.
        mImmuable = QProcess::execute(u"chattr"_s, {u"+i"_s, chemin}) == 0;
    }
    mObtenue = !Inscriptible(chemin);
}

LectureSeule::~LectureSeule()
{
    if (mImmuable)
        QProcess::execute(u"chattr"_s, {u"-i"_s, mChemin});
    QFile::setPermissions(mChemin,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup);
}

AutreProgramme::AutreProgramme(const QString &cli, const QString &fichier, const QByteArray &script)
{
    mProcessus.start(cli, {fichier});
    if (!mProcessus.waitForStarted())
        return;
    // The timeout line goes first so the program waits up to ten seconds for a lock instead of
    // failing; closing the write channel then ends its input, so it exits after the script.
    mProcessus.write(".timeout 10000\n" + script);
    mProcessus.waitForBytesWritten(10000);
    mProcessus.closeWriteChannel();
}

AutreProgramme::~AutreProgramme()
{
    if (mProcessus.state() != QProcess::NotRunning) {
        mProcessus.kill();
        mProcessus.waitForFinished();
    }
}

bool AutreProgramme::Attendre(const QByteArray &ligne)
{
    // Output accumulates in mSortie across calls, so a line printed before this call still
    // matches.
    while (!mSortie.split('\n').contains(ligne)) {
        if (!mProcessus.waitForReadyRead(60000))
            return false;
        mSortie += mProcessus.readAllStandardOutput();
    }
    return true;
}

int AutreProgramme::Terminer()
{
    if (mProcessus.state() != QProcess::NotRunning && !mProcessus.waitForFinished(60000))
        return -1;
    // A crash or kill gives -1 like a timeout, so only a normal exit reports its code.
    return mProcessus.exitStatus() == QProcess::NormalExit ? mProcessus.exitCode() : -1;
}

QString AutreProgramme::Erreurs()
{
    return QString::fromUtf8(mProcessus.readAllStandardError());
}

QByteArray TantQueLeFichierExiste(const QString &fichier)
{
    return ".shell while [ -e '" + QFile::encodeName(fichier) + "' ]; do sleep 0.01; done\n";
}

// Above 0 on a thread whose openings are the test's own (CompteurOuvertures::Ignorees).
thread_local int tIgnorees = 0;

struct CompteOuvertures
{
    mutable std::mutex Garde;
    QHash<QString, int> Nombre;
};

CompteurOuvertures::CompteurOuvertures()
    : mCompte(std::make_shared<CompteOuvertures>())
{
    SystemeFichiers::Appels appels;
    // The replacement performs the real open and returns its descriptor unchanged; it counts only
    // successful openings of non-folders by threads holding no Ignorees.
    appels.Ouvrir = [compte = mCompte](const char *chemin, int drapeaux, unsigned mode) {
        const int fd = ::open(chemin, drapeaux, mode_t(mode));
        // Folders (the engine opens its file's folder to flush it) are not files read.
        if (fd >= 0 && !(drapeaux & O_DIRECTORY) && tIgnorees == 0
            && !QFileInfo(QFile::decodeName(chemin)).isDir()) {
            const std::lock_guard garde(compte->Garde);
            // De cleans its argument without making it absolute, so callers pass absolute paths to
            // find these keys.
            ++compte->Nombre[QDir::cleanPath(QFileInfo(QFile::decodeName(chemin)).absoluteFilePath())];
        }
        return fd;
    };
    SystemeFichiers::RemplacerAppels(appels);
}

CompteurOuvertures::~CompteurOuvertures()
{
    SystemeFichiers::RemplacerAppels({});
}

int CompteurOuvertures::De(const QString &fichier) const
{
    const std::lock_guard garde(mCompte->Garde);
    return mCompte->Nombre.value(QDir::cleanPath(fichier));
}

QStringList CompteurOuvertures::PlusDUneFois(const QString &sous) const
{
    const std::lock_guard garde(mCompte->Garde);
    QStringList liste;
    for (auto it = mCompte->Nombre.cbegin(); it != mCompte->Nombre.cend(); ++it) {
        if (it.value() > 1 && it.key().startsWith(sous))
            liste << it.key() + u" ×"_s + QString::number(it.value());
    }
    // Sorted so the list does not depend on hash order; an entry reads like "/d/f ×3".
    liste.sort();
    return liste;
}

CompteurOuvertures::Ignorees::Ignorees()
{
    ++tIgnorees;
}

CompteurOuvertures::Ignorees::~Ignorees()
{
    --tIgnorees;
}

void CompteurOuvertures::Oublier()
{
    const std::lock_guard garde(mCompte->Garde);
    mCompte->Nombre.clear();
}

} // namespace TestApp
