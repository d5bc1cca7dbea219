/*
 * Builds the import's first page, where three choices (client file, bank journal, statement file)
 * sit in a grid of label, field and button, and the page reports each change or click by a signal
 * without arguments. The owner then fills the menus through AfficherDossiers and AfficherJournaux
 * and keeps the file through RetenirFichier. In both menus item 0 is not an entry: item k stands
 * for element k-1 of mDossiers or mJournaux. mJournauxDe records which client file the held
 * journals belong to, so journals read for an earlier choice are never taken as chosen.
 * MettreAJourEtat then reads this state back to write the guidance line and to tell whether all
 * three choices are made.
 */
#include "ui/main/PageChoix.h"

#include "import/FormatReleve.h"
#include "records/NormalisationTexte.h"
#include "ui/common/ToucheEntree.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/ChoixAbrege.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/ReponseFenetre.h"
#include "ui/main/LargeurLegende.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::Literals::StringLiterals;

namespace {

// The journal menu shows this while the chosen client file's journals are read;
// MontrerLectureJournaux compares item 0 with it so it is put in only once.
const QString kLectureJournaux = u"— Lecture des journaux… —"_s;

// The grid's columns: the field, which takes the page's width, the gap before the button, the button's width at
// design and what is left on its right. A button wider than its column grows over the last one, as it keeps its
// left edge.
enum Colonne { ColonneChamp, ColonneEcart, ColonneBouton, ColonneMarge, Colonnes };
// The field's 0 is not used as a width: that column takes the free width through its stretch of 1,
// and the other three are set as minimum widths.
constexpr int Largeurs[Colonnes] = {0, 12, 180, 162};

// The rows of one choice: its label, its field, then the 2 pixels by which the button, centred on the field, goes
// below it. Heights: label, field, button.
constexpr int RangeesChoix = 3;
constexpr int HauteurLibelle = 24, HauteurChamp = 30, HauteurBouton = 34;
// (34 - 30) / 2 = 2 pixels, which is how far the button, centred on the field, passes its top and
// bottom edges.
constexpr int DepassementBouton = (HauteurBouton - HauteurChamp) / 2;

} // namespace

