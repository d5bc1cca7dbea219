#include "ui/clients/CadreListe.h"

#include "support/ClavierFenetres.h"
#include "ui/clients/VueListe.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The frame alone in a dialog of a list window's size, with `lignes` rows of texts "ligne N".
struct Hote
{
    std::unique_ptr<QDialog> Fenetre = std::make_unique<QDialog>();
    CadreListe *Cadre = nullptr;
    qsizetype Lignes = 0;

    Hote(const CadreListe::Disposition &disposition, QSize taille, bool filtre = false)
    {
        Fenetre->setFixedSize(taille);
        Cadre = new CadreListe(disposition, Fenetre.get());
        auto *colonne = new QVBoxLayout(Fenetre.get());
        colonne->setContentsMargins(0, 0, 0, 0);
        colonne->addWidget(Cadre);
        if (filtre) {
            auto *libelle = new QLabel(u"Dossier"_s);
            libelle->setObjectName(u"LibelleFiltre"_s);
            libelle->setFixedSize(74, 30);
            auto *choix = new QComboBox;
            choix->setObjectName(u"FiltreDossier"_s);
            choix->setFixedSize(246, 30);
            Cadre->AjouterFiltre(libelle, choix);
        }
        Cadre->DefinirLignes([this] { return Lignes; },
            [](qsizetype ligne, int) -> QString { return u"ligne "_s + QString::number(ligne); });
        Fenetre->show();
        Cadre->MontrerMessageVide(u"Rien"_s);
    }
    template <typename W> W *Controle(const char *nom) const
    {
        W *controle = Fenetre->findChild<W *>(QString::fromLatin1(nom));
        EXPECT_NE(controle, nullptr) << nom;
        return controle;
    }
    QRect Place(const char *nom) const
    {
        QWidget *controle = Controle<QWidget>(nom);
        return controle ? QRect(controle->mapTo(Fenetre.get(), QPoint()), controle->size()) : QRect();
    }
};

const CadreListe::Disposition Dossiers {u"Dossiers clients"_s, u"Rechercher un dossier"_s, 290, false,
    {460, 112}, {u"Raison sociale"_s, u"État"_s}, {80, 20}};
const CadreListe::Disposition Journaux {u"Journaux de banque"_s, u"Nom, code ou compte"_s, 270, true,
    {480, 112}, {u"Dossier"_s, u"État"_s}, {80, 20}};

