// The printed lists of the two list windows, built and saved on the window's worker: the same documents as the
// report built row by row on the window's thread, the window answering meanwhile, and a window closed during the
// work that leaves either no file or a whole one.

#include "AttenteImpression.h"
#include "DonneesClients.h"
#include "outputs/RapportPdf.h"
#include "support/ClavierFenetres.h"
#include "support/DialoguesModaux.h"
#include "support/EnvironnementFenetres.h"
#include "support/TextePdf.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournaux.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestSupport::DialoguesFactices;
using TestSupport::EnvironnementFenetres;

namespace {

// The document's text as laid out, the time of its printing (in every footer) left out.
QString TextePdf(const QString &fichier)
{
    static const QRegularExpression heure(u"\\d{2}:\\d{2}:\\d{2}"_s);
    return TestSupport::TextePdf(fichier).replace(heure, u"hh:mm:ss"_s);
}

// What the window is expected to print, made as the report was made on the window's thread: the title, the
// subtitle, the columns and the rows, then the total line when there is one.
struct Attendu
{
    QString Titre;
    QString SousTitre;
    QStringList Entetes;
    QList<double> Largeurs;
    QList<QStringList> Lignes;
    std::optional<std::pair<QString, QString>> Total;

    QString Texte(const QString &fichier) const
    {
        RapportPdf rapport(Titre, SousTitre);
        rapport.DefinirColonnes(Entetes, Largeurs);
        for (const QStringList &ligne : Lignes)
            rapport.AjouterLigne(ligne);
        if (Total)
            rapport.AjouterTotal(Total->first, Total->second);
        EXPECT_TRUE(rapport.Enregistrer(fichier)) << rapport.DerniereErreur().toStdString();
        return TextePdf(fichier);
    }
};

struct CasListe
{
    const char *Nom;
    // Fills the base, opens the window and sets its search, filter and sort.
    std::function<std::unique_ptr<QDialog>(EnvironnementFenetres &)> Ouvrir;
    Attendu Document;
};

QStringList Entetes(QWidget *f)
{
    QStringList entetes;
    QAbstractItemModel *modele = f->findChild<QTableView *>(u"Liste"_s)->model();
    for (int c = 0; c < modele->columnCount(); ++c)
        entetes.append(modele->headerData(c, Qt::Horizontal).toString());
    return entetes;
}

// 60 client files (every fifth inactive, journals and rules counted), searched and sorted descending.
std::unique_ptr<QDialog> DossiersCherches(EnvironnementFenetres &env)
{
    Connexion &base = *env.Base().Base();
    for (int i = 0; i < 60; ++i) {
        const qint64 d = DonneesClients::AjouterDossier(
            base, u"Société %1"_s.arg(i, 2, 10, QChar(u'0')), u"47%1"_s.arg(i % 7), i % 5 != 0);
        for (int j = 0; j < i % 3; ++j)
            DonneesClients::AjouterJournal(base, d, u"Banque"_s, u"B%1"_s.arg(j));
        if (i % 4 == 0)
            DonneesClients::AjouterRegle(base, d, u"LOYER"_s);
    }
    auto f = std::make_unique<WndDossiers>();
    f->show();
    f->findChild<QLineEdit *>(u"ChampRecherche"_s)->setText(u" 47 "_s);
    Q_EMIT f->findChild<QTableView *>(u"Liste"_s)->horizontalHeader()->sectionClicked(2);
    Q_EMIT f->findChild<QTableView *>(u"Liste"_s)->horizontalHeader()->sectionClicked(2);
    return f;
}

Attendu DocumentDossiers()
{
    Attendu a;
    a.Titre = u"Dossiers clients"_s;
    a.SousTitre = u"60 dossier(s) sur 60 — recherche : 47"_s;
    a.Entetes = {u"Raison sociale"_s, u"Compte d'attente"_s, u"Journaux"_s, u"Règles"_s, u"État"_s};
    a.Largeurs = {44, 20, 12, 12, 12};
    // Descending by number of journals: 2, then 1, then 0, each group in reverse name order.
    qint64 journaux = 0;
    qint64 regles = 0;
    for (int n : {2, 1, 0}) {
        for (int i = 59; i >= 0; --i) {
            if (i % 3 != n)
                continue;
            a.Lignes.append(
                {u"Société %1"_s.arg(i, 2, 10, QChar(u'0')), u"47%1"_s.arg(i % 7), QString::number(n),
                    QString::number(i % 4 == 0 ? 1 : 0), i % 5 != 0 ? u"Actif"_s : u"Inactif"_s});
            journaux += n;
            regles += i % 4 == 0 ? 1 : 0;
        }
    }
    a.Total = std::pair {
        u"Total"_s, QString::number(journaux) + u" journaux, "_s + QString::number(regles) + u" règles"_s};
    return a;
}

// Two client files, the second one's journals listed under its filter and a search.
std::unique_ptr<QDialog> JournauxFiltres(EnvironnementFenetres &env)
{
    Connexion &base = *env.Base().Base();
    const qint64 alpha = DonneesClients::AjouterDossier(base, u"Alpha"_s);
    const qint64 beta = DonneesClients::AjouterDossier(base, u"Bêta"_s);
    DonneesClients::AjouterJournal(base, alpha, u"Banque Alpha"_s, u"BA"_s);
    for (int i = 0; i < 40; ++i) {
        const qint64 j = DonneesClients::AjouterJournal(base, beta, u"Compte %1"_s.arg(i, 2, 10, QChar(u'0')),
            u"C%1"_s.arg(i), u"512%1"_s.arg(i), i % 6 != 0);
        if (i % 10 == 0)
            DonneesClients::AjouterLot(base, beta, j);
    }
    auto f = std::make_unique<WndJournaux>();
    f->show();
    f->findChild<QComboBox *>(u"FiltreDossier"_s)->setCurrentIndex(2);
    f->findChild<QLineEdit *>(u"ChampRecherche"_s)->setText(u"compte 1"_s);
    return f;
}

Attendu DocumentJournaux()
{
    Attendu a;
    a.Titre = u"Journaux de banque"_s;
    a.SousTitre = u"10 journal(aux) — dossier : Bêta — recherche : compte 1"_s;
    a.Entetes
        = {u"Dossier"_s, u"Nom du journal"_s, u"Code"_s, u"Compte banque"_s, u"Traitements"_s, u"État"_s};
    a.Largeurs = {24, 26, 10, 16, 12, 12};
    for (int i = 10; i < 20; ++i)
        a.Lignes.append({u"Bêta"_s, u"Compte %1"_s.arg(i, 2, 10, QChar(u'0')), u"C%1"_s.arg(i),
            u"512%1"_s.arg(i), i % 10 == 0 ? u"1"_s : u"0"_s, i % 6 != 0 ? u"Actif"_s : u"Inactif"_s});
    return a;
}

const QList<CasListe> &Cas()
{
    static const QList<CasListe> cas {
        {"dossiers", DossiersCherches, DocumentDossiers()},
        {"journaux", JournauxFiltres, DocumentJournaux()},
    };
    return cas;
}

TEST(ImpressionListes, TheWorkerPrintsTheSameDocumentWhileTheWindowAnswers)
{
    for (const CasListe &c : Cas()) {
        SCOPED_TRACE(c.Nom);
        EnvironnementFenetres env;
        const std::unique_ptr<QDialog> f = c.Ouvrir(env);
        EXPECT_EQ(Entetes(f.get()), c.Document.Entetes);
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(u"liste.pdf"_s);
        env.Dialogues().RepondreFichier(fichier);
        if (c.Document.Total) // the client files' window offers to open the saved file
            env.Dialogues().RepondreDemande(Bouton::Annuler);

        // Pressed from the keyboard: while the work runs the button is disabled, the wait cursor shown and the
        // focus waits on the list (not on "Fermer", where Enter would close the window); it comes back after.
        auto *imprimer = f->findChild<QPushButton *>(u"BoutonImprimer"_s);
        ASSERT_TRUE(TestSupport::DonnerFocus(imprimer));
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_FALSE(imprimer->isEnabled());
        EXPECT_EQ(f->cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), u"Liste"_s);
        EXPECT_TRUE(env.Dialogues().Affichages().isEmpty()); // the save dialog waits for the built document
        ASSERT_TRUE(AttendreImpression(f.get()));
        EXPECT_TRUE(imprimer->isEnabled());
        EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(QApplication::focusWidget(), imprimer);
        EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());
        EXPECT_EQ(env.Dialogues().SousCurseurAttente(), 0);

