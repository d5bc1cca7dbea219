#include "OutilsDemarrage.h"
#include "app/Demarrage.h"
#include "platform/Relanceur.h"
#include "records/Dossier.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "ui/settings/WndParametres.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The database moved by the settings window is the one that the next start-up opens, with its client files,
// and the relaunch is asked for once.
TEST(DeplacementPuisDemarrage, LeDemarrageSuivantOuvreLaBaseDeplacee)
{
    TestApp::MachineFactice machine;
    int relances = 0;
    Relanceur::Remplacer([&relances](QString &) {
        ++relances;
        return true;
    });

    ASSERT_TRUE(Demarrage::Demarrer());
    const QString ancien = Environnement::RepertoireDonnees;
    Dossier dossier;
    dossier.RaisonSociale = u"Boulangerie Martin"_s;
    dossier.CompteAttente = u"471000"_s;
    ASSERT_TRUE(DossierRepository(Environnement::Base).Enregistrer(&dossier));

    const QString nouveau = machine.Chemin(u"partage-reseau/quillmare"_s);
    ASSERT_TRUE(QDir().mkpath(nouveau)); // the folder dialog answers folders that exist
    {
        WndParametres fenetre;
        fenetre.show();
        machine.Dialogues().RepondreFichier(nouveau);
        fenetre.BoutonChoisirDonnees()->click();
        ASSERT_TRUE(fenetre.BoutonDeplacerBase()->isEnabled());
        machine.Dialogues().RepondreDemande(Dialogues::Bouton::Action); // move
        machine.Dialogues().RepondreDemande(Dialogues::Bouton::Action); // relaunch now
        fenetre.BoutonDeplacerBase()->click();
        fenetre.close();
    }
    EXPECT_EQ(relances, 1);
    EXPECT_FALSE(QFile::exists(ancien + u"/quillmare.sqlite"_s));
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), nouveau);

    // The program starts again: the same machine, nothing kept in memory.
    TestApp::ViderEnvironnement();
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, nouveau);
    const QList<Dossier> dossiers = DossierRepository(Environnement::Base).ListerTous();
    ASSERT_EQ(dossiers.size(), 1);
    EXPECT_EQ(dossiers[0].RaisonSociale, u"Boulangerie Martin"_s);
    EXPECT_FALSE(QFile::exists(ancien + u"/quillmare.sqlite"_s));

    Relanceur::Remplacer(nullptr);
}

} // namespace
