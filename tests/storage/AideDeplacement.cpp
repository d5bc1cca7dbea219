// A second process for the tests of the database move, as another workstation or a program killed mid-move:
//   ecrire <dossier>                       opens the database of the folder once, then saves a new client file
//                                          every few milliseconds until killed, printing "OK <n>" for each save
//                                          acknowledged and "ECHEC <n> <message>" for each one refused;
//   deplacer <source> <cible> <ini> <étape> moves the database of folder <source> into folder <cible>, naming the
//                                          folder in the configuration file <ini> ([CHEMINS] DONNEES), and dies
//                                          (_exit) right after the step numbered <étape> (DeplacementBase::Etape),
//                                          as a kill would; a step past the last lets the move end.
#include "records/Dossier.h"
#include "records/Erreurs.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/DeplacementBase.h"
#include "storage/DossierRepository.h"
#include "storage/IniFile.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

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

int Deplacer(const QString &source, const QString &cible, const QString &ini, int etape)
{
    DeplacementBase::RemplacerSonde([etape](DeplacementBase::Etape e) {
        if (static_cast<int>(e) == etape)
            ::_exit(9);
        return 0;
    });
    DeplacementBase deplacement(Connexion::CheminBase(source), cible);
    if (!deplacement.Copier())
        return 2;
    const auto resultat = deplacement.Conclure(
        [&ini](const QString &dossier, QString &raison) {
            try {
                IniFile configuration(ini);
                ConfigurationDonnees::NommerDonnees(configuration, dossier, false);
                return true;
            } catch (const ErreurEntreeSortie &e) {
                raison = e.Message();
                return false;
            }
        },
        nullptr);
    return resultat == DeplacementBase::Resultat::Deplacee ? 0 : 3;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == u"ecrire"_s)
        return Ecrire(arguments[2]);
    if (arguments.size() == 6 && arguments[1] == u"deplacer"_s)
        return Deplacer(arguments[2], arguments[3], arguments[4], arguments[5].toInt());
    std::fprintf(stderr, "usage: ecrire <dossier> | deplacer <source> <cible> <ini> <etape>\n");
    return 1;
}
