// The client-file and bank-journal windows while the database's write lock is held elsewhere, as during a commit
// behind a busy disk (the start-up's purge, a run's save, another workstation): their reads never hold up the
// window's thread, nor the user's input.
#include "DonneesClients.h"
#include "FixtureClients.h"
#include "ListeLue.h"
#include "support/AnnoncesFocus.h"
#include "support/BaseTenueAilleurs.h"
#include "support/ClavierFenetres.h"
#include "support/EnvironnementFenetres.h"
#include "support/RelacheSurLaBoucle.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournaux.h"
#include "ui/common/accessibilite/Accessibilite.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::BaseTenueAilleurs;
using TestSupport::EnvironnementFenetres;

namespace {

using ListeLue::C;

// The texts of column `c` of the rows shown, in order.
QStringList Colonne(QWidget *f, int c)
{
    const QAbstractItemModel *modele = C<QTableView>(f, "Liste")->model();
    QStringList textes;
    for (int r = 0; r < modele->rowCount(); ++r)
        textes.append(modele->index(r, c).data().toString());
    return textes;
}

// The text of column `c` of the selected row, empty when none is selected.
QString Choisi(QWidget *f, int c)
{
    auto *liste = C<QTableView>(f, "Liste");
    const QModelIndexList lignes = liste->selectionModel()->selectedRows();
    return lignes.size() == 1 ? liste->model()->index(lignes.first().row(), c).data().toString() : QString();
}

void ChoisirLigne(QWidget *f, const QString &texte, int c)
{
    const int ligne = static_cast<int>(Colonne(f, c).indexOf(texte));
    ASSERT_GE(ligne, 0) << texte.toStdString();
    C<QTableView>(f, "Liste")->selectRow(ligne);
}

QString Focus()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : u"(aucun)"_s;
}

void Activer(QWidget *f)
{
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
}

class ListesBaseTenueTest : public FixtureClients
{
protected:
    // Alpha with the journals Banque Populaire and Caisse, gamma with Banque Postale, Bêta Conseil without any.
    void Donnees()
    {
        mAlpha = DonneesClients::AjouterDossier(Base(), u"Alpha"_s, u"471000"_s);
        DonneesClients::AjouterDossier(Base(), u"Bêta Conseil"_s, u"471100"_s);
        mGamma = DonneesClients::AjouterDossier(Base(), u"gamma"_s, u"401000"_s);
        DonneesClients::AjouterJournal(Base(), mAlpha, u"Banque Populaire"_s, u"BQ1"_s);
        DonneesClients::AjouterJournal(Base(), mAlpha, u"Caisse"_s, u"CA"_s);
        DonneesClients::AjouterJournal(Base(), mGamma, u"Banque Postale"_s, u"BP"_s);
    }

    qint64 mAlpha = 0;
    qint64 mGamma = 0;
};

// Opened while held: the window turns, says that it reads rather than that nothing exists, takes a search typed and
// a column clicked meanwhile, and once the records come shows them searched and sorted so, the focus placed once
// where the opening placed it.
TEST_F(ListesBaseTenueTest, ALOuvertureLaLectureNAttendPasLaBase)
{
    Donnees();
    struct Cas
    {
        const char *Nom;
        std::function<std::unique_ptr<QWidget>()> Creer;
        QString Lecture;
        const char *Focus;
        int Colonne;             // clicked meanwhile, sorting ascending
        QStringList Recherchees; // column 1 of the rows then shown, for the search "a"
    };
    const QList<Cas> cas {
        {"WndDossiers", [] { return std::make_unique<WndDossiers>(); }, u"Lecture des dossiers…"_s,
            "ChampRecherche", 1, {u"401000"_s, u"471000"_s, u"471100"_s}},
        {"WndJournaux", [] { return std::make_unique<WndJournaux>(); }, u"Lecture des journaux…"_s,
            "FiltreDossier", 1, {u"Banque Populaire"_s, u"Banque Postale"_s, u"Caisse"_s}},
    };
    for (const Cas &c : cas) {
        for (const bool sombre : {false, true}) {
            SCOPED_TRACE(c.Nom + (sombre ? u" sombre"_s : u" clair"_s).toStdString());
            const QString suffixe = sombre ? u"-sombre"_s : u"-clair"_s;
            EnvironnementFenetres::ModeSombre(sombre);
            BaseTenueAilleurs ailleurs(env.Base().Chemin());
            ailleurs.Tenir();
            TestSupport::AnnoncesFocus annonces;
            const std::unique_ptr<QWidget> f = c.Creer();
            f->show();
            Activer(f.get());
            EXPECT_TRUE(TestSupport::BoucleTourne());
            auto *vide = C<QLabel>(f.get(), "MessageVide");
            EXPECT_TRUE(vide->isVisible());
            EXPECT_EQ(vide->text(), c.Lecture);
            EXPECT_EQ(Colonne(f.get(), 0), QStringList());
            EXPECT_EQ(Focus(), QString::fromLatin1(c.Focus));

            auto *recherche = C<QLineEdit>(f.get(), "ChampRecherche");
            ASSERT_TRUE(TestSupport::DonnerFocus(recherche));
            QTest::keyClicks(recherche, u"a"_s);
            EXPECT_EQ(recherche->text(), u"a"_s);
            EXPECT_EQ(vide->text(), c.Lecture);
            auto *entete = C<QTableView>(f.get(), "Liste")->horizontalHeader();
            QTest::mouseClick(entete->viewport(), Qt::LeftButton, {},
                QPoint(entete->sectionViewportPosition(c.Colonne) + 10, entete->height() / 2));
            TestSupport::Capturer(f.get(), QString::fromLatin1(c.Nom) + u"-lecture-en-attente"_s + suffixe);
            // The click took the list the focus, which the answer leaves there.
            const QString focus = Focus();
            // The wait said, past half a second.
            EXPECT_TRUE(
                QTest::qWaitFor([] { return Accessibilite::AnnonceEnCours() == u"Lecture en cours…"_s; }));
            annonces.Effacer();

            ailleurs.Relacher();
            EXPECT_TRUE(QTest::qWaitFor([&] { return Colonne(f.get(), 1) == c.Recherchees; }))
                << Colonne(f.get(), 1).join(u", "_s).toStdString();
            EXPECT_FALSE(vide->isVisible());
            EXPECT_EQ(recherche->text(), u"a"_s);
            EXPECT_EQ(Focus(), focus);
            EXPECT_EQ(annonces.Annonces(f.get()), QStringList());
            // The wait's end said where the focus stayed: the rows counted.
            EXPECT_EQ(Accessibilite::AnnonceEnCours(), C<QLabel>(f.get(), "Compteur")->text());
            EXPECT_FALSE(Accessibilite::AnnonceEnCours().isEmpty());
            TestSupport::Capturer(f.get(), QString::fromLatin1(c.Nom) + u"-lecture-recue"_s + suffixe);
        }
    }
}

