// A second process for the tests of the database move, as another workstation or a program killed mid-move:
//   ecrire <dossier>                       opens the database of the folder once, then saves a new client file
//                                          every few milliseconds until killed, printing "OK <n>" for each save
//                                          acknowledged and "ECHEC <n> <message>" for each one refused;
//   deplacer <source> <cible> <ini> <étape> [echec]
//                                          moves the database of folder <source> into folder <cible> as the
//                                          settings window does with the configuration file <ini> (naming <source>
//                                          until the move names <cible>), and dies (_exit) right after the step numbered <étape>
//                                          (DeplacementBase::Etape), as a kill would; with "echec" that step fails
//                                          instead (EIO) and the move goes on as it does after such a failure; a
//                                          step past the last lets the move end; with "vidage" instead, the flush of
//                                          the configuration's folder fails once the configuration took the target's
//                                          name, and the move goes on; with "tenir", the move stops right after that
//                                          step, prints "TENU", and goes on once a line (or the end) is read on its
//                                          standard input, as a long step would hold it there; a move that does
//                                          not end writes its reason on its standard error;
//   verrouiller <fichier>                  asks the write lock of the database file once, without waiting: exits 0
//                                          when it had it (then released), 5 when another holds it.
#include "placement/DeplacementBase.h"
#include "platform/EcritureAtomique.h"
#include "records/Dossier.h"
#include "records/Erreurs.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/IniFile.h"
#include "storage/PoigneesSqlite.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The configuration file of the move.
QString &ini()
{
    static QString chemin;
    return chemin;
}

int Ecrire(const QString &dossier)
{
    auto base = Connexion::OuvrirBase(dossier);
    DossierRepository depot(base);
    for (qint64 n = 1;; ++n) {
        Dossier d;
        d.RaisonSociale = u"Poste "_s + QString::number(n);
        d.CompteAttente = u"471000"_s;
        if (depot.Enregistrer(&d))
            std::printf("OK %lld\n", static_cast<long long>(n));
        else
            std::printf(
                "ECHEC %lld %s\n", static_cast<long long>(n), depot.DerniereErreur().toUtf8().constData());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

bool EcrireConfiguration(const std::function<void(IniFile &)> &ecriture, QString *raison = nullptr)
{
    try {
        IniFile configuration(ini());
        configuration.Charger();
        ecriture(configuration);
        return true;
    } catch (const ErreurEntreeSortie &e) {
        if (raison)
            *raison = e.Message();
        return false;
    }
}

enum class Arret { Tuer, Echouer, Vider, Tenir };

int Deplacer(const QString &source, const QString &cible, int etape, Arret arret)
{
    if (arret == Arret::Vider) {
        EcritureAtomique::RemplacerSondeVidage([] { return EIO; });
        etape = -1;
    }
    DeplacementBase::RemplacerSonde([etape, arret](DeplacementBase::Etape e) {
        if (static_cast<int>(e) != etape)
            return 0;
        switch (arret) {
        case Arret::Tenir: {
            std::printf("TENU\n");
            std::fflush(stdout);
            char ligne[16];
            (void)std::fgets(ligne, sizeof ligne, stdin);
            return 0;
        }
        case Arret::Echouer:
            return EIO;
        case Arret::Tuer:
        case Arret::Vider:
            break;
        }
        ::_exit(9);
    });
    if (!EcrireConfiguration(
            [&](IniFile &c) { ConfigurationDonnees::CommencerDeplacement(c, source, cible); }))
        return 4;
    DeplacementBase deplacement(Connexion::CheminBase(source), cible);
    if (deplacement.Copier()) {
        deplacement.Conclure(
            [&source](const QString &dossier, QString &raison) {
                // Only the write that names the target meets the failing flush.
                struct Fin
                {
                    ~Fin() { EcritureAtomique::RemplacerSondeVidage(nullptr); }
                } fin;
                return EcrireConfiguration(
                    [&](IniFile &c) { ConfigurationDonnees::NommerDonnees(c, dossier, false, source); },
                    &raison);
            },
            nullptr);
    }
    if (deplacement.Etat() != DeplacementBase::Resultat::Deplacee)
        std::fprintf(stderr, "%s\n", deplacement.Raison().toUtf8().constData());
    switch (deplacement.Etat()) {
    case DeplacementBase::Resultat::Deplacee:
        return 0;
    case DeplacementBase::Resultat::SourceConservee:
    case DeplacementBase::Resultat::Interrompu:
        return 3;
    default:
        return 2;
    }
}

int Verrouiller(const QString &fichier)
{
    sqlite3 *ouverte = nullptr;
    const int code
        = sqlite3_open_v2(QFile::encodeName(fichier).constData(), &ouverte, SQLITE_OPEN_READWRITE, nullptr);
    PoigneesSqlite::Connexion db(ouverte);
    if (code != SQLITE_OK)
        return 2;
    const int resultat = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return resultat == SQLITE_OK ? 0 : (resultat & 0xFF) == SQLITE_BUSY ? 5 : 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == u"ecrire"_s)
        return Ecrire(arguments[2]);
    if (arguments.size() == 3 && arguments[1] == u"verrouiller"_s)
        return Verrouiller(arguments[2]);
    if ((arguments.size() == 6 || arguments.size() == 7) && arguments[1] == u"deplacer"_s) {
        ini() = arguments[4];
        const QString mode = arguments.size() == 7 ? arguments[6] : QString();
        return Deplacer(arguments[2], arguments[3], arguments[5].toInt(),
            mode == u"echec"_s        ? Arret::Echouer
                : mode == u"vidage"_s ? Arret::Vider
                : mode == u"tenir"_s  ? Arret::Tenir
                                      : Arret::Tuer);
    }
    std::fprintf(
        stderr, "usage: ecrire <dossier> | deplacer <source> <cible> <ini> <etape> [echec|vidage|tenir]\n");
    return 1;
}
