// The run page alone: its rows laid out in the panel, its log's columns sized by what they hold, and its outputs
// said through its signals.
#include "ui/main/PageDeroulement.h"

#include "support/AnnoncesFocus.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/Theme.h"
#include "ui/main/ListePourcentages.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct PageDeroulementTest : ::testing::Test
{
    PageDeroulementTest()
    {
        panneau.resize(978, 508);
        page = new PageDeroulement;
        panneau.addWidget(page);
        page->PreparerListes();
        page->AppliquerTheme();
        page->AjusterLargeurs();
        panneau.show();
    }

    template <typename T = QWidget> T *Controle(const QString &nom) const
    {
        auto *controle = page->findChild<T *>(nom);
        EXPECT_NE(controle, nullptr) << nom.toStdString();
        return controle;
    }

    QRect Rect(const QString &nom) const
    {
        QWidget *controle = Controle(nom);
        return controle ? QRect(controle->mapTo(page, QPoint(0, 0)), controle->size()) : QRect();
    }

    QStackedWidget panneau;
    PageDeroulement *page = nullptr;
};

// A column 12 pixels inside the panel: the step line, the bar, each list under its heading (two fifths of the
// height left to the log), the totals 28 under the preview, the buttons at the bottom, 220 wide and 8 apart.
TEST_F(PageDeroulementTest, LesRangeesOccupentLePanneauEtLesListesSePartagentLaHauteur)
{
    EXPECT_EQ(Rect(u"EtapeTexte"_s), QRect(12, 12, 954, 24));
    EXPECT_EQ(Rect(u"Progression"_s), QRect(12, 36, 954, 18));
    EXPECT_EQ(Rect(u"LibelleJournalTraitement"_s), QRect(12, 66, 954, 24));
    const QRect journal = Rect(u"JournalTraitement"_s);
    const QRect apercu = Rect(u"Apercu"_s);
    EXPECT_EQ(journal.topLeft(), QPoint(12, 90));
    EXPECT_EQ(Rect(u"LibelleApercu"_s), QRect(12, journal.bottom() + 1 + 12, 954, 24));
    EXPECT_EQ(apercu.top(), journal.bottom() + 1 + 36);
    EXPECT_EQ(apercu.width(), 954);
    EXPECT_EQ(journal.height() + apercu.height(), 272);
    EXPECT_EQ(journal.height(), 272 * 2 / 5);

    page->AfficherTotaux(3, 1250, 1250);
    EXPECT_EQ(Rect(u"Totaux"_s), QRect(12, 426, 954 - 244 - 12, 24));
    EXPECT_EQ(Rect(u"Equilibre"_s), QRect(966 - 244, 426, 244, 24));
    EXPECT_EQ(apercu.bottom() + 1 + 28, 426);
    int gauche = 12;
    for (const QString &nom :
        {u"BoutonCopier"_s, u"BoutonExcel"_s, u"BoutonApercuPdf"_s, u"BoutonAideImport"_s}) {
        const QRect bouton = Rect(nom);
        EXPECT_EQ(bouton.topLeft(), QPoint(gauche, 462)) << nom.toStdString();
        EXPECT_GE(bouton.width(), 220) << nom.toStdString();
        EXPECT_EQ(bouton.height(), 34) << nom.toStdString();
        gauche = bouton.right() + 1 + 8;
    }
    EXPECT_EQ(page->LargeurMinimale(), gauche - 8 + 12);

    // Totals too long to leave the balance its row: the balance goes under them, the lists give up that row.
    page->AfficherTotaux(123456, 922337203685477580, 1);
    EXPECT_EQ(Rect(u"Totaux"_s), QRect(12, 398, 954, 24));
    EXPECT_EQ(Rect(u"Equilibre"_s), QRect(12, 426, 954, 24));
    EXPECT_EQ(Rect(u"Apercu"_s).bottom() + 1 + 28, 398);
    EXPECT_EQ(Controle<QLabel>(u"Equilibre"_s)->text().left(15), u"DÉSÉQUILIBRE : "_s);
}

