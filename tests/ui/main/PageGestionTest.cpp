// The management page alone: its tiles share the panel's width in equal columns, and each says what was asked.
#include "ui/main/PageGestion.h"

#include "ui/common/apparence/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct PageGestionTest : ::testing::Test
{
    PageGestionTest()
    {
        panneau.resize(979, 508);
        // The first widget added stays the stack's current one, so the management page is laid out
        // while hidden.
        panneau.addWidget(new QWidget);
        page = new PageGestion;
        panneau.addWidget(page);
    }

    // Mapped to the page, so the rectangles don't depend on any widget between the control and the
    // page.
    QRect Rect(const QString &nom) const
    {
        auto *controle = page->findChild<QWidget *>(nom);
        EXPECT_NE(controle, nullptr) << nom.toStdString();
        return controle ? QRect(controle->mapTo(page, QPoint(0, 0)), controle->size()) : QRect();
    }

    QStackedWidget panneau;
    PageGestion *page = nullptr;
};

// Laid out while another page is shown, at a width that does not share out evenly: four tiles of (979 - 72) / 4,
// the odd pixels at the right.
TEST_F(PageGestionTest, LesTuilesSePartagentLaLargeurDuPanneauMemeCachees)
{
    // The hidden page is never shown, so the test runs its layout directly.
    page->RepositionnerGestion();
    const QStringList tuiles {u"Dossiers"_s, u"Journaux"_s, u"Regles"_s, u"Accueil"_s};
    for (int n = 0; n < 4; ++n) {
        const QRect bouton = Rect(u"BoutonGestion"_s + tuiles[n]);
        // (979 - 72) / 4 = 226.75 gives tiles of 226, 16 apart, hence a pitch of 242. The 72 is
        // two margins of 12 and three gaps of 16. The last tile ends at 964, leaving 15 pixels at
        // the right.
        EXPECT_EQ(bouton, QRect(12 + n * 242, 88, 226, 34)) << n;
        // The pictogram centred over its button, 12 above it; the help line 8 under it, as wide.
        const QRect pictogramme = Rect(u"Canevas"_s + tuiles[n]);
        EXPECT_EQ(pictogramme.size(), QSize(48, 48)) << n;
        EXPECT_EQ(pictogramme.center().x(), bouton.center().x()) << n;
        EXPECT_EQ(pictogramme.bottom() + 1 + 12, bouton.top()) << n;
        EXPECT_EQ(Rect(u"Aide"_s + tuiles[n]), QRect(bouton.left(), bouton.bottom() + 1 + 8, 226, 66)) << n;
    }
    // Narrower than four tiles of 140: they keep 140 each.
    panneau.resize(500, 508);
    // (500 - 72) / 4 = 107 is under 140, so the tiles keep 140 and a pitch of 156. The last one
    // starts at 480 and runs past the panel's edge.
    page->RepositionnerGestion();
    EXPECT_EQ(Rect(u"BoutonGestionAccueil"_s), QRect(12 + 3 * 156, 88, 140, 34));
}

TEST_F(PageGestionTest, ChaqueTuileDitCeQuiEstDemandeEtLeThemeDonneLesAides)
{
    QSignalSpy dossiers(page, &PageGestion::DossiersDemandes);
    QSignalSpy journaux(page, &PageGestion::JournauxDemandes);
    QSignalSpy regles(page, &PageGestion::ReglesDemandees);
    QSignalSpy accueil(page, &PageGestion::AccueilDemande);
    const struct
    {
        const char *Bouton;
        QSignalSpy &Signal;
    } cas[] = {
        {"BoutonGestionDossiers", dossiers},
        {"BoutonGestionJournaux", journaux},
        {"BoutonGestionRegles", regles},
        {"BoutonGestionAccueil", accueil},
    };
    for (const auto &c : cas) {
        auto *bouton = page->findChild<QPushButton *>(QString::fromLatin1(c.Bouton));
        ASSERT_NE(bouton, nullptr) << c.Bouton;
        bouton->click();
        ASSERT_EQ(c.Signal.count(), 1) << c.Bouton;
        // A signal may carry the clicked button; when it does, that must be the tile itself.
        if (!c.Signal.first().isEmpty()) {
            EXPECT_EQ(c.Signal.first().first().value<QWidget *>(), bouton) << c.Bouton;
        }
    }
    EXPECT_EQ(dossiers.count() + journaux.count() + regles.count() + accueil.count(), 4);

    QStringList ordre;
    for (QWidget *arret : page->OrdreTabulation())
        ordre << arret->objectName();
    EXPECT_EQ(ordre,
        (QStringList {u"BoutonGestionDossiers"_s, u"BoutonGestionJournaux"_s, u"BoutonGestionRegles"_s,
            u"BoutonGestionAccueil"_s}));
    EXPECT_EQ(page->PremierControle()->objectName(), u"BoutonGestionDossiers"_s);
    // Of the tiles, only the Accueil one counts as the way back.
    EXPECT_TRUE(page->EstTuileRetour(page->findChild<QWidget *>(u"BoutonGestionAccueil"_s)));
    EXPECT_FALSE(page->EstTuileRetour(page->PremierControle()));

    auto *aide = page->findChild<QLabel *>(u"AideRegles"_s);
    ASSERT_NE(aide, nullptr);
    // The help texts stay empty until AppliquerTheme sets them, along with the secondary text
    // colour.
    EXPECT_EQ(aide->text(), QString());
    page->AppliquerTheme();
    EXPECT_EQ(aide->text(), u"Mots-clés et comptes d'affectation. La dernière règle reconnue l'emporte."_s);
    EXPECT_EQ(aide->palette().color(QPalette::WindowText), Theme::CouleurTexteSecondaire());
}

} // namespace