// The journals' filter changed twice while held: the window keeps its rows and takes a search and a selection
// meanwhile; the last choice's journals come, the one written meanwhile included, searched so and with the
// journal selected kept, the focus left where the user put it.
TEST_F(ListesBaseTenueTest, LeFiltreDesJournauxNAttendPasLaBase)
{
    Donnees();
    const auto f = std::make_unique<WndJournaux>();
    f->show();
    Activer(f.get());
    ASSERT_EQ(Colonne(f.get(), 1).size(), 3);
    auto *filtre = C<QComboBox>(f.get(), "FiltreDossier");
    auto *recherche = C<QLineEdit>(f.get(), "ChampRecherche");
    ASSERT_TRUE(TestSupport::DonnerFocus(recherche));

    BaseTenueAilleurs ailleurs(env.Base().Chemin());
    ailleurs.Tenir();
    ailleurs.Base().Executer(
        "INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
        "VALUES (?, 'Banque Neuve', 'BN', '512300')",
        mAlpha);
    filtre->setCurrentIndex(filtre->findText(u"gamma"_s));
    filtre->setCurrentIndex(filtre->findText(u"Alpha"_s));
    EXPECT_TRUE(TestSupport::BoucleTourne());
    EXPECT_TRUE(f->LectureEnCours());
    EXPECT_EQ(Colonne(f.get(), 1), (QStringList {u"Banque Populaire"_s, u"Caisse"_s, u"Banque Postale"_s}));
    QTest::keyClicks(recherche, u"banque"_s);
    EXPECT_EQ(Colonne(f.get(), 1), (QStringList {u"Banque Populaire"_s, u"Banque Postale"_s}));
    ChoisirLigne(f.get(), u"Banque Populaire"_s, 1);
    // A row button acts on what is shown meanwhile.
    EXPECT_TRUE(C<QPushButton>(f.get(), "BoutonModifier")->isEnabled());
    // The count of the rows shown is not given as the new filter's: the counter says the read goes on.
    EXPECT_EQ(C<QLabel>(f.get(), "Compteur")->text(), u"Lecture en cours…"_s);

    // The journal selected meanwhile is selected again unannounced: the user is in the search field.
    TestSupport::AnnoncesFocus annonces;
    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Colonne(f.get(), 1).contains(u"Banque Neuve"_s); }));
    EXPECT_EQ(Colonne(f.get(), 1), (QStringList {u"Banque Neuve"_s, u"Banque Populaire"_s}));
    EXPECT_EQ(filtre->currentText(), u"Alpha"_s);
    EXPECT_EQ(recherche->text(), u"banque"_s);
    EXPECT_EQ(Choisi(f.get(), 1), u"Banque Populaire"_s);
    EXPECT_TRUE(C<QPushButton>(f.get(), "BoutonModifier")->isEnabled());
    EXPECT_FALSE(f->LectureEnCours());
    EXPECT_NE(C<QLabel>(f.get(), "Compteur")->text(), u"Lecture en cours…"_s);
    EXPECT_EQ(Focus(), u"ChampRecherche"_s);
    EXPECT_EQ(annonces.Annonces(f.get()), QStringList());
}