// The layout puts every control where the list windows have them: the counter beside the search field or on its
// own line, a window's filter before the search field, the empty-state message centred over the rows, the row
// buttons on the left and "Fermer" on the right.
TEST(CadreListe, PlacesItsControlsInEitherArrangement)
{
    struct Cas
    {
        const char *Nom;
        CadreListe::Disposition Disposition;
        QSize Taille;
        bool Filtre;
        QList<std::pair<const char *, QRect>> Places;
    };
    const QList<Cas> cas {
        {"compteur à côté", Dossiers, {810, 540}, false,
            {{"TitreEcran", {16, 16, 778, 36}}, {"ChampRecherche", {16, 54, 290, 30}},
                {"Compteur", {318, 54, 476, 30}}, {"Liste", {16, 96, 778, 382}},
                {"MessageVide", {175, 239, 460, 112}}, {"BoutonNouveau", {16, 490, 140, 34}},
                {"BoutonImprimer", {460, 490, 140, 34}}, {"BoutonFermer", {654, 490, 140, 34}}}},
        {"compteur dessous, filtre", Journaux, {920, 560}, true,
            {{"LibelleFiltre", {16, 54, 74, 30}}, {"FiltreDossier", {96, 54, 246, 30}},
                {"ChampRecherche", {354, 54, 270, 30}}, {"Compteur", {16, 92, 888, 25}},
                {"Liste", {16, 118, 888, 380}}, {"MessageVide", {220, 260, 480, 112}},
                {"BoutonModifier", {164, 510, 140, 34}}, {"BoutonFermer", {764, 510, 140, 34}}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        const Hote hote(c.Disposition, c.Taille, c.Filtre);
        for (const auto &[nom, place] : c.Places)
            EXPECT_EQ(hote.Place(nom), place) << nom;
    }
}

// What the user does reaches the window through the signals; Return in the search field takes the user to the
// rows, never to "Fermer"; the rows are asked of the window and the focus goes on where rows are.
TEST(CadreListe, TellsTheWindowWhatTheUserDoes)
{
    Hote hote(Journaux, {920, 560}, true);
    CadreListe &cadre = *hote.Cadre;
    QSignalSpy recherche(&cadre, &CadreListe::RechercheModifiee);
    QSignalSpy fermer(&cadre, &CadreListe::FermerPresse);
    QSignalSpy nouveau(&cadre, &CadreListe::NouveauPresse);
    QSignalSpy supprimer(&cadre, &CadreListe::SupprimerPresse);

    EXPECT_EQ(cadre.PlaceSuite(), hote.Controle<QLineEdit>("ChampRecherche"));
    hote.Lignes = 3;
    cadre.RechargerLignes();
    EXPECT_EQ(cadre.PlaceSuite(), hote.Controle<VueListe>("Liste"));

    // The window's filter comes first in the focus order, then the search field and the list.
    ASSERT_TRUE(TestSupport::DonnerFocus(hote.Controle<QComboBox>("FiltreDossier")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), hote.Controle<QLineEdit>("ChampRecherche"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), hote.Controle<QComboBox>("FiltreDossier"));

    ASSERT_TRUE(TestSupport::DonnerFocus(hote.Controle<QLineEdit>("ChampRecherche")));
    QTest::keyClicks(QApplication::focusWidget(), u"lig"_s);
    EXPECT_EQ(recherche.count(), 3);
    EXPECT_EQ(cadre.Recherche(), u"lig"_s);
    TestSupport::Taper(TestSupport::Retour);
    EXPECT_EQ(fermer.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), hote.Controle<VueListe>("Liste"));
    EXPECT_EQ(cadre.LigneSelectionnee(), 0);
    cadre.EffacerRecherche();
    EXPECT_EQ(recherche.count(), 4);

    cadre.ChoisirLigne(2);
    EXPECT_EQ(cadre.LigneSelectionnee(), 2);
    cadre.ActiverBoutonsLigne(true);
    cadre.DefinirTexteSupprimer(u"Désactiver"_s);
    auto *bouton = hote.Controle<QPushButton>("BoutonSupprimer");
    EXPECT_EQ(bouton->text(), u"Désactiver"_s);
    bouton->click();
    EXPECT_EQ(supprimer.count(), 1);
    cadre.ActiverNouveau(false);
    hote.Controle<QPushButton>("BoutonNouveau")->click();
    EXPECT_EQ(nouveau.count(), 0);
    hote.Controle<QPushButton>("BoutonFermer")->click();
    EXPECT_EQ(fermer.count(), 1);
}

// While the printed list is made, a focus on the disabled "Imprimer" waits on the list rather than going on to
// "Fermer", and comes back once the work is over.
TEST(CadreListe, PrintingParksTheFocusOnTheList)
{
    Hote hote(Dossiers, {810, 540});
    hote.Lignes = 2;
    hote.Cadre->RechargerLignes();
    auto *imprimer = hote.Controle<QPushButton>("BoutonImprimer");
    ASSERT_TRUE(TestSupport::DonnerFocus(imprimer));
    hote.Cadre->SuivreImpression(true);
    EXPECT_FALSE(imprimer->isEnabled());
    EXPECT_EQ(hote.Fenetre->focusWidget(), hote.Controle<VueListe>("Liste"));
    hote.Cadre->SuivreImpression(false);
    EXPECT_TRUE(imprimer->isEnabled());
    EXPECT_EQ(hote.Fenetre->focusWidget(), imprimer);
}

} // namespace