        const QString texte = TextePdf(fichier);
        ASSERT_FALSE(texte.isEmpty());
        EXPECT_EQ(texte, c.Document.Texte(dossier.filePath(u"attendu.pdf"_s)));
    }
}

// Answers the save-file dialog, then closes the window at the next turn of the event loop: while the file is being
// written on the worker.
class DialoguesQuiFerment : public DialoguesFactices
{
protected:
    QString OuvrirEnregistrement(QWidget *parent, const QString &titre, const QString &nomPropose,
        const QString &dossierInitial, const QString &filtre) override
    {
        if (auto *fenetre = qobject_cast<QDialog *>(parent))
            QTimer::singleShot(0, fenetre, &QDialog::reject);
        return DialoguesFactices::OuvrirEnregistrement(parent, titre, nomPropose, dossierInitial, filtre);
    }
};

TEST(ImpressionListes, ClosingDuringTheWorkLeavesNoFileOrAWholeOne)
{
    for (const CasListe &c : Cas()) {
        SCOPED_TRACE(c.Nom);
        {
            // Closed while the document is built: no save dialog, no file.
            EnvironnementFenetres env;
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            f->findChild<QPushButton *>(u"BoutonImprimer"_s)->click();
            f->reject();
            EXPECT_FALSE(f->isVisible());
            EXPECT_FALSE(qobject_cast<FenetreListe *>(f.get())->ImpressionEnCours());
            QApplication::processEvents();
            EXPECT_TRUE(env.Dialogues().Affichages().isEmpty());
            EXPECT_EQ(
                QDir(env.Base().Dossier().Chemin()).entryList({u"*.pdf"_s}, QDir::Files), QStringList());
        }
        {
            // Closed while the file is written: the file is finished, whole, and nothing more is shown.
            EnvironnementFenetres env;
            auto dialogues = std::make_shared<DialoguesQuiFerment>();
            Dialogues::Installer(dialogues);
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            QTemporaryDir sortie;
            const QDir dossier(sortie.path());
            dialogues->RepondreFichier(dossier.filePath(u"liste.pdf"_s));
            f->findChild<QPushButton *>(u"BoutonImprimer"_s)->click();
            EXPECT_TRUE(QTest::qWaitFor([&f] { return !f->isVisible(); }, 60000));
            EXPECT_FALSE(qobject_cast<FenetreListe *>(f.get())->ImpressionEnCours());
            QApplication::processEvents();
            ASSERT_EQ(dialogues->Affichages().size(), 1);
            EXPECT_EQ(dialogues->Affichages().first().Genre, u"enregistrer"_s);
            EXPECT_EQ(dossier.entryList(QDir::Files | QDir::Hidden), QStringList {u"liste.pdf"_s});
            QTemporaryDir reference;
            EXPECT_EQ(TextePdf(dossier.filePath(u"liste.pdf"_s)),
                c.Document.Texte(reference.filePath(u"attendu.pdf"_s)));
            Dialogues::Installer(std::shared_ptr<Dialogues>(&env.Dialogues(), [](Dialogues *) {}));
        }
    }
}

