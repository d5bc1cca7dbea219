#include "ui/rules/WndImportVentilations.h"

#include "records/NormalisationTexte.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "storage/PolitiqueDoublon.h"
#include "storage/VentilationRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/ChoixAbrege.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/BarreActivite.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/PassationTravail.h"
#include "ui/common/attente/ReponseFenetre.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/rules/ControlesRegles.h"
#include "ui/rules/ModeleListeTexte.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <future>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesRegles;

namespace {

const QString Titre = u"Copier des règles vers un autre dossier"_s;

const QString MemoireInsuffisante = u"La mémoire disponible ne suffit pas pour ces règles."_s;

QString TexteResultat(qint64 copiees, qint64 nombre)
{
    QString resultat = QString::number(copiees) % u" règle(s) copiée(s)."_s;
    if (const qint64 ignorees = nombre - copiees; ignorees > 0)
        resultat += u"\n"_s % QString::number(ignorees)
            % u" règle(s) ignorée(s) car leur mot-clé existait déjà."_s;
    return resultat;
}

} // namespace

// A copy and its outcome, shared by the window and its worker. The worker writes the log line of a committed copy
// itself, so that it is written even when nobody is left to hear of the copy. Once the window has closed, the
// result of a copy committed all the same is said over the window beneath, by whichever of the worker and the
// close comes second.
struct WndImportVentilations::EtatCopie : PassationTravail
{
    qint64 Nombre = 0;
    qint64 SourceId = 0;
    qint64 CibleId = 0;
    std::shared_ptr<Logger> Journal; // the log when the copy started

    // Stored by the worker as it ends: the rules copied, -1 when the copy failed or was stopped (Arretee: by the
    // window's close, which wanted it no more).
    qint64 Copiees = -1;
    QString Erreur;
    bool Arretee = false;

protected:
    // A copy that failed on its own after the window closed is said too: a failed write is never hidden.
    void Dire(QWidget *dessous) override
    {
        if (Copiees >= 0)
            Dialogues::Courant().Message(dessous, TexteResultat(Copiees, Nombre));
        else if (!Arretee && !Erreur.isEmpty())
            Dialogues::Courant().Message(dessous, u"La copie a échoué.\n\n"_s % Erreur);
    }
};

WndImportVentilations::WndImportVentilations(QWidget *parent)
    : QDialog(parent)
    , mTravail(std::make_unique<TravailCopie>(this))
    , mLectureDossiers(std::make_unique<LectureSansAttente>(this))
{
    ConstruireFenetre();
    mLectureDossiers->DefinirTexteAttente(u"Lecture des dossiers…"_s);
    mLectureDossiers->DefinirSuivi(
        [this](LectureSansAttente::Etat, const QString &) { MettreAJourCompteur(); });
}

WndImportVentilations::~WndImportVentilations()
{
    LaisserTravail(nullptr);
}

bool WndImportVentilations::TravailEnCours() const
{
    return mTravail->EnCours() || mLectureDossiers->EnCours();
}

bool WndImportVentilations::TravauxLaissesEnCours()
{
    return !TravailCopie::Laisses().empty();
}

void WndImportVentilations::done(int resultat)
{
    // The copy being written decides: the window closes once it is stored, stays after a failure.
    if (mCopie) {
        mFermetureDemandee = true;
        return;
    }
    LaisserTravail(parentWidget());
    mLectureDossiers->Abandonner();
    mLectureEnCours = false;
    mRelireApresCopie = false;
    mTravail->MettreAJour();
    QDialog::done(resultat);
}

void WndImportVentilations::LaisserTravail(QWidget *dessous)
{
    // A read stops at its next rule, a copy at its next rule and is rolled back; a copy past its last rule is
    // committed. Nothing of it waits here.
    if (mTravail->EnCours() && mCopie)
        mCopie->Laisser(dessous);
    mTravail->Laisser();
    mCopie.reset();
}