// The symbol's column as wide as its title and its widest symbol, however long the messages; the message's
// column takes the rest of the row.
TEST_F(PageDeroulementTest, LesColonnesDuJournalSontLargesDeCeQuEllesTiennent)
{
    auto *journal = Controle<ListePourcentages>(u"JournalTraitement"_s);
    page->Journaliser(u"Fichier : releve.ofx"_s, 0);
    page->Journaliser(u"Première ligne\r\ndeuxième ligne\nLa troisième, "_s + QString(300, u'x'), 3);
    QAbstractItemModel *modele = journal->model();
    ASSERT_EQ(modele->rowCount(), 4);
    EXPECT_EQ(modele->index(1, 0).data().toString(), u"✖"_s);
    EXPECT_EQ(modele->index(2, 0).data().toString(), QString());
    EXPECT_EQ(modele->index(2, 1).data().toString(), u"deuxième ligne"_s);
    EXPECT_EQ(journal->currentIndex().row(), 3);
    EXPECT_EQ(page->DernierMessage(), u"Première ligne deuxième ligne La troisième, "_s + QString(300, u'x'));

    const QHeaderView *entete = journal->horizontalHeader();
    const int titre = QFontMetrics(entete->font()).horizontalAdvance(u"Niveau"_s);
    const int symbole = QFontMetrics(journal->font()).horizontalAdvance(u"✖"_s);
    EXPECT_GE(journal->columnWidth(0), std::max(titre, symbole));
    EXPECT_LT(journal->columnWidth(0), 954 / 5);
    EXPECT_EQ(journal->columnWidth(0) + journal->columnWidth(1), journal->viewport()->width());
    // Wider, the message's column takes the new width.
    const int largeurSymbole = journal->columnWidth(0);
    panneau.resize(1400, 508);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(journal->columnWidth(0), largeurSymbole);
    EXPECT_GT(journal->viewport()->width(), 1300);
    EXPECT_EQ(journal->columnWidth(0) + journal->columnWidth(1), journal->viewport()->width());
}

// Each output button says what was asked; until a run ends well they are disabled and say why.
TEST_F(PageDeroulementTest, LesSortiesDisentCeQuiEstDemande)
{
    QSignalSpy copie(page, &PageDeroulement::CopieDemandee);
    QSignalSpy excel(page, &PageDeroulement::ExportDemande);
    QSignalSpy pdf(page, &PageDeroulement::ApercuPdfDemande);
    QSignalSpy aide(page, &PageDeroulement::AideImportDemandee);
    auto *bouton = Controle<QPushButton>(u"BoutonExcel"_s);
    EXPECT_FALSE(bouton->isEnabled());
    page->ActiverSorties(true);
    EXPECT_TRUE(bouton->toolTip().isEmpty());
    for (const QString &nom :
        {u"BoutonCopier"_s, u"BoutonExcel"_s, u"BoutonApercuPdf"_s, u"BoutonAideImport"_s})
        Controle<QPushButton>(nom)->click();
    EXPECT_EQ(copie.count() + excel.count() + pdf.count() + aide.count(), 4);
    EXPECT_EQ(excel.count(), 1);
    EXPECT_EQ(aide.count(), 1);
    page->ActiverSorties(false);
    EXPECT_FALSE(bouton->isEnabled());
    EXPECT_EQ(bouton->toolTip(), u"Disponible une fois le traitement terminé avec succès."_s);
    page->RetablirSortie(PageDeroulement::Sortie::Excel);
    EXPECT_FALSE(bouton->isEnabled());
}

} // namespace