PageChoix::PageChoix(QWidget *parent)
    : QWidget(parent)
{
    // Labels: plain text in black until the theme is applied; a text longer than the page is cut, never widening
    // it.
    const auto libelle = [this](const QString &nom, const QString &texte, int hauteur) {
        auto *cree = new QLabel(this);
        cree->setObjectName(nom);
        cree->setTextFormat(Qt::PlainText);
        cree->setText(texte);
        cree->setFocusPolicy(Qt::NoFocus);
        cree->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        cree->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        cree->setFixedHeight(hauteur);
        // Black holds only until AppliquerTheme; ErreurFichier then takes the error colour instead
        // of the labels' colour.
        StylesControles::DefinirCouleurTexte(cree, QColor(0, 0, 0));
        return cree;
    };
    // The ignored horizontal policy lets the grid column alone set the field's width; the height
    // is fixed at 30.
    const auto champ = [](QWidget *cree, const QString &nom) {
        cree->setObjectName(nom);
        cree->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        cree->setFixedHeight(HauteurChamp);
    };
    const auto bouton = [this](const QString &nom, const QString &legende) {
        auto *cree = new QPushButton(legende, this);
        cree->setObjectName(nom);
        // The design width of 180 at first; AjusterLargeurs can widen the button later to fit its
        // caption.
        cree->setFixedSize(Largeurs[ColonneBouton], HauteurBouton);
        ToucheEntree::PreparerBouton(cree);
        return cree;
    };

    // Created in the order of the tab chain, each label before its field.
    LibelleDossier = libelle(u"LibelleDossier"_s, u"Dossier client"_s, HauteurLibelle);
    ChoixDossier = new ChoixAbrege(this);
    champ(ChoixDossier, u"ChoixDossier"_s);
    Accessibilite::LierLibelle(LibelleDossier, ChoixDossier);
    BoutonCreerDossier = bouton(u"BoutonCreerDossier"_s, u"Créer un dossier"_s);
    LibelleJournal = libelle(u"LibelleJournal"_s, u"Journal de banque"_s, HauteurLibelle);
    ChoixJournal = new ChoixAbrege(this);
    champ(ChoixJournal, u"ChoixJournal"_s);
    Accessibilite::LierLibelle(LibelleJournal, ChoixJournal);
    BoutonCreerJournal = bouton(u"BoutonCreerJournal"_s, u"Créer un journal"_s);
    LibelleFichier = libelle(u"LibelleFichier"_s, u"Relevé bancaire (OFX ou QIF)"_s, HauteurLibelle);
    ChampFichier = new QLineEdit(this);
    champ(ChampFichier, u"ChampFichier"_s);
    Accessibilite::LierLibelle(LibelleFichier, ChampFichier);
    {
        QPalette palette = ChampFichier->palette();
        palette.setColor(QPalette::Base, QColor(255, 255, 255));
        palette.setColor(QPalette::Text, QColor(0, 0, 0));
        ChampFichier->setPalette(palette);
    }
    // The path is set only through RetenirFichier, and the field shows just the file's name while
    // mFichier keeps the full path.
    ChampFichier->setReadOnly(true);
    ChampFichier->setFrame(true);
    BoutonParcourir = bouton(u"BoutonParcourir"_s, u"Parcourir…"_s);
    ErreurFichier = libelle(u"ErreurFichier"_s, QString(), 25);
    // MessageManquant wraps within a fixed 56-pixel height, so a long message never changes the
    // page's layout.
    MessageManquant = libelle(u"MessageManquant"_s, QString(), 56);
    MessageManquant->setWordWrap(true);
    MessageManquant->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    mGrille = new QGridLayout(this);
    // No bottom margin: the stretched last row takes the height that is left, which keeps the
    // content at the top.
    mGrille->setContentsMargins(12, 12, 12, 0);
    mGrille->setSpacing(0);
    mGrille->setColumnStretch(ColonneChamp, 1);
    for (const Colonne colonne : {ColonneEcart, ColonneBouton, ColonneMarge})
        mGrille->setColumnMinimumWidth(colonne, Largeurs[colonne]);
    // Each choice starts 14 below the button above it; the error line 6 under the last button, the missing
    // line 13 under the error line.
    constexpr int Pas = RangeesChoix + 1;
    // Rows in order: client file 0 to 2, gap 3, journal 4 to 6, gap 7, file 8 to 10, then gap 11,
    // error 12, gap 13, message 14 and the stretched row 15.
    AjouterChoix(0, LibelleDossier, ChoixDossier, BoutonCreerDossier);
    mGrille->setRowMinimumHeight(RangeesChoix, 14);
    AjouterChoix(Pas, LibelleJournal, ChoixJournal, BoutonCreerJournal);
    mGrille->setRowMinimumHeight(Pas + RangeesChoix, 14);
    AjouterChoix(2 * Pas, LibelleFichier, ChampFichier, BoutonParcourir);
    int rangee = 2 * Pas + RangeesChoix;
    mGrille->setRowMinimumHeight(rangee++, 6);
    mGrille->addWidget(ErreurFichier, rangee++, 0, 1, Colonnes);
    mGrille->setRowMinimumHeight(rangee++, 13);
    mGrille->addWidget(MessageManquant, rangee++, 0, 1, Colonnes);
    mGrille->setRowStretch(rangee, 1);

    // Receivers read the new choice back through DossierChoisi and JournalChoisi, since the
    // signals carry nothing.
    connect(ChoixDossier, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT DossierChange(); });
    connect(ChoixJournal, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT JournalChange(); });
    connect(BoutonCreerDossier, &QPushButton::clicked, this, [this] { Q_EMIT CreationDossierDemandee(); });
    connect(BoutonCreerJournal, &QPushButton::clicked, this, [this] { Q_EMIT CreationJournalDemandee(); });
    connect(BoutonParcourir, &QPushButton::clicked, this, [this] { Q_EMIT FichierDemande(); });
}

