#include "ui/main/PageOptions.h"

#include "import/CompteReleve.h"
#include "import/FormatReleve.h"
#include "records/NormalisationTexte.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/main/LibellePage.h"

#include <QAccessible>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel *NouveauLibelle(QWidget *page, const QString &nom, const QString &texte, bool multiligne)
{
    auto *libelle = new QLabel(page);
    libelle->setObjectName(nom);
    PreparerLibelle(libelle, texte);
    libelle->setWordWrap(multiligne);
    libelle->setAlignment(Qt::AlignLeft | (multiligne ? Qt::AlignTop : Qt::AlignVCenter));
    return libelle;
}

QCheckBox *NouvelleCase(QWidget *page, const QString &nom, const QString &texte)
{
    auto *caseACocher = new QCheckBox(texte, page);
    caseACocher->setObjectName(nom);
    caseACocher->setFixedSize(250, 30);
    return caseACocher;
}

} // namespace

PageOptions::PageOptions(QWidget *parent)
    : QWidget(parent)
{
    LibelleRecap = NouveauLibelle(this, u"LibelleRecap"_s, u"Récapitulatif"_s, false);
    LibelleRecap->setFixedSize(300, 24);
    // Wide and tall enough for a fixed-width line to hold a label and a usual company name, and for a long one
    // to wrap without being cut.
    Recapitulatif = NouveauLibelle(this, u"Recapitulatif"_s, QString(), true);
    Recapitulatif->setFixedSize(600, 190);
    CaseVentiler = NouvelleCase(this, u"CaseVentiler"_s, u"Ventiler les écritures"_s);
    CaseExcel = NouvelleCase(this, u"CaseExcel"_s, u"Envoyer dans Excel"_s);
    CaseSansCentralisation = NouvelleCase(this, u"CaseSansCentralisation"_s, u"Pas de centralisation"_s);
    // A reader's message may take two lines, and the help text wraps on narrower windows. Each keeps its room
    // for the usual texts and grows, pushing what follows down, for a longer one (a refusal naming two dates, a
    // wait for a database held elsewhere) rather than cut its last line.
    NbOperations = NouveauLibelle(this, u"NbOperations"_s, QString(), true);
    NbOperations->setMinimumHeight(72);
    NbOperations->setContentsMargins(0, 0, 0, 6);
    AideVentilation = NouveauLibelle(this, u"AideVentilation"_s, QString(), true);
    AideVentilation->setMinimumHeight(66);
    // Shown only for a file holding the statements of several accounts; the label names the list for assistive
    // technology too.
    LibelleComptes = NouveauLibelle(this, u"LibelleComptes"_s, u"Compte à lire :"_s, false);
    ListeComptes = new QListWidget(this);
    ListeComptes->setObjectName(u"ListeComptes"_s);
    ListeComptes->setSelectionMode(QAbstractItemView::SingleSelection);
    ListeComptes->setAccessibleName(u"Compte à lire"_s);
    ListeComptes->setFixedSize(600, 96);
    LibelleComptes->setBuddy(ListeComptes);
    LibelleComptes->hide();
    ListeComptes->hide();
    connect(ListeComptes, &QListWidget::itemSelectionChanged, this, [this] { ChoisirCompte(); });
    ListeComptes->installEventFilter(this);

    auto *cases = new QVBoxLayout;
    cases->setSpacing(12);
    for (QCheckBox *caseACocher : {CaseVentiler, CaseExcel, CaseSansCentralisation})
        cases->addWidget(caseACocher);
    cases->addStretch(1);
    auto *rangee = new QHBoxLayout;
    rangee->setSpacing(16);
    rangee->addWidget(Recapitulatif, 0, Qt::AlignTop);
    rangee->addLayout(cases);
    rangee->addStretch(1);
    auto *colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(12, 12, 12, 0);
    colonne->setSpacing(0);
    colonne->addWidget(LibelleRecap);
    colonne->addLayout(rangee);
    colonne->addSpacing(10);
    colonne->addWidget(NbOperations);
    colonne->addWidget(LibelleComptes);
    colonne->addWidget(ListeComptes);
    colonne->addSpacing(8);
    colonne->addWidget(AideVentilation);
    colonne->addStretch(1);
}