TEST(ImpressionListes, AfterThePrintedListTheFocusIsBackAndReturnDoesNotCloseTheWindow)
{
    for (const CasListe &c : Cas()) {
        for (const bool enregistre : {true, false}) {
            SCOPED_TRACE(std::string(c.Nom) + (enregistre ? ", enregistré" : ", annulé"));
            EnvironnementFenetres env;
            auto dialogues = std::make_shared<TestSupport::DialoguesModaux>();
            Dialogues::Installer(dialogues);
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            QTemporaryDir dossier;
            dialogues->RepondreFichier(enregistre ? dossier.filePath(u"liste.pdf"_s) : QString());
            if (enregistre && c.Document.Total) // the client files' window offers to open the saved file
                dialogues->RepondreDemande(Bouton::Annuler);
            auto *imprimer = f->findChild<QPushButton *>(u"BoutonImprimer"_s);
            ASSERT_TRUE(TestSupport::DonnerFocus(imprimer));
            TestSupport::Taper(TestSupport::Retour);
            ASSERT_TRUE(AttendreImpression(f.get()));
            // The focus is back, visibly, on the control that had it.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return QApplication::activeWindow() == f.get() && QApplication::focusWidget() == imprimer;
                },
                10000));
            EXPECT_TRUE(dialogues->ReponsesEpuisees());
            EXPECT_EQ(QApplication::activeWindow(), f.get());
            EXPECT_EQ(QApplication::focusWidget(), imprimer);
            // So Return prints again; it does not close the window.
            dialogues->RepondreFichier(QString());
            TestSupport::Taper(TestSupport::Retour);
            EXPECT_TRUE(f->isVisible());
            ASSERT_TRUE(AttendreImpression(f.get()));
            EXPECT_TRUE(dialogues->ReponsesEpuisees());
            Dialogues::Installer(std::shared_ptr<Dialogues>(&env.Dialogues(), [](Dialogues *) {}));
        }
    }
}

// The saved file's path is quoted as the lists show texts: a control character in a folder or file name neither
// breaks the message's line nor reorders it.
TEST(ImpressionListes, TheSavedPathIsQuotedAsTheListsShowTexts)
{
    for (const CasListe &c : Cas()) {
        SCOPED_TRACE(c.Nom);
        EnvironnementFenetres env;
        const std::unique_ptr<QDialog> f = c.Ouvrir(env);
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(u"liste\u202Efdp.exe\u2028.pdf"_s);
        const QString affiche
            = QDir::toNativeSeparators(fichier).replace(u'\u202E', u' ').replace(u'\u2028', u' ');
        env.Dialogues().RepondreFichier(fichier);
        env.Dialogues().RepondreDemande(Bouton::Annuler);
        f->findChild<QPushButton *>(u"BoutonImprimer"_s)->click();
        ASSERT_TRUE(AttendreImpression(f.get()));
        const auto dernier = env.Dialogues().Dernier();
        if (dernier.Genre == u"demande"_s)
            EXPECT_EQ(dernier.Explication, affiche);
        else
            EXPECT_EQ(dernier.Texte, u"Le document a été enregistré.\n\n"_s + affiche);
        EXPECT_TRUE(QFileInfo::exists(fichier));
    }
}

} // namespace