void PageChoix::AjouterChoix(int rangee, QLabel *libelle, QWidget *champ, QPushButton *bouton)
{
    // The label spans every column and the field sits only in the stretching one; row rangee + 2
    // stays empty at the 2-pixel overhang.
    mGrille->addWidget(libelle, rangee, 0, 1, Colonnes);
    mGrille->addWidget(champ, rangee + 1, ColonneChamp);
    // Worked example: the button's span is 24 + 30 + 2 = 56 pixels, and bottom-aligned its 34
    // pixels start at 22, 2 into the label row, ending 2 below the field.
    mGrille->setRowMinimumHeight(rangee + 2, DepassementBouton);
    // Centred on the field: from the label's last 2 pixels to 2 pixels under the field.
    mGrille->addWidget(bouton, rangee, ColonneBouton, RangeesChoix, Colonnes - ColonneBouton,
        Qt::AlignLeft | Qt::AlignBottom);
}

// Replaces the black set at construction. ErreurFichier stays out of the labels' loop, so it gets
// a 12-point font and the error colour rather than the secondary colour.
void PageChoix::AppliquerTheme()
{
    for (QLabel *libelle : {LibelleDossier, LibelleJournal, LibelleFichier, MessageManquant})
        AppliquerLibelle(libelle);
    for (QWidget *champ : std::initializer_list<QWidget *> {ChoixDossier, ChoixJournal, ChampFichier})
        champ->setFont(Theme::FonteInterface(14));
    ErreurFichier->setFont(Theme::FonteInterface(12));
    StylesControles::DefinirCouleurTexte(ErreurFichier, Theme::CouleurErreur());
    for (QPushButton *bouton : {BoutonCreerDossier, BoutonCreerJournal, BoutonParcourir})
        StylesControles::AppliquerBouton(bouton);
}

void PageChoix::AppliquerLibelle(QLabel *libelle)
{
    libelle->setFont(Theme::FonteInterface(14));
    StylesControles::DefinirCouleurTexte(libelle, Theme::CouleurTexteSecondaire());
}

// A button grows to its caption's width when that exceeds 180 and never shrinks below it; because
// it is left-aligned, it spreads into the margin column.
void PageChoix::AjusterLargeurs()
{
    for (QPushButton *bouton : {BoutonCreerDossier, BoutonCreerJournal, BoutonParcourir})
        bouton->setFixedWidth(qMax(Largeurs[ColonneBouton], LargeurLegende(bouton, {bouton->text()})));
}

// The order in which the widgets were created; the labels have no focus and are left out.
QList<QWidget *> PageChoix::OrdreTabulation() const
{
    return {
        ChoixDossier, BoutonCreerDossier, ChoixJournal, BoutonCreerJournal, ChampFichier, BoutonParcourir};
}

// Gives the first control still waiting on the user, in page order. With the file ready but
// suivantPret false, Parcourir is still offered, and nullptr means the page asks for nothing.
QWidget *PageChoix::PremierControle(bool suivantPret) const
{
    if (!DossierChoisi())
        return ChoixDossier;
    if (!JournalChoisi())
        return ChoixJournal;
    if (!FichierPret() || !suivantPret)
        return BoutonParcourir;
    return nullptr;
}

// place is an index in dossiers, shifted by one for item 0: place 2 selects item 3, which
// DossierChoisi maps back to mDossiers[2], and place -1 selects item 0, which reads as no client
// file.
void PageChoix::AfficherDossiers(QList<Dossier> dossiers, const QStringList &lignes, qsizetype place)
{
    mDossiers = std::move(dossiers);
    // Lets MettreAJourEtat tell a list that was read and found empty from one not read yet.
    mDossiersLus = true;
    // The menu's own accessible interface announces the choice once.
    ChoixParIdentifiant::Remplir(ChoixDossier, lignes, static_cast<int>(place + 1));
}

