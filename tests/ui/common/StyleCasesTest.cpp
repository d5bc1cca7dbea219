#include "ui/common/apparence/StyleCases.h"

#include "support/ClavierFenetres.h"
#include "support/ContrasteCases.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The contrast ratio of two pixels by their relative luminance (1 to 21), computed here from the grab's pixels.
double Contraste(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb pixel) {
        const auto lineaire = [](int composante) {
            const double c = composante / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lineaire(qRed(pixel)) + 0.7152 * lineaire(qGreen(pixel))
            + 0.0722 * lineaire(qBlue(pixel));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of what is drawn inside a check box's indicator (its tick) against the box's own fill, read from a
// grab of the window: the fill is taken in the box's lower left corner, which the tick never reaches; the tick is
// the most contrasted pixel inside the edge.
double ContrasteCoche(QWidget *fenetre, QCheckBox *caseACocher)
{
    QApplication::processEvents();
    const QImage image = fenetre->grab().toImage();
    QStyleOptionButton option;
    option.initFrom(caseACocher);
    QRect indicateur
        = caseACocher->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, caseACocher);
    indicateur.moveTopLeft(caseACocher->mapTo(fenetre, indicateur.topLeft()));
    const QRgb fond = image.pixel(indicateur.left() + 2, indicateur.bottom() - 2);
    double meilleur = 1;
    const QRect interieur = indicateur.adjusted(2, 2, -2, -2);
    for (int y = interieur.top(); y <= interieur.bottom(); ++y) {
        for (int x = interieur.left(); x <= interieur.right(); ++x)
            meilleur = std::max(meilleur, Contraste(image.pixel(x, y), fond));
    }
    return meilleur;
}

// Every state of a check box, in both palettes, read from real pixels: the edge stands at least 3:1 from the
// window around it (enabled boxes 4.5:1, as readable as text), and a ticked box's tick at least 3:1 from the
// box, enabled or disabled; an unticked box shows nothing inside. The dark palette is also tried as some desktops
// give it, with much dimmer disabled texts, from which the toolkit takes the tick of a disabled box.
TEST(StyleCases, CheckBoxesReadableInBothPalettesInEveryState)
{
    TestSupport::EnvironnementFenetres env;
    const struct
    {
        QString nom;
        bool sombre;
        QColor texteInactif; // invalid: the palette's own
    } palettes[] = {
        {u"clair"_s, false, QColor()},
        {u"sombre"_s, true, QColor()},
        {u"sombre-inactifs-ternes"_s, true, QColor(0x52, 0x52, 0x52)},
    };
    for (const auto &p : palettes) {
        TestSupport::EnvironnementFenetres::ModeSombre(p.sombre);
        if (p.texteInactif.isValid()) {
            QPalette palette = QApplication::palette();
            palette.setColor(QPalette::Disabled, QPalette::Text, p.texteInactif);
            palette.setColor(QPalette::Disabled, QPalette::WindowText, p.texteInactif);
            QApplication::setPalette(palette);
        }
        QWidget fenetre;
        StylesControles::DefinirCouleurFond(&fenetre, Theme::CouleurFond());
        auto *disposition = new QVBoxLayout(&fenetre);
        struct Cas
        {
            const char *nom;
            bool cochee;
            bool active;
            QCheckBox *caseACocher = nullptr;
        };
        Cas cas[] = {
            {"vide", false, true}, {"cochée", true, true}, {"vide inactive", false, false},
            {"cochée inactive", true, false},
            {"cochée, focus clavier", true, true}, // its edge takes the highlight colour
        };
        for (auto &c : cas) {
            c.caseACocher = new QCheckBox(QString::fromUtf8(c.nom), &fenetre);
            c.caseACocher->setFont(Theme::FonteInterface(14));
            c.caseACocher->setChecked(c.cochee);
            c.caseACocher->setEnabled(c.active);
            disposition->addWidget(c.caseACocher);
        }
        fenetre.show();
        // Tab from the second box skips the disabled ones and reaches the last.
        ASSERT_TRUE(TestSupport::DonnerFocus(cas[1].caseACocher));
        QTest::keyClick(cas[1].caseACocher, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), cas[4].caseACocher);
        for (const auto &c : cas) {
            SCOPED_TRACE(p.nom.toStdString() + ", " + c.nom);
            const double bord = TestSupport::ContrasteBordCase(&fenetre, c.caseACocher);
            const double coche = ContrasteCoche(&fenetre, c.caseACocher);
            EXPECT_GE(bord, c.active ? 4.5 : 3.0);
            if (c.cochee)
                EXPECT_GE(coche, 3.0);
            else
                EXPECT_LT(coche, 1.5);
        }
        // For the eye, as drawn and four times larger, pixel for pixel.
        const QString nom = u"cases-"_s + p.nom;
        TestSupport::Capturer(&fenetre, nom);
        const QPixmap image = fenetre.grab();
        EXPECT_TRUE(image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(QDir(TestSupport::DossierCaptures()).filePath(nom + u"-x4.png"_s), "PNG"));
    }
}

} // namespace
