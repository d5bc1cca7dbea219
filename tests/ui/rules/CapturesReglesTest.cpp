// Renders the rules window in light and dark mode, with rules listed and one under modification, and on a client
// file without rules, to PNG files for checking by eye (in the folder of TestSupport::DossierCaptures).
#include "OutilsRegles.h"
#include "ui/rules/WndVentilations.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;

TEST(CapturesRegles, ListeEtModificationEnClairEtEnSombre)
{
    TestSupport::EnvironnementFenetres env;
    const qint64 martin = NouveauDossier(env, u"Boulangerie Martin et Fils SARL"_s);
    NouveauDossier(env, u"Cabinet Dupont-Lefèvre"_s);
    const QStringList motsCles
        = {u"EDF"_s, u"LOYER"_s, u"PRLV SEPA ORANGE"_s, u"CB CARREFOUR"_s, u"URSSAF"_s};
    for (int i = 0; i < motsCles.size(); ++i)
        NouvelleRegle(env, martin, motsCles[i], QString::number(606100 + i), i + 1);

    for (const bool sombre : {false, true}) {
        const QString mode = sombre ? u"-sombre"_s : u"-clair"_s;
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        WndVentilations fenetre(nullptr, martin);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        Controle<QLineEdit>(fenetre, "ChampTest")->setText(u"PRLV SEPA ORANGE FACTURE 1234"_s);
        SelectionnerLigne(fenetre, 2);
        Controle<QPushButton>(fenetre, "BoutonModifier")->click();
        TestSupport::Capturer(&fenetre, u"regles-modification"_s + mode);

        WndVentilations vide;
        vide.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&vide));
        Controle<QLineEdit>(vide, "ChampRecherche")->setText(u"inconnu"_s);
        TestSupport::Capturer(&vide, u"regles-filtre-vide"_s + mode);
    }
    TestSupport::EnvironnementFenetres::ModeSombre(false);
}