void WndImportVentilations::ConstruireFenetre()
{
    setWindowTitle(Titre);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(850, 630);
    StylesControles::DefinirCouleurFond(this, Qt::white);

    auto *libelleSource
        = NouveauLibelle(this, u"LibelleSource"_s, {16, 16, 300, 22}, u"Copier les règles de"_s);
    auto *libelleCible = NouveauLibelle(this, u"LibelleCible"_s, {392, 16, 300, 22}, u"vers le dossier"_s);
    // Long company names are cut with "…" in the closed menus and shown whole in their tooltips.
    auto *choixSource = NouveauControle<ChoixAbrege>(this, u"ChoixSource"_s, {16, 38, 360, 30});
    auto *choixCible = NouveauControle<ChoixAbrege>(this, u"ChoixCible"_s, {392, 38, 360, 30});
    Accessibilite::LierLibelle(libelleSource, choixSource);
    Accessibilite::LierLibelle(libelleCible, choixCible);
    auto *libellePolitique = NouveauLibelle(this, u"LibellePolitique"_s, {16, 80, 818, 22},
        u"Si un mot-clé existe déjà dans le dossier de destination"_s);
    auto *choixPolitique = NouveauControle<QComboBox>(this, u"ChoixPolitique"_s, {16, 102, 315, 30});
    Accessibilite::LierLibelle(libellePolitique, choixPolitique);
    auto *toutCocher = NouveauBouton(this, u"BoutonToutCocher"_s, {16, 144, 150, 30}, u"Tout cocher"_s);
    auto *toutDecocher
        = NouveauBouton(this, u"BoutonToutDecocher"_s, {174, 144, 150, 30}, u"Tout décocher"_s);
    // One line beside the buttons; a failure to read the client files wraps upwards into the free space right of
    // the policy's menu rather than run out of the window.
    auto *compteur = NouveauLibelle(this, u"Compteur"_s, {336, 102, 498, 73}, QString());
    compteur->setWordWrap(true);
    compteur->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    auto *liste = NouveauControle<QTreeView>(this, u"Liste"_s, {16, 182, 818, 386});
    liste->setAccessibleName(u"Règles à copier"_s);
    liste->setRootIsDecorated(false);
    liste->setItemsExpandable(false);
    liste->setUniformRowHeights(true);
    liste->setSortingEnabled(false);
    liste->setSelectionMode(QAbstractItemView::SingleSelection);
    liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste->setDragEnabled(false);
    liste->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Space toggles the current row too (see eventFilter), so the hint names both; the shorter sentence keeps
    // it on the one line of the label in wide interface fonts.
    NouveauLibelle(this, u"AideListe"_s, {16, 572, 520, 25},
        u"Double-clic ou Espace sur une ligne : la cocher ou la décocher."_s);
    auto *boutonCopier = NouveauBouton(this, u"BoutonCopier"_s, {546, 580, 140, 34}, u"Copier"_s);
    auto *boutonFermer = NouveauBouton(this, u"BoutonFermer"_s, {694, 580, 140, 34}, u"Fermer"_s);
    boutonCopier->setDefault(true);
    // In place of the help line while the worker reads or copies for more than a moment.
    auto *progression = NouveauControle<BarreActivite>(this, u"Progression"_s, {16, 576, 520, 25});
    progression->setTextVisible(true);
    progression->hide();
    mTravail->DefinirAffichage(progression, AideListe());

    QWidget::setTabOrder(choixSource, choixCible);
    QWidget::setTabOrder(choixCible, choixPolitique);
    QWidget::setTabOrder(choixPolitique, toutCocher);
    QWidget::setTabOrder(toutCocher, toutDecocher);
    QWidget::setTabOrder(toutDecocher, liste);
    QWidget::setTabOrder(liste, boutonCopier);
    QWidget::setTabOrder(boutonCopier, boutonFermer);

    connect(choixSource, &QComboBox::currentIndexChanged, this, [this] { ChoixSource_SelectionChanged(); });
    connect(choixCible, &QComboBox::currentIndexChanged, this, [this] { ChoixCible_SelectionChanged(); });
    connect(toutCocher, &QPushButton::clicked, this, [this] { BoutonToutCocher_Pressed(); });
    connect(toutDecocher, &QPushButton::clicked, this, [this] { BoutonToutDecocher_Pressed(); });
    connect(liste, &QAbstractItemView::doubleClicked, this, [this] { Liste_DoublePressed(); });
    liste->installEventFilter(this);
    connect(boutonCopier, &QPushButton::clicked, this, [this] { BoutonCopier_Pressed(); });
    connect(boutonFermer, &QPushButton::clicked, this, [this] { BoutonFermer_Pressed(); });

    mModele = new ModeleListeTexte(
        {QString(), u"Rang"_s, u"Mot-clé"_s, u"Compte"_s}, 28,
        [this](int ligne, int colonne) -> QString {
            if (ligne < 0 || ligne >= mRegles.size())
                return QString();
            // The check column, then the rule as the rules window lists it.
            if (colonne == 0)
                return mCochees.value(ligne, false) ? u"X"_s : QString();
            return TexteRegle(mRegles[ligne], ligne + 1, colonne - 1);
        },
        this);
    // The check column shows no title; a screen reader names it by what a check does.
    mModele->DefinirNomsAccessibles({u"À copier"_s});
    liste->setModel(mModele);
}

