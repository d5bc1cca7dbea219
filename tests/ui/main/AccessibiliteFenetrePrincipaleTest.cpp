// What a screen reader reads on the main window's pages: each field, list and menu named by the label above it.
#include "FenetrePrincipaleTest.h"
#include "support/NomsAccessibles.h"

#include <QAbstractItemView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using TestSupport::ControlesSansNom;
using TestSupport::NomDuFocus;
using TestSupport::NomLu;

namespace {

class AccessibiliteFenetrePrincipale : public FenetrePrincipaleTest
{
};

TEST_F(AccessibiliteFenetrePrincipale, PagesNameTheirControls)
{
    PreparerDeuxDossiers();
    WndMain &fenetre = Ouvrir();
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    // Every page's controls, those of the pages not shown too.
    EXPECT_EQ(ControlesSansNom(&fenetre), QStringList());
    const std::pair<const char *, QString> noms[] = {
        {"ChoixDossier", u"Dossier client : — Choisissez un dossier —"_s},
        {"ChoixJournal", u"Journal de banque : — Choisissez d'abord un dossier —"_s},
        {"ChampFichier", u"Relevé bancaire (OFX ou QIF)"_s},
        {"JournalTraitement", u"Journal du traitement"_s},
        {"Apercu", u"Aperçu des écritures produites"_s},
    };
    for (const auto &[objet, nom] : noms)
        EXPECT_EQ(NomLu(C<QWidget>(QString::fromLatin1(objet))), nom) << objet;
    // The log's header is not shown; its columns are still named for a reader.
    QAbstractItemModel *journal = C<QAbstractItemView>(u"JournalTraitement"_s)->model();
    EXPECT_EQ(journal->headerData(0, Qt::Horizontal).toString(), u"Niveau"_s);
    EXPECT_EQ(journal->headerData(1, Qt::Horizontal).toString(), u"Message"_s);
    // The client-file menu is said by its label and the choice it shows.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return NomDuFocus() == u"Dossier client : — Choisissez un dossier — (ComboBox)"_s; }, 10000))
        << NomDuFocus().toStdString();
}

} // namespace