// A client file modified while a commit holds the database: the save returns, the window goes on from the list
// with the rows it showed, and the re-read's answer selects the record modified where its new name puts it, with
// one focus event, on the list that holds the focus.
TEST_F(ListesBaseTenueTest, ApresUneModificationLaRelectureNAttendPasLaBase)
{
    Donnees();
    const auto f = std::make_unique<WndDossiers>();
    f->show();
    Activer(f.get());
    ASSERT_EQ(Colonne(f.get(), 0), (QStringList {u"Alpha"_s, u"Bêta Conseil"_s, u"gamma"_s}));
    BaseTenueAilleurs ailleurs(env.Base().Chemin());
    env.Fabrique().QuandSaisirDossier = [&](QWidget *, const std::optional<Dossier> &dossier) {
        // Saved, then another connection's commit holds the database.
        Base().Executer("UPDATE dossier SET raison_sociale = 'Aaa Gamma' WHERE id = ?", dossier->Id);
        ailleurs.Tenir();
        return dossier;
    };
    ChoisirLigne(f.get(), u"gamma"_s, 0);
    ASSERT_TRUE(TestSupport::DonnerFocus(C<QPushButton>(f.get(), "BoutonModifier")));
    TestSupport::Taper(TestSupport::Retour);
    ASSERT_TRUE(ailleurs.Tenue());
    EXPECT_TRUE(TestSupport::BoucleTourne());
    EXPECT_TRUE(f->LectureEnCours());
    EXPECT_EQ(Colonne(f.get(), 0), (QStringList {u"Alpha"_s, u"Bêta Conseil"_s, u"gamma"_s}));
    EXPECT_EQ(Focus(), u"Liste"_s);
    EXPECT_EQ(Choisi(f.get(), 0), u"gamma"_s);

    TestSupport::AnnoncesFocus annonces;
    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->LectureEnCours(); }));
    EXPECT_EQ(Colonne(f.get(), 0), (QStringList {u"Aaa Gamma"_s, u"Alpha"_s, u"Bêta Conseil"_s}));
    EXPECT_EQ(Choisi(f.get(), 0), u"Aaa Gamma"_s);
    EXPECT_EQ(Focus(), u"Liste"_s);
    EXPECT_EQ(annonces.Annonces(f.get()), QStringList {u"Liste ligne 0, colonne 0"_s});
}

} // namespace

// A read that gives up behind another workstation's lock (past the busy wait) says why in full: the empty list's
// message holds every line of the reason, and over rows already shown the counter's one line ends with "…", the
// whole reason in its tooltip and for a screen reader, in the warning colour; once the lock goes the counter counts
// again.
TEST_F(ListesBaseTenueTest, LeMotifDUnEchecSousVerrouSeLitEnEntier)
{
    Donnees();
    const auto tient
        = [](QLabel *libelle) { return libelle->heightForWidth(libelle->width()) <= libelle->height(); };
    for (const bool journaux : {false, true}) {
        SCOPED_TRACE(journaux ? "WndJournaux" : "WndDossiers");
        BaseTenueAilleurs ailleurs(env.Base().Chemin());
        ailleurs.Tenir();
        std::unique_ptr<QWidget> f;
        if (journaux)
            f = std::make_unique<WndJournaux>();
        else
            f = std::make_unique<WndDossiers>();
        f->show();
        Activer(f.get());
        auto *vide = C<QLabel>(f.get(), "MessageVide");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return vide->text().contains(u"occupée par un autre poste"_s); }, 15000))
            << vide->text().toStdString();
        EXPECT_TRUE(vide->isVisible());
        EXPECT_TRUE(tient(vide)) << vide->text().toStdString();
        TestSupport::Capturer(
            f.get(), journaux ? u"journaux-echec-sous-verrou"_s : u"dossiers-echec-sous-verrou"_s);
        ailleurs.Relacher();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Colonne(f.get(), 0).isEmpty(); }, 10000));
        if (!journaux)
            continue;

        auto *compteur = C<QLabel>(f.get(), "Compteur");
        const QString compte = compteur->text();
        auto *filtre = C<QComboBox>(f.get(), "FiltreDossier");
        ailleurs.Tenir();
        filtre->setCurrentIndex(filtre->findText(u"Alpha"_s));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return compteur->toolTip().contains(u"occupée par un autre poste"_s); }, 15000))
            << compteur->text().toStdString();
        EXPECT_TRUE(compteur->text().endsWith(u"…"_s)) << compteur->text().toStdString();
        EXPECT_LE(
            compteur->fontMetrics().horizontalAdvance(compteur->text()), compteur->contentsRect().width());
        EXPECT_EQ(compteur->accessibleName(), compteur->toolTip());
        EXPECT_NE(compteur->palette().color(QPalette::WindowText),
            C<QLabel>(f.get(), "MessageVide")->palette().color(QPalette::WindowText));
        ailleurs.Relacher();
        EXPECT_TRUE(QTest::qWaitFor([&] { return compteur->toolTip().isEmpty(); }, 10000));
        EXPECT_NE(compteur->text(), compte); // Alpha's two journals, of the three
        EXPECT_TRUE(compteur->accessibleName().isEmpty());
    }
}
