#include "ui/main/PageDeroulement.h"

#include "import/Montants.h"
#include "outputs/ExportEcritures.h"
#include "ui/common/ToucheEntree.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/main/LargeurLegende.h"
#include "ui/main/LibellePage.h"
#include "ui/main/ListePourcentages.h"
#include "ui/main/ModeleApercu.h"
#include "ui/main/ModeleJournalTraitement.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The rows' gaps: 12 between rows, 28 above the totals (the room of a second totals row taken from the lists).
constexpr int Marge = 12;
constexpr int Ecart = 12;
constexpr int EcartTotaux = 28;
constexpr int HauteurLigne = 24;
// The width of the balance at the right of the totals, and of an output button, unless their texts need more.
constexpr int LargeurEquilibre = 244;
constexpr int LargeurBouton = 220;
// The lists' floor: a heading and two rows (76) when the balance takes a row of its own, else 90.
constexpr int PlancherListes = 90;
constexpr int PlancherDeuxRangees = 76;

QLabel *NouveauLibelle(const QString &nom, const QString &texte, QWidget *parent)
{
    auto *libelle = new QLabel(parent);
    libelle->setObjectName(nom);
    PreparerLibelle(libelle, texte);
    libelle->setFixedHeight(HauteurLigne);
    // A text longer than its row is cut, never widening the page.
    libelle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return libelle;
}

} // namespace

PageDeroulement::PageDeroulement(QWidget *parent)
    : QWidget(parent)
{
    EtapeTexte = NouveauLibelle(u"EtapeTexte"_s, QString(), this);
    Progression = new QProgressBar(this);
    Progression->setObjectName(u"Progression"_s);
    Progression->setRange(0, 100);
    Progression->setValue(0);
    Progression->setTextVisible(false);
    Progression->setFixedHeight(18);
    // Hidden off the page, the bar keeps its row.
    QSizePolicy garde = Progression->sizePolicy();
    garde.setRetainSizeWhenHidden(true);
    Progression->setSizePolicy(garde);
    Progression->hide();
    LibelleJournalTraitement
        = NouveauLibelle(u"LibelleJournalTraitement"_s, u"Journal du traitement"_s, this);
    JournalTraitement = new ListePourcentages(this);
    JournalTraitement->setObjectName(u"JournalTraitement"_s);
    JournalTraitement->horizontalHeader()->hide();
    Accessibilite::LierLibelle(LibelleJournalTraitement, JournalTraitement);
    // The log grows by itself during a run: a reader is told of it as it can follow, the run's end last.
    Accessibilite::LimiterDebit(JournalTraitement);
    LibelleApercu = NouveauLibelle(u"LibelleApercu"_s, u"Aperçu des écritures produites"_s, this);
    Apercu = new ListeApercu(this);
    Apercu->setObjectName(u"Apercu"_s);
    Accessibilite::LierLibelle(LibelleApercu, Apercu);
    ApercuVide = NouveauLibelle(u"ApercuVide"_s, QString(), this);
    ApercuVide->setAlignment(Qt::AlignCenter);
    ApercuVide->setFixedWidth(360);
    ApercuVide->hide();
    Totaux = NouveauLibelle(u"Totaux"_s, QString(), this);
    Equilibre = NouveauLibelle(u"Equilibre"_s, QString(), this);

    const struct
    {
        QPushButton *&Bouton;
        QString Nom;
        QString Legende;
        void (PageDeroulement::*Signal)();
    } sorties[] = {
        {BoutonCopier, u"BoutonCopier"_s, u"Copier pour Coala"_s, &PageDeroulement::CopieDemandee},
        {BoutonExcel, u"BoutonExcel"_s, u"Exporter en Excel"_s, &PageDeroulement::ExportDemande},
        {BoutonApercuPdf, u"BoutonApercuPdf"_s, u"Aperçu avant impression"_s,
            &PageDeroulement::ApercuPdfDemande},
        {BoutonAideImport, u"BoutonAideImport"_s, u"Aide à l'import Coala"_s,
            &PageDeroulement::AideImportDemandee},
    };
    mRangeeSorties = new QHBoxLayout;
    mRangeeSorties->setSpacing(8);
    for (const auto &sortie : sorties) {
        sortie.Bouton = new QPushButton(sortie.Legende, this);
        sortie.Bouton->setObjectName(sortie.Nom);
        sortie.Bouton->setFixedSize(LargeurBouton, 34);
        sortie.Bouton->setEnabled(false);
        ToucheEntree::PreparerBouton(sortie.Bouton);
        connect(sortie.Bouton, &QPushButton::clicked, this, sortie.Signal);
        mRangeeSorties->addWidget(sortie.Bouton);
    }
    mRangeeSorties->addStretch(1);

    mRangeeTotaux = new QGridLayout;
    mRangeeTotaux->setHorizontalSpacing(Ecart);
    mRangeeTotaux->setVerticalSpacing(4);

    auto *colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(Marge, Marge, Marge, Marge);
    colonne->setSpacing(0);
    colonne->addWidget(EtapeTexte);
    colonne->addWidget(Progression);
    colonne->addSpacing(Ecart);
    colonne->addWidget(LibelleJournalTraitement);
    colonne->addWidget(JournalTraitement);
    colonne->addSpacing(Ecart);
    colonne->addWidget(LibelleApercu);
    colonne->addWidget(Apercu);
    colonne->addSpacing(EcartTotaux);
    colonne->addLayout(mRangeeTotaux);
    colonne->addSpacing(Ecart);
    colonne->addLayout(mRangeeSorties);
    RepositionnerTraitement();
}