void PageOptions::AppliquerTheme()
{
    LibelleRecap->setFont(Theme::FonteInterface(14));
    StylesControles::DefinirCouleurTexte(LibelleRecap, Theme::CouleurTexteSecondaire());
    Recapitulatif->setFont(Theme::FonteChasseFixe(14));
    StylesControles::DefinirCouleurTexte(Recapitulatif, Theme::CouleurTexte());
    for (QCheckBox *caseACocher : {CaseVentiler, CaseExcel, CaseSansCentralisation})
        AppliquerCase(caseACocher);
    NbOperations->setFont(Theme::FonteInterface(14, true));
    LibelleComptes->setFont(Theme::FonteInterface(12));
    StylesControles::DefinirCouleurTexte(LibelleComptes, Theme::CouleurTexte());
    ListeComptes->setFont(Theme::FonteInterface(12));
    StylesControles::DefinirCouleurTexte(NbOperations, Theme::CouleurAccent());
    AideVentilation->setFont(Theme::FonteInterface(12));
    StylesControles::DefinirCouleurTexte(AideVentilation, Theme::CouleurTexteSecondaire());
}

void PageOptions::AppliquerCase(QCheckBox *caseACocher)
{
    caseACocher->setFont(Theme::FonteInterface(14));
}

QList<QWidget *> PageOptions::OrdreTabulation() const
{
    // The list is skipped while hidden.
    return {ListeComptes, CaseVentiler, CaseExcel, CaseSansCentralisation};
}

QWidget *PageOptions::PremierControle() const
{
    for (QWidget *option : OrdreTabulation()) {
        if (option->isEnabled() && !option->isHidden())
            return option;
    }
    return nullptr;
}

bool PageOptions::Ventiler() const
{
    return CaseVentiler->isChecked();
}

bool PageOptions::SansCentralisation() const
{
    return CaseSansCentralisation->isChecked();
}

QString PageOptions::Ligne(const QString &libelle, const QString &valeur)
{
    QString ligne = libelle;
    while (ligne.size() < 16)
        ligne += u' ';
    return ligne + u" : "_s + NormalisationTexte::TexteAffichable(valeur) + u"\n"_s;
}

QString PageOptions::TexteRecapitulatif(const Dossier &dossier, const JournalBanque &journal,
    FormatReleve::Formats format, const QString &nbRegles)
{
    QString recapitulatif = Ligne(u"Type du fichier"_s, FormatReleve::LibelleFormat(format));
    recapitulatif += Ligne(u"Dossier"_s, dossier.RaisonSociale);
    recapitulatif += Ligne(u"Journal de banque"_s, journal.CodeJournal);
    recapitulatif += Ligne(u"Compte de banque"_s, journal.CompteBanque);
    recapitulatif += Ligne(u"Compte d'attente"_s, dossier.CompteAttente);
    recapitulatif += Ligne(u"Nb ventilations"_s, nbRegles);
    // The last line break would leave an empty last line in the label.
    return recapitulatif.chopped(1);
}

void PageOptions::AfficherRecapitulatifEnLecture(
    const Dossier &dossier, const JournalBanque &journal, FormatReleve::Formats format)
{
    Recapitulatif->setText(TexteRecapitulatif(dossier, journal, format, u"lecture…"_s));
}

void PageOptions::AfficherRecapitulatif(const Dossier &dossier, const JournalBanque &journal,
    bool garderChoix, FormatReleve::Formats format, qint64 nbRegles)
{
    Recapitulatif->setText(
        TexteRecapitulatif(dossier, journal, format, nbRegles > 0 ? QString::number(nbRegles) : u"Aucune"_s));
    StylesControles::DefinirCouleurTexte(AideVentilation, Theme::CouleurTexteSecondaire());

    if (nbRegles > 0) {
        // Rules that were there already keep the user's choice; rules that have just appeared are applied.
        const bool choixValable = garderChoix && CaseVentiler->isEnabled();
        CaseVentiler->setEnabled(true);
        if (!choixValable)
            CaseVentiler->setChecked(true);
        CaseVentiler->setToolTip(QString());
        AideVentilation->setText(u"Les opérations qu'aucune règle ne reconnaît iront au compte d'attente "_s
            + dossier.CompteAttente + u"."_s);
    } else {
        CaseVentiler->setChecked(false);
        CaseVentiler->setEnabled(false);
        CaseVentiler->setToolTip(u"Aucune règle de ventilation pour ce dossier."_s);
        AideVentilation->setText(
            u"Ce dossier n'a aucune règle de ventilation : toutes les opérations iront au compte d'attente "_s
            + dossier.CompteAttente + u".\nVous pouvez en créer par le menu « Bases »."_s);
    }
}

QString PageOptions::MontrerLectureRegles(const QString &erreur, bool lancementDemande)
{
    QString texte = erreur.isEmpty() ? u"Lecture des règles de ventilation du dossier…"_s
                                     : LectureSansAttente::TexteEchec(erreur);
    if (lancementDemande)
        texte += u"\nLe traitement démarrera dès qu'elles seront lues."_s;
    // The run held for its rules is said once for each new state of the wait.
    const bool dire = lancementDemande && AideVentilation->text() != texte;
    AideVentilation->setText(texte);
    // A failure is said in the colour of page 0's failures, not as the option's help.
    StylesControles::DefinirCouleurTexte(
        AideVentilation, erreur.isEmpty() ? Theme::CouleurTexteSecondaire() : Theme::CouleurAvertissement());
    return dire ? texte.simplified() : QString();
}