// Only item 0 remains, which JournalChoisi never returns, and the held journals are dropped with
// their owner.
void PageChoix::AfficherSansDossier()
{
    ChoixParIdentifiant::Remplir(ChoixJournal, {u"— Choisissez d'abord un dossier —"_s}, 0);
    mJournaux.clear();
    mJournauxDe = 0;
}

bool PageChoix::AfficherJournaux(qint64 idDossier, QList<JournalBanque> journaux, qint64 journalVoulu)
{
    // A reply for a client file that is no longer selected is refused with false, so a late read
    // cannot fill the menu with another file's journals.
    const std::optional<Dossier> choisi = DossierChoisi();
    if (!choisi || choisi->Id != idDossier)
        return false;
    mJournaux = std::move(journaux);
    mJournauxDe = idDossier;
    QStringList lignes {u"— Choisissez un journal —"_s};
    for (const JournalBanque &journal : std::as_const(mJournaux))
        lignes.append(NormalisationTexte::TexteAffichable(
            journal.NomJournal + u"  ("_s + journal.CodeJournal + u")"_s));
    ChoixParIdentifiant::Remplir(
        ChoixJournal, lignes, static_cast<int>(ChoixParIdentifiant::Place(mJournaux, journalVoulu) + 1));
    return true;
}

void PageChoix::MontrerLectureJournaux()
{
    // The menu would otherwise go on showing another client file's journals, or asking for a client file.
    const std::optional<Dossier> dossier = DossierChoisi();
    // The menu is replaced only when the held journals belong to another client file and the
    // placeholder is not already shown. The blocker keeps clear and addItem from emitting
    // JournalChange.
    if (dossier && dossier->Id != mJournauxDe && ChoixJournal->count() > 0
        && ChoixJournal->itemText(0) != kLectureJournaux) {
        const QSignalBlocker bloqueur(ChoixJournal);
        ChoixJournal->clear();
        ChoixJournal->addItem(kLectureJournaux);
    }
}

std::optional<Dossier> PageChoix::DossierChoisi() const
{
    // An index of 0, of -1 for an empty menu, or past the list gives no client file.
    const int k = ChoixDossier->currentIndex();
    if (k <= 0 || k > mDossiers.size())
        return std::nullopt;
    return mDossiers[k - 1];
}

std::optional<JournalBanque> PageChoix::JournalChoisi() const
{
    const std::optional<Dossier> dossier = DossierChoisi();
    // Journals held for another client file never count as chosen, even while the menu still shows
    // them.
    if (!dossier || dossier->Id != mJournauxDe)
        return std::nullopt;
    const int k = ChoixJournal->currentIndex();
    if (k <= 0 || k > mJournaux.size())
        return std::nullopt;
    return mJournaux[k - 1];
}

FormatReleve::Formats PageChoix::RetenirFichier(const QString &fichier)
{
    // An empty name clears the choice of file.
    mFichier = fichier.isEmpty() ? std::nullopt : std::optional<QString>(fichier);
    ErreurFichier->clear();
    // Cleared first, so every early return below leaves the file not ready.
    mFormatValide = false;
    if (!mFichier) {
        ChampFichier->clear();
        return FormatReleve::Formats::Inconnu;
    }
    const QFileInfo info(fichier);
    ChampFichier->setText(info.fileName());
    // A file removed since it was chosen is refused here before its format is read.
    if (!info.exists()) {
        ErreurFichier->setText(u"Ce fichier n'existe plus."_s);
        return FormatReleve::Formats::Inconnu;
    }
    const FormatReleve::Formats format = FormatReleve::DetecterFormat(fichier);
    if (format == FormatReleve::Formats::Inconnu)
        ErreurFichier->setText(u"Ce fichier n'est ni un relevé OFX ni un relevé QIF."_s);
    else
        mFormatValide = true;
    return format;
}

QString PageChoix::RefusFichier() const
{
    // The refusal is the text shown under the field, which is empty when the file was accepted or
    // when none is chosen.
    return ErreurFichier->text();
}