namespace {

// What the page tells assistive technology of its bar and its log, with the time since the test began:
// "valeur" for the bar's value, "journal" for a focus or selection of the log, "annonce" for an announcement's
// notification.
struct Dit
{
    qint64 Ms;
    QString Quoi;
};
QList<Dit> *gDits = nullptr;
QElapsedTimer *gDepuis = nullptr;

void NoterDits(QAccessibleEvent *evenement)
{
    if (!gDits)
        return;
    QObject *objet = evenement->object();
    const QString nom = objet ? objet->objectName() : QString();
    QString quoi;
    if (evenement->type() == QAccessible::ValueChanged && nom == u"Progression"_s)
        quoi = u"valeur"_s;
    else if (nom == u"JournalTraitement"_s
        && (evenement->type() == QAccessible::Focus || evenement->type() == QAccessible::SelectionAdd
            || evenement->type() == QAccessible::Selection
            || evenement->type() == QAccessible::SelectionRemove))
        quoi = u"journal"_s;
    else if ((evenement->type() == QAccessible::ObjectShow || evenement->type() == QAccessible::Focus)
        && nom == u"AnnonceLecteur"_s)
        quoi = u"annonce"_s;
    if (!quoi.isEmpty())
        gDits->append({gDepuis->elapsed(), quoi});
}

} // namespace

// A long run moves the bar a hundred times a second and adds to the log several times a second: the bar and the
// log each tell assistive technology of it at most about twice a second, and the run's end, announced after the
// last progress, is the last thing told.
TEST_F(PageDeroulementTest, UnLongTraitementNInondePasLeLecteur)
{
    TestSupport::AnnoncesFocus annonces;
    QList<Dit> dits;
    QElapsedTimer depuis;
    gDits = &dits;
    gDepuis = &depuis;
    QAccessible::installUpdateHandler(&NoterDits);
    Accessibilite::Installer();
    panneau.setCurrentWidget(page);
    QApplication::setActiveWindow(&panneau);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panneau));

    const int total = 1000;
    page->Commencer(total);
    page->MontrerProgression(true);
    page->PremierControle()->setFocus(Qt::OtherFocusReason);
    depuis.start();
    dits.clear();
    int valeur = 0;
    // About three seconds of run, however slow the machine: the last progress is told after them all.
    while (depuis.elapsed() < 3000 && valeur < total) {
        page->DefinirAvancement(++valeur);
        if (valeur % 5 == 0)
            page->Journaliser(u"Lecture des opérations : "_s + QString::number(valeur), 0);
        QTest::qWait(5);
    }
    page->DefinirAvancement(total);
    const qint64 duree = depuis.elapsed();
    Accessibilite::Annoncer(page->PremierControle(), u"Traitement terminé."_s);
    const qint64 annonce = depuis.elapsed();
    // Long enough for any change kept to have been told, had it been.
    QTest::qWait(2 * 500);

    for (const QString &quoi : {u"valeur"_s, u"journal"_s}) {
        QList<qint64> moments;
        for (const Dit &dit : std::as_const(dits))
            if (dit.Quoi == quoi)
                moments.append(dit.Ms);
        EXPECT_GE(moments.size(), 2) << quoi.toStdString();
        // At most one per half second, and one more for the first.
        EXPECT_LE(moments.size(), duree / 500 + 2) << quoi.toStdString() << " en " << duree << " ms";
        QStringList suite;
        for (const Dit &dit : std::as_const(dits))
            suite << dit.Quoi + u" "_s + QString::number(dit.Ms);
        for (qsizetype i = 1; i < moments.size(); ++i)
            EXPECT_GE(moments[i] - moments[i - 1], 400)
                << quoi.toStdString() << " n° " << i << " : " << suite.join(u", "_s).toStdString();
        EXPECT_LE(moments.constLast(), annonce) << quoi.toStdString() << " dit après la fin";
    }
    ASSERT_FALSE(dits.isEmpty());
    EXPECT_EQ(dits.constLast().Quoi, u"annonce"_s);

    QAccessible::installUpdateHandler(nullptr);
    gDits = nullptr;
    gDepuis = nullptr;
}