void PageOptions::MontrerLectureFichier()
{
    NbOperations->setText(u"Lecture du fichier…"_s);
    ListeComptes->clear();
    ListeComptes->hide();
    LibelleComptes->hide();
}

bool PageOptions::AfficherDecompte(
    const QString &erreur, qsizetype n, qsizetype k, qsizetype autres, const QList<CompteReleve> &comptes)
{
    ListeComptes->clear();
    const bool plusieurs = comptes.size() > 1;
    ListeComptes->setHidden(!plusieurs);
    LibelleComptes->setHidden(!plusieurs);
    if (plusieurs) {
        for (const CompteReleve &compte : comptes) {
            auto *element = new QListWidgetItem(compte.Libelle(), ListeComptes);
            element->setData(Qt::UserRole, compte.Cle);
            element->setData(Qt::UserRole + 1, qlonglong(compte.NbOperations));
        }
        // The first account is the current row, not chosen: the list's focus then says an account, as a screen
        // reader needs to, and the arrows start from it.
        ListeComptes->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        NbOperations->setText(u"Ce fichier contient les relevés de "_s + QString::number(comptes.size())
            + u" comptes : choisissez dans la liste le compte à lire."_s);
        StylesControles::DefinirCouleurTexte(NbOperations, Theme::CouleurAvertissement());
        return false;
    }
    if (!erreur.isEmpty()) {
        // The reader's message may already say that the file could not be read: it then stands alone rather
        // than repeat the sentence.
        const QString debut = u"Ce fichier n'a pas pu être lu"_s;
        const bool dejaDit
            = erreur.startsWith(u"Le fichier n'a pas pu être lu"_s) || erreur.startsWith(debut);
        NbOperations->setText(dejaDit ? erreur : debut + u" : "_s + erreur);
        StylesControles::DefinirCouleurTexte(NbOperations, Theme::CouleurErreur());
        return false;
    }
    if (n == 0) {
        NbOperations->setText(u"Aucune opération exploitable dans ce fichier."_s);
        StylesControles::DefinirCouleurTexte(NbOperations, Theme::CouleurAvertissement());
        return false;
    }
    QString texte = QString::number(n) + u" opération(s) détectée(s) dans le fichier."_s;
    if (k >= 1)
        texte += u"  ("_s + QString::number(k) + u" ligne(s) écartée(s))"_s;
    // Warnings about operations that were read all the same (a label's character replaced, a sign to check) are
    // not lines set aside.
    if (autres >= 1)
        texte += u"  ("_s + QString::number(autres) + u" avertissement(s))"_s;
    NbOperations->setText(texte);
    StylesControles::DefinirCouleurTexte(NbOperations, Theme::CouleurAccent());
    return true;
}

bool PageOptions::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == ListeComptes && evenement->type() == QEvent::FocusIn) {
        // The list's own focus is told to the accessibility bus after its focus event, past the current row's
        // that the view tells from within it: a screen reader would say the list but no account. The current
        // row's focus is told again once the list's is.
        QTimer::singleShot(0, ListeComptes, [this] {
            if (!QAccessible::isActive() || !ListeComptes->hasFocus() || ListeComptes->currentRow() < 0)
                return;
            QAccessibleEvent focus(ListeComptes, QAccessible::Focus);
            focus.setChild(ListeComptes->currentRow());
            QAccessible::updateAccessibility(&focus);
        });
    }
    return QWidget::eventFilter(objet, evenement);
}

void PageOptions::ChoisirCompte()
{
    const QList<QListWidgetItem *> choisis = ListeComptes->selectedItems();
    if (choisis.isEmpty())
        return;
    const qlonglong n = choisis.constFirst()->data(Qt::UserRole + 1).toLongLong();
    NbOperations->setText(QString::number(n) + u" opération(s) détectée(s) pour le compte choisi."_s);
    StylesControles::DefinirCouleurTexte(NbOperations, Theme::CouleurAccent());
    Q_EMIT CompteChange();
}

QString PageOptions::Compte() const
{
    if (ListeComptes->isHidden())
        return {};
    const QList<QListWidgetItem *> choisis = ListeComptes->selectedItems();
    return choisis.isEmpty() ? QString() : choisis.constFirst()->data(Qt::UserRole).toString();
}

QString PageOptions::TexteDecompte() const
{
    return NbOperations->text();
}