void PageDeroulement::AppliquerTheme()
{
    for (QLabel *libelle : {LibelleJournalTraitement, LibelleApercu})
        StylerLibelle(libelle, Theme::FonteInterface(14), Theme::CouleurTexteSecondaire());
    StylerLibelle(EtapeTexte, Theme::FonteInterface(14, true), Theme::CouleurAccent());
    JournalTraitement->setFont(Theme::FonteInterface(14));
    Apercu->setFont(Theme::FonteChasseFixe(12));
    StylerLibelle(ApercuVide, Theme::FonteInterface(14), Theme::CouleurTexteSecondaire());
    StylerLibelle(Totaux, Theme::FonteChasseFixe(14), Theme::CouleurTexte());
    Equilibre->setFont(Theme::FonteInterface(14, true));
    for (QPushButton *bouton : {BoutonCopier, BoutonExcel, BoutonApercuPdf, BoutonAideImport})
        StylesControles::AppliquerBouton(bouton);
    RepositionnerTraitement();
}

void PageDeroulement::AjusterLargeurs()
{
    // With wider fonts a button grows to its caption instead of cutting it.
    for (QPushButton *bouton : {BoutonCopier, BoutonExcel, BoutonApercuPdf, BoutonAideImport})
        bouton->setFixedWidth(qMax(LargeurBouton, LargeurLegende(bouton, {bouton->text()})));
    RepositionnerTraitement();
}

void PageDeroulement::PreparerListes()
{
    mModeleJournal = new ModeleJournalTraitement(this);
    JournalTraitement->setModel(mModeleJournal);
    // The symbol's column as wide as its title and its widest symbol; the message takes the rest of the row.
    JournalTraitement->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    JournalTraitement->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    JournalTraitement->DefinirHauteurLigne(28);
    mModeleApercu = new ModeleApercu(this);
    Apercu->DefinirModele(mModeleApercu);
    // Wider date, amount and currency columns than 9, 10 and 6 percent, so that a whole date, a usual amount and
    // the column titles show in the fixed-width font; the label column gives the difference.
    Apercu->DefinirLargeurs({12, 8, 10, 10, 30, 11, 11, 8});
    Apercu->DefinirHauteurLigne(28);
    mModeleApercu->DefinirTitres(ExportEcritures::EntetesColonnes());
    ApercuVide->setText(u"Aucune écriture à afficher."_s);
}