bool PageChoix::FichierPret() const
{
    // Existence is checked again at each call, so a file removed after it was accepted stops being
    // ready.
    return mFichier && QFileInfo::exists(*mFichier) && mFormatValide;
}

bool PageChoix::MettreAJourEtat(const Lectures &lectures)
{
    const std::optional<Dossier> dossier = DossierChoisi();
    const bool journalChoisi = JournalChoisi().has_value();

    // With all three missing, the loop writes "un dossier, un journal de banque et un fichier de
    // relevé": i = 1 is not the last, so it adds ", ", and i = 2 is the last, so it adds " et ".
    QStringList manquants;
    if (!dossier)
        manquants.append(u"un dossier"_s);
    if (!journalChoisi)
        manquants.append(u"un journal de banque"_s);
    if (!FichierPret())
        manquants.append(u"un fichier de relevé"_s);

    const auto dire = [this](const QString &texte, const QColor &couleur) {
        MessageManquant->setText(texte);
        StylesControles::DefinirCouleurTexte(MessageManquant, couleur);
    };
    if (manquants.isEmpty()) {
        dire(u"Tout est prêt. Cliquez sur « Étape suivante »."_s, Theme::CouleurSucces());
    } else {
        QString texte = u"Pour continuer, choisissez encore "_s;
        for (qsizetype i = 0; i < manquants.size(); ++i) {
            if (i > 0)
                texte += i == manquants.size() - 1 ? u" et "_s : u", "_s;
            texte += manquants[i];
        }
        dire(texte + u"."_s, Theme::CouleurTexteSecondaire());
    }

    // A read not yet answered, or failed, says nothing of what exists: the page says what it waits for, and
    // offers to create nothing.
    if (!lectures.Echec.isEmpty()) {
        // These states override the line written above, in order of precedence: a failed read,
        // then the settings read, then the client files, then the journals. The return value still
        // counts only the missing choices.
        dire(LectureSansAttente::TexteEchec(lectures.Echec), Theme::CouleurAvertissement());
    } else if (lectures.Parametrage) {
        dire(u"Lecture du paramétrage…"_s, Theme::CouleurTexteSecondaire());
    } else if (mDossiers.isEmpty() && (!mDossiersLus || lectures.Dossiers)) {
        // The client files are not read yet (the database held by a commit at the opening, or the first-run
        // settings still read): nothing tells yet that there is none.
        dire(u"Lecture des dossiers…"_s, Theme::CouleurTexteSecondaire());
    } else if (mDossiers.isEmpty()) {
        // Reached only once the client files have been read and none is pending, so the empty list
        // is real.
        dire(u"Aucun dossier n'existe encore. Créez-en un pour commencer."_s, Theme::CouleurAvertissement());
    } else if (dossier && dossier->Id != mJournauxDe) {
        // The chosen client file's journals have not been received yet, which is the same test
        // MontrerLectureJournaux uses.
        dire(u"Lecture des journaux du dossier…"_s, Theme::CouleurTexteSecondaire());
    } else if (dossier && mJournaux.isEmpty()) {
        dire(u"Ce dossier n'a aucun journal de banque. Créez-en un pour continuer."_s,
            Theme::CouleurAvertissement());
    }
    // True when all three choices are made, whatever message has replaced the prompt.
    return manquants.isEmpty();
}

QString PageChoix::TexteChoixDossier() const
{
    // Empty when the menu has no current item; otherwise the label's name as
    // Accessibilite::NomDuLibelle gives it, " : " and the item shown.
    if (ChoixDossier->currentIndex() < 0)
        return {};
    return Accessibilite::NomDuLibelle(LibelleDossier->text()) + u" : "_s + ChoixDossier->currentText();
}

QString PageChoix::TexteChoixJournal() const
{
    // The same form as TexteChoixDossier, for the journal menu and its label.
    if (ChoixJournal->currentIndex() < 0)
        return {};
    return Accessibilite::NomDuLibelle(LibelleJournal->text()) + u" : "_s + ChoixJournal->currentText();
}