void WndImportVentilations::showEvent(QShowEvent *evenement)
{
    if (!mOuverte) {
        mOuverte = true;
        Event_Opening();
        // The source is the first client file, shown at once; what is typed at once chooses the target, never
        // another source unseen.
        ChoixCible()->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(evenement);
}

QLabel *WndImportVentilations::LibelleSource() const
{
    return findChild<QLabel *>(u"LibelleSource"_s);
}
QLabel *WndImportVentilations::LibelleCible() const
{
    return findChild<QLabel *>(u"LibelleCible"_s);
}
QComboBox *WndImportVentilations::ChoixSource() const
{
    return findChild<QComboBox *>(u"ChoixSource"_s);
}
QComboBox *WndImportVentilations::ChoixCible() const
{
    return findChild<QComboBox *>(u"ChoixCible"_s);
}
QLabel *WndImportVentilations::LibellePolitique() const
{
    return findChild<QLabel *>(u"LibellePolitique"_s);
}
QComboBox *WndImportVentilations::ChoixPolitique() const
{
    return findChild<QComboBox *>(u"ChoixPolitique"_s);
}
QPushButton *WndImportVentilations::BoutonToutCocher() const
{
    return findChild<QPushButton *>(u"BoutonToutCocher"_s);
}
QPushButton *WndImportVentilations::BoutonToutDecocher() const
{
    return findChild<QPushButton *>(u"BoutonToutDecocher"_s);
}
QLabel *WndImportVentilations::Compteur() const
{
    return findChild<QLabel *>(u"Compteur"_s);
}
QTreeView *WndImportVentilations::Liste() const
{
    return findChild<QTreeView *>(u"Liste"_s);
}
QLabel *WndImportVentilations::AideListe() const
{
    return findChild<QLabel *>(u"AideListe"_s);
}
QPushButton *WndImportVentilations::BoutonCopier() const
{
    return findChild<QPushButton *>(u"BoutonCopier"_s);
}
QPushButton *WndImportVentilations::BoutonFermer() const
{
    return findChild<QPushButton *>(u"BoutonFermer"_s);
}
QProgressBar *WndImportVentilations::Progression() const
{
    return findChild<QProgressBar *>(u"Progression"_s);
}

void WndImportVentilations::ChoixSource_SelectionChanged()
{
    ChargerRegles();
}

void WndImportVentilations::ChoixCible_SelectionChanged()
{
    MettreAJourCompteur();
}

void WndImportVentilations::BoutonToutCocher_Pressed()
{
    for (qsizetype i = 0; i < mCochees.size(); ++i)
        mCochees[i] = true;
    Rafraichir();
}

void WndImportVentilations::BoutonToutDecocher_Pressed()
{
    for (qsizetype i = 0; i < mCochees.size(); ++i)
        mCochees[i] = false;
    Rafraichir();
}

void WndImportVentilations::Liste_DoublePressed()
{
    const QModelIndexList lignes = Liste()->selectionModel()->selectedRows();
    if (lignes.isEmpty())
        return;
    BasculerCoche(lignes.first().row());
}

bool WndImportVentilations::eventFilter(QObject *objet, QEvent *evenement)
{
    // Space on the current row toggles its check mark, as a double click does, so that the keyboard alone can
    // leave one rule out.
    if (objet == Liste() && evenement->type() == QEvent::KeyPress) {
        const auto *touche = static_cast<const QKeyEvent *>(evenement);
        if (touche->key() == Qt::Key_Space && touche->modifiers() == Qt::NoModifier) {
            const QModelIndex courante = Liste()->currentIndex();
            if (courante.isValid()) {
                Liste()->selectionModel()->select(
                    courante, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                BasculerCoche(courante.row());
            }
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

void WndImportVentilations::BasculerCoche(int ligne)
{
    if (ligne < 0 || ligne >= mCochees.size())
        return;
    mCochees[ligne] = !mCochees[ligne];
    mModele->CelluleModifiee(ligne, 0);
    MettreAJourCompteur();
}

void WndImportVentilations::BoutonCopier_Pressed()
{
    Copier();
}

void WndImportVentilations::BoutonFermer_Pressed()
{
    close();
}

void WndImportVentilations::Event_Opening()
{
    setWindowTitle(Titre);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    AppliquerTheme();
    PreparerListe();
    PreparerPolitique();
    // A copy that an earlier window left on closing may still be rolled back or committed: its end is awaited off
    // the window's thread, so that what is read next is what it leaves, and no read holds up the window meanwhile.
    if (const std::vector<std::shared_future<void>> restants = TravailCopie::Laisses(); !restants.empty())
        AttenteFenetre::AttendreSurFil(this, [restants] {
            for (const std::shared_future<void> &travail : restants)
                travail.wait();
        });
    ChargerDossiers();
}

void WndImportVentilations::AppliquerTheme()
{
    for (QLabel *libelle : {LibelleSource(), LibelleCible(), LibellePolitique()})
        AppliquerLibelle(libelle);
    for (QComboBox *choix : {ChoixSource(), ChoixCible(), ChoixPolitique()})
        choix->setFont(Theme::FonteInterface(14));
    Liste()->setFont(Theme::FonteInterface(14));
    AppliquerLibelle(Compteur());
    AppliquerLibelle(AideListe());
    Progression()->setFont(Theme::FonteInterface(12));
    for (QPushButton *bouton : {BoutonToutCocher(), BoutonToutDecocher(), BoutonCopier(), BoutonFermer()})
        StylesControles::AppliquerBouton(bouton);
}

void WndImportVentilations::AppliquerLibelle(QLabel *libelle)
{
    StylesControles::AppliquerAide12(libelle);
}

void WndImportVentilations::PreparerListe()
{
    ModeleListeTexte::AppliquerLargeurs(Liste(), {8, 10, 52, 30});
}

void WndImportVentilations::PreparerPolitique()
{
    QComboBox *choix = ChoixPolitique();
    choix->clear();
    choix->addItems({u"Ne pas le copier"_s, u"Le copier quand même"_s, u"Remplacer la règle existante"_s});
    choix->setCurrentIndex(0);
}

void WndImportVentilations::ChargerDossiers()
{
    // Read in place when nothing holds the database, so that what is typed at opening finds the menus filled.
    // While a commit holds it (a run's save, the start-up's purge, another workstation), read on a worker: the
    // menus stay empty and say so, and the policy chosen meanwhile and the focus are left as they are.
    mDossiersEnLecture = true;
    const auto montrer = [this](QList<Dossier> dossiers) {
        mDossiersEnLecture = false;
        mDossiers = std::move(dossiers);
        QStringList noms;
        for (const Dossier &dossier : std::as_const(mDossiers))
            noms.append(NormalisationTexte::TexteAffichable(dossier.RaisonSociale));
        // Filled silently, then the first two client files chosen as the user's choices would be (the source's
        // rules read, the rules counted).
        ChoixParIdentifiant::Remplir(ChoixSource(), noms, mDossiers.isEmpty() ? -1 : 0, true);
        ChoixParIdentifiant::Remplir(
            ChoixCible(), noms, mDossiers.size() >= 2 ? 1 : (mDossiers.isEmpty() ? -1 : 0), true);
        // The choices above have counted the rules; without a client file the window is as it was built.
        if (mDossiers.isEmpty()) {
            Compteur()->clear();
            BoutonCopier()->setEnabled(true);
        }
    };
    if (!mLectureDossiers->Lire<QList<Dossier>>(
            [base = Environnement::Base] { return DossierRepository(base).ListerTous(); }, montrer,
            LectureSansAttente::Place::Ici))
        MettreAJourCompteur();
}

std::optional<Dossier> WndImportVentilations::DossierDe(const QComboBox *choix) const
{
    const int ligne = choix->currentIndex();
    if (ligne < 0 || ligne >= mDossiers.size())
        return std::nullopt;
    return mDossiers[ligne];
}

void WndImportVentilations::ChargerRegles()
{
    // The read of another source is dropped: it stops at its next rule.
    if (mLectureEnCours) {
        mTravail->Abandonner();
        mLectureEnCours = false;
        mTravail->MettreAJour();
    }
    mRegles.clear();
    mCochees.clear();
    if (const std::optional<Dossier> source = DossierDe(ChoixSource())) {
        // During a copy the database is the worker's: the rules are read once it is over.
        if (mTravail->EnCours())
            mRelireApresCopie = true;
        else
            LancerLecture(source->Id);
    }
    Rafraichir();
}

void WndImportVentilations::LancerLecture(qint64 dossierId)
{
    auto lues = std::make_shared<QList<RegleVentilation>>();
    const std::shared_ptr<TravailCopie::Avancement> avancement = mTravail->Compteurs();
    const std::atomic<bool> &arret = mTravail->Arret();
    mLectureEnCours = mTravail->Lancer(
        u"Lecture des règles… %p %"_s,
        [lues, dossierId, base = Environnement::Base, avancement, &arret] {
            VentilationRepository depot(base);
            avancement->Total = std::max<qint64>(depot.Compter(dossierId), 0);
            *lues = depot.ListerParDossier(dossierId, {&arret, &avancement->Faites});
        },
        [this, lues](std::exception_ptr erreur) {
            mLectureEnCours = false;
            // A failed read is not reported: the list holds what was read before the error, or nothing.
            if (erreur)
                Environnement::JournaliserErreur(
                    u"Lecture des règles à copier : "_s % RaisonEchec(erreur, MemoireInsuffisante));
            else
                mRegles = std::move(*lues);
            mCochees = QList<bool>(mRegles.size(), true);
            Rafraichir();
            // A source without rules is said where the focus is, named: the list only shows it empty.
            if (const std::optional<Dossier> source = DossierDe(ChoixSource()); source && mRegles.isEmpty())
                Accessibilite::Annoncer(focusWidget(),
                    NormalisationTexte::TexteAffichable(source->RaisonSociale)
                        % u" : Ce dossier ne contient aucune règle."_s);
        });
}

void WndImportVentilations::Rafraichir()
{
    mModele->Reinitialiser(static_cast<int>(mRegles.size()));
    Liste()->selectionModel()->clearSelection();
    MettreAJourCompteur();
}

void WndImportVentilations::MettreAJourCompteur()
{
    const qint64 cochees = NombreCochees();
    const std::optional<Dossier> source = DossierDe(ChoixSource());
    const std::optional<Dossier> cible = DossierDe(ChoixCible());
    QLabel *compteur = Compteur();
    if (mDossiersEnLecture) {
        const QString echec = mLectureDossiers->Erreur();
        compteur->setText(
            echec.isEmpty() ? u"Lecture des dossiers…"_s : LectureSansAttente::TexteEchec(echec));
        StylesControles::DefinirCouleurTexte(
            compteur, echec.isEmpty() ? Theme::CouleurTexteSecondaire() : Theme::CouleurErreur());
        BoutonCopier()->setEnabled(false);
        return;
    }
    if (source && cible && source->Id == cible->Id) {
        compteur->setText(u"Le dossier de destination doit être différent de la source."_s);
        StylesControles::DefinirCouleurTexte(compteur, Theme::CouleurErreur());
        BoutonCopier()->setEnabled(false);
        return;
    }
    StylesControles::DefinirCouleurTexte(compteur, Theme::CouleurTexteSecondaire());
    // The source's rules are not read yet: nothing to count, nothing to copy.
    if (mLectureEnCours || mRelireApresCopie) {
        compteur->clear();
        BoutonCopier()->setEnabled(false);
        return;
    }
    BoutonCopier()->setEnabled(cochees > 0 && source && cible);
    const qsizetype total = mRegles.size();
    if (total == 0)
        compteur->setText(u"Ce dossier ne contient aucune règle."_s);
    else if (cochees == total)
        compteur->setText(QString::number(cochees) % u" règle(s) sélectionnée(s)"_s);
    else
        compteur->setText(
            QString::number(cochees) % u" sur "_s % QString::number(total) % u" sélectionnée(s)"_s);
}

qint64 WndImportVentilations::NombreCochees() const
{
    return mCochees.count(true);
}

void WndImportVentilations::Copier()
{
    // One work at a time: a press while the rules are read or copied does nothing.
    if (mTravail->EnCours())
        return;
    const std::optional<Dossier> source = DossierDe(ChoixSource());
    const std::optional<Dossier> cible = DossierDe(ChoixCible());
    if (!source || !cible)
        return;
    if (source->Id == cible->Id) {
        Dialogues::Courant().Message(this, u"Le dossier de destination doit être différent de la source."_s);
        return;
    }
    if (NombreCochees() == 0) {
        Dialogues::Courant().Message(this, u"Aucune règle n'est sélectionnée."_s);
        return;
    }

    // The checked rules are gathered, and the target's rules counted, on the worker: copying 20,000 rules of long
    // keywords touches every one of their texts, which takes a while, and so may the count. The worker is given
    // the lists as they are now (shared, not copied).
    struct Preparation
    {
        QList<RegleVentilation> Selection;
        qint64 Existantes = -1;
    };
    auto preparation = std::make_shared<Preparation>();
    mTravail->Lancer(
        u"Copie des règles…"_s,
        [preparation, regles = mRegles, cochees = mCochees, cibleId = cible->Id, base = Environnement::Base] {
            for (qsizetype i = 0; i < regles.size(); ++i) {
                if (cochees.value(i, false))
                    preparation->Selection.append(regles.at(i));
            }
            // A failed count only leaves its paragraph out of the question.
            try {
                VentilationRepository depot(base);
                preparation->Existantes = depot.Compter(cibleId);
            } catch (...) {
                preparation->Existantes = -1;
            }
        },
        [this, preparation, source = *source, cible = *cible](std::exception_ptr erreur) {
            // The rules could not all be gathered (out of memory): nothing is asked nor copied.
            if (erreur) {
                TacheFond::Liberer(std::make_shared<Preparation>(std::move(*preparation)));
                Dialogues::Courant().Message(
                    this, u"La copie a échoué.\n\n"_s % RaisonEchec(erreur, MemoireInsuffisante));
            } else {
                ConfirmerEtCopier(source, cible, std::move(preparation->Selection), preparation->Existantes);
            }
            if (std::exchange(mRelireApresCopie, false))
                ChargerRegles();
        });
}

void WndImportVentilations::ConfirmerEtCopier(
    const Dossier &source, const Dossier &cible, QList<RegleVentilation> selection, qint64 existantes)
{
    const qint64 nombre = selection.size();
    QString explication = QString::number(nombre) % u" règle(s) seront copiées\nde : "_s
        % NormalisationTexte::TexteAffichable(source.RaisonSociale) % u"\nvers : "_s
        % NormalisationTexte::TexteAffichable(cible.RaisonSociale);
    if (existantes > 0)
        explication += u"\n\nLe dossier de destination contient déjà "_s % QString::number(existantes)
            % u" règle(s).\nLes règles copiées seront placées À LA SUITE, et l'emporteront donc "_s
            % u"sur les règles existantes qu'elles recouvrent."_s;

    Dialogues::MessageDialogue question;
    question.Message = u"Copier ces règles ?"_s;
    question.Explication = explication;
    question.Symbole = Dialogues::Icone::Note;
    question.TexteAction = u"Copier"_s;
    question.TexteAnnuler = u"Annuler"_s;
    question.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, question) != Dialogues::Bouton::Action) {
        // The rules gathered for the copy are freed off the window's thread, as they took long to gather.
        TacheFond::Liberer(std::make_shared<QList<RegleVentilation>>(std::move(selection)));
        return;
    }

    // Copied on the worker in one transaction; the outcome is shown once it is over.
    const auto politique = static_cast<PolitiqueDoublon>(ChoixPolitique()->currentIndex());
    auto copie = std::make_shared<EtatCopie>();
    copie->Nombre = nombre;
    copie->SourceId = source.Id;
    copie->CibleId = cible.Id;
    copie->Journal = Environnement::Journal;
    const std::shared_ptr<TravailCopie::Avancement> avancement = mTravail->Compteurs();
    const std::atomic<bool> &arret = mTravail->Arret();
    const bool lancee = mTravail->Lancer(
        u"Copie des règles… %p %"_s,
        [copie, selection = std::move(selection), base = Environnement::Base, politique, avancement, &arret] {
            avancement->Total = selection.size();
            VentilationRepository copieur(base);
            const qint64 copiees
                = copieur.Copier(selection, copie->CibleId, politique, {&arret, &avancement->Faites});
            const bool arretee = copiees < 0 && arret.load();
            if (copiees >= 0 && copie->Journal)
                copie->Journal->Info(u"Copie de règles : "_s % QString::number(copiees) % u" créées, du "_s
                    % u"dossier "_s % QString::number(copie->SourceId) % u" vers "_s
                    % QString::number(copie->CibleId) % u"."_s);
            else if (!arretee && copie->Journal)
                copie->Journal->Erreur(copieur.DerniereErreur());
            copie->Finir([&] {
                copie->Copiees = copiees;
                copie->Erreur = copieur.DerniereErreur();
                copie->Arretee = arretee;
            });
        },
        [this, copie](std::exception_ptr erreur) {
            mCopie.reset();
            const bool fermer = std::exchange(mFermetureDemandee, false);
            if (erreur) {
                Dialogues::Courant().Message(
                    this, u"La copie a échoué.\n\n"_s % RaisonEchec(erreur, MemoireInsuffisante));
            } else if (copie->Copiees < 0) {
                Dialogues::Courant().Message(this, u"La copie a échoué.\n\n"_s % copie->Erreur);
            } else {
                SignalerCopie(copie->Copiees, copie->Nombre);
                if (fermer) {
                    reject();
                    return;
                }
            }
            // A source chosen during the copy is read now.
            if (std::exchange(mRelireApresCopie, false))
                ChargerRegles();
        },
        true);
    if (lancee)
        mCopie = std::move(copie);
}

void WndImportVentilations::SignalerCopie(qint64 copiees, qint64 nombre)
{
    Dialogues::Courant().Message(this, TexteResultat(copiees, nombre));
    MettreAJourCompteur();
}