void PageDeroulement::RepositionnerTraitement()
{
    // The totals line and the balance share one row, the balance 244 wide at the right, while both texts fit
    // there. A large batch's totals (up to the 64-bit sums a run can produce, 20 characters each) take the room
    // the balance's text leaves; when the row cannot hold both texts, the balance goes under the totals, on a
    // row taken from the two lists.
    const int w = qMax(width() - 2 * Marge, 300);
    const int texteTotaux = QFontMetrics(Totaux->font()).horizontalAdvance(Totaux->text());
    const int texteEquilibre = QFontMetrics(Equilibre->font()).horizontalAdvance(Equilibre->text());
    int largeurEquilibre = qMax(LargeurEquilibre, texteEquilibre);
    if (texteTotaux > w - Ecart - largeurEquilibre)
        largeurEquilibre = w - Ecart - texteTotaux;
    const bool deuxRangees = largeurEquilibre < texteEquilibre;
    mRangeeTotaux->removeWidget(Totaux);
    mRangeeTotaux->removeWidget(Equilibre);
    if (deuxRangees) {
        Equilibre->setMinimumWidth(0);
        Equilibre->setMaximumWidth(QWIDGETSIZE_MAX);
        mRangeeTotaux->setColumnMinimumWidth(1, 0);
        mRangeeTotaux->addWidget(Totaux, 0, 0, 1, 2);
        mRangeeTotaux->addWidget(Equilibre, 1, 0, 1, 2);
    } else {
        Equilibre->setFixedWidth(largeurEquilibre);
        mRangeeTotaux->setColumnMinimumWidth(1, largeurEquilibre);
        mRangeeTotaux->addWidget(Totaux, 0, 0);
        mRangeeTotaux->addWidget(Equilibre, 0, 1);
    }
    mRangeeTotaux->setColumnStretch(0, 1);
    // The height between the log's heading and the totals is shared by the two lists, two fifths to the log, each
    // with a floor; the second totals row takes its 28 pixels from them.
    const int hauteurListes = height() - 2 * Marge - (HauteurLigne + 18 + Ecart + HauteurLigne) - Ecart
        - HauteurLigne - EcartTotaux - HauteurLigne - Ecart - 34 - (deuxRangees ? EcartTotaux : 0);
    const int plancher = deuxRangees ? PlancherDeuxRangees : PlancherListes;
    const int k = qMax((2 * hauteurListes) / 5, plancher);
    JournalTraitement->setFixedHeight(k);
    Apercu->setFixedHeight(qMax(hauteurListes - k, plancher));
    // Laid out now, also while the page is hidden (its layout would wait until it is shown).
    mRangeeTotaux->invalidate();
    mRangeeSorties->invalidate();
    layout()->invalidate();
    layout()->setGeometry(rect());
    // The preview's empty-state text over the list, its centre 12 pixels above the list's; placed even while
    // hidden.
    const QRect apercu = Apercu->geometry();
    ApercuVide->setGeometry(apercu.left() + (apercu.width() - 360) / 2,
        apercu.top() + apercu.height() / 2 - 24, 360, HauteurLigne);
}

void PageDeroulement::resizeEvent(QResizeEvent *evenement)
{
    QWidget::resizeEvent(evenement);
    RepositionnerTraitement();
}

QList<QWidget *> PageDeroulement::OrdreTabulation() const
{
    return {JournalTraitement, Apercu, BoutonCopier, BoutonExcel, BoutonApercuPdf, BoutonAideImport};
}

QWidget *PageDeroulement::PremierControle() const
{
    return JournalTraitement;
}

QPushButton *PageDeroulement::BoutonSortie(Sortie sortie) const
{
    switch (sortie) {
    case Sortie::Copier:
        return BoutonCopier;
    case Sortie::Excel:
        return BoutonExcel;
    case Sortie::ApercuPdf:
        return BoutonApercuPdf;
    case Sortie::AideImport:
        break;
    }
    return BoutonAideImport;
}

int PageDeroulement::LargeurMinimale() const
{
    int largeur = 2 * Marge + 3 * 8;
    for (QPushButton *bouton : {BoutonCopier, BoutonExcel, BoutonApercuPdf, BoutonAideImport})
        largeur += bouton->minimumWidth();
    return largeur;
}

void PageDeroulement::Commencer(int total)
{
    mModeleJournal->Vider();
    mModeleApercu->Remplacer({});
    ApercuVide->hide();
    Totaux->clear();
    Equilibre->clear();
    RepositionnerTraitement();
    mTotal = total;
    Progression->setRange(0, total);
    Progression->setValue(0);
    DefinirEtape(u"Préparation…"_s, 0);
    // The last run's outcome, said through the log, is no longer the log's to say.
    JournalTraitement->setAccessibleDescription(QString());
    ActiverSorties(false);
}

void PageDeroulement::DefinirEtape(const QString &texte, int couleur)
{
    EtapeTexte->setText(texte);
    StylesControles::DefinirCouleurTexte(EtapeTexte,
        couleur == 1       ? Theme::CouleurSucces()
            : couleur == 2 ? Theme::CouleurErreur()
                           : Theme::CouleurAccent());
}

QString PageDeroulement::Etape() const
{
    return EtapeTexte->text();
}

void PageDeroulement::DefinirAvancement(int valeur)
{
    Progression->setValue(qBound(Progression->minimum(), valeur, Progression->maximum()));
}

void PageDeroulement::MontrerValidation(bool validation, const QString &texte, const QString &derniereEtape)
{
    const bool occupee = Progression->maximum() == 0;
    if (validation == occupee)
        return;
    if (validation) {
        Progression->setRange(0, 0);
        EtapeTexte->setText(texte);
    } else {
        Progression->setRange(0, mTotal);
        if (EtapeTexte->text() == texte)
            EtapeTexte->setText(derniereEtape);
    }
}

void PageDeroulement::MontrerProgression(bool visible)
{
    Progression->setVisible(visible);
}

void PageDeroulement::Journaliser(const QString &message, qint64 niveau)
{
    JournaliserPlusieurs({message}, niveau);
}

void PageDeroulement::JournaliserPlusieurs(const QStringList &messages, qint64 niveau)
{
    QString symbole = u"•"_s;
    if (niveau == 1)
        symbole = u"✔"_s;
    else if (niveau == 2)
        symbole = u"▲"_s;
    else if (niveau == 3)
        symbole = u"✖"_s;
    // A run may warn about thousands of lines: the rows of all the messages are added, and the last one
    // selected, at once.
    QList<std::pair<QString, QString>> rangees;
    for (const QString &message : messages) {
        if (message.isEmpty())
            continue;
        // Messages of the readers and of the service break their lines with LF alone as well as with CR LF.
        QString texte = message;
        texte.replace(u"\r\n"_s, u"\n"_s);
        const QStringList lignes = texte.split(u'\n');
        for (qsizetype i = 0; i < lignes.size(); ++i)
            rangees.append({i == 0 ? symbole : QString(), lignes[i]});
    }
    if (rangees.isEmpty())
        return;
    mModeleJournal->Ajouter(rangees);
    const int derniere = mModeleJournal->rowCount() - 1;
    JournalTraitement->selectRow(derniere);
    JournalTraitement->scrollTo(mModeleJournal->index(derniere, 0));
}

QString PageDeroulement::DernierMessage() const
{
    QStringList lignes;
    for (int ligne = mModeleJournal->rowCount() - 1; ligne >= 0; --ligne) {
        lignes.prepend(mModeleJournal->Texte(ligne, 1));
        if (!mModeleJournal->Texte(ligne, 0).isEmpty())
            break;
    }
    return lignes.join(u' ').simplified();
}

void PageDeroulement::RemplirApercu(const LignesLot &ecritures)
{
    mModeleApercu->Remplacer(ecritures);
    ApercuVide->setVisible(ecritures.isEmpty());
}

void PageDeroulement::ViderApercu()
{
    mModeleApercu->Remplacer({});
}

void PageDeroulement::AfficherTotaux(qsizetype nbLignes, qint64 debit, qint64 credit)
{
    Totaux->setText(QString::number(nbLignes) + u" ligne(s)     Débit "_s + Montants::FormaterMontant(debit)
        + u"     Crédit "_s + Montants::FormaterMontant(credit));
    if (debit == credit) {
        Equilibre->setText(u"Lot équilibré"_s);
        StylesControles::DefinirCouleurTexte(Equilibre, Theme::CouleurSucces());
    } else {
        Equilibre->setText(u"DÉSÉQUILIBRE : "_s + Montants::FormaterMontant(debit - credit));
        StylesControles::DefinirCouleurTexte(Equilibre, Theme::CouleurErreur());
    }
    RepositionnerTraitement();
}

QString PageDeroulement::TexteTotaux() const
{
    return Totaux->text();
}

QString PageDeroulement::TexteEquilibre() const
{
    return Equilibre->text();
}

void PageDeroulement::ActiverSorties(bool actif)
{
    const QString bulle = actif ? QString() : u"Disponible une fois le traitement terminé avec succès."_s;
    for (QPushButton *bouton : {BoutonCopier, BoutonExcel, BoutonApercuPdf, BoutonAideImport}) {
        bouton->setEnabled(actif);
        bouton->setToolTip(bulle);
    }
}

void PageDeroulement::RetablirSortie(Sortie sortie)
{
    BoutonSortie(sortie)->setEnabled(BoutonCopier->isEnabled());
}
