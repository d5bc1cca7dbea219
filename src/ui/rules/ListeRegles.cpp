#include "ui/rules/ListeRegles.h"

#include "production/AnalyseRegles.h"
#include "records/NormalisationTexte.h"
#include "ui/common/ListeClavier.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/rules/ControlesRegles.h"
#include "ui/rules/ModeleListeTexte.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringBuilder>
#include <QTimer>
#include <QTreeView>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesRegles;

namespace {

// What assistive technology is told while a list takes the focus. The toolkit tells the list's own focus once its
// focus event is over, and a cell's as the row is chosen on arrival (during that event, or just before it): with
// the current rule told next, a reader far behind dropped them as superseded, one after the other. From then until
// the toolkit's focus event of the list, the list's focus events are held back, so that the current rule told
// afterwards is the only one. The events go on to the handler that was in place, or to the platform's bridge.
class PriseDeFocus
{
public:
    static void Retenir(QObject *liste)
    {
        if (gListe || !QAccessible::isActive())
            return;
        gListe = liste;
        gPrecedent = QAccessible::installUpdateHandler(&Filtrer);
        // Should the toolkit tell nothing (the focus taken elsewhere meanwhile), nothing is held past the event.
        QTimer::singleShot(0, liste, [] { Relacher(); });
    }

private:
    static void Relacher()
    {
        if (!gListe)
            return;
        gListe = nullptr;
        QAccessible::installUpdateHandler(std::exchange(gPrecedent, nullptr));
    }

    static void Filtrer(QAccessibleEvent *evenement)
    {
        if (evenement->type() == QAccessible::Focus && gListe && evenement->object() == gListe) {
            // The toolkit's own event of the list ends the taking of the focus.
            if (evenement->child() < 0)
                Relacher();
            return;
        }
        // The toolkit hands an event to the platform's bridge only while no handler is installed; a handler handed
        // to may step aside in the same way, and put itself back.
        if (gPrecedent) {
            gPrecedent(evenement);
        } else {
            QAccessible::installUpdateHandler(nullptr);
            QAccessible::updateAccessibility(evenement);
        }
        if (gListe)
            QAccessible::installUpdateHandler(&Filtrer);
    }

    static inline QPointer<QObject> gListe;
    static inline QAccessible::UpdateHandler gPrecedent = nullptr;
};

} // namespace

ListeRegles::ListeRegles(QWidget *parent)
    : QObject(parent)
{
    mRecherche = NouveauChamp(parent, u"ChampRecherche"_s, {290, 30}, u"Filtrer les règles"_s);
    // No label beside the filter: its hint says what it is, and its name too.
    mRecherche->setAccessibleName(u"Filtre"_s);

    mListe = NouveauControle<QTreeView>(parent, u"Liste"_s, {848, 362});
    mListe->setAccessibleName(u"Règles du dossier"_s);
    mListe->setRootIsDecorated(false);
    mListe->setItemsExpandable(false);
    mListe->setUniformRowHeights(true);
    mListe->setSortingEnabled(false);
    mListe->setSelectionMode(QAbstractItemView::SingleSelection);
    mListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    mListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mListe->setDragEnabled(false);
    mListe->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mListe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mListe->setTextElideMode(Qt::ElideRight);

    mMessageVide = NouveauLibelle(parent, u"MessageVide"_s, {560, 108}, QString());
    mMessageVide->setWordWrap(true);
    mMessageVide->setAlignment(Qt::AlignCenter);
    mMessageVide->hide();

    // The rows are read from mTous through mAffiches when they are drawn; nothing is copied into the list.
    mModele = new ModeleListeTexte(
        {u"Ordre"_s, u"Mot-clé"_s, u"Compte"_s}, 28,
        [this](int ligne, int colonne) -> QString {
            const qsizetype position = mAffiches.value(ligne, -1);
            if (position < 0 || position >= mTous.size())
                return QString();
            return TexteRegle(mTous[position], position + 1, colonne);
        },
        this);
    mListe->setModel(mModele);
    ListeClavier::ChoisirALArrivee(mListe);
    mListe->installEventFilter(this);

    connect(mRecherche, &QLineEdit::textChanged, this, &ListeRegles::ChampRecherche_TextChanged);
    connect(mListe->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &ListeRegles::Liste_SelectionChanged);
    connect(mListe, &QAbstractItemView::doubleClicked, this, &ListeRegles::Liste_DoublePressed);
}

void ListeRegles::ChampRecherche_TextChanged()
{
    Rafraichir();
}

void ListeRegles::Liste_SelectionChanged()
{
    Q_EMIT EtatChange(Etat());
    Q_EMIT SelectionChangee();
}

void ListeRegles::Liste_DoublePressed()
{
    if (RegleSelectionnee())
        Q_EMIT DoublePressee();
}

QGridLayout *ListeRegles::Disposer()
{
    FixerTaille({mRecherche, mMessageVide});
    auto *zone = new QGridLayout;
    zone->setContentsMargins(0, 0, 0, 0);
    zone->setSpacing(0);
    zone->addWidget(mListe, 0, 0);
    zone->addWidget(mMessageVide, 0, 0, Qt::AlignCenter);
    return zone;
}

void ListeRegles::AppliquerTheme()
{
    mRecherche->setFont(Theme::FonteInterface(14));
    mListe->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerLibelle14(mMessageVide);
}

void ListeRegles::PreparerListe()
{
    ModeleListeTexte::AppliquerLargeurs(mListe, {12, 58, 30});
}

void ListeRegles::Remplacer(QList<RegleVentilation> regles, QList<QString> comptesNormalises)
{
    mTous = std::move(regles);
    mComptesNormalises = std::move(comptesNormalises);
    Rafraichir();
}

void ListeRegles::Vider()
{
    Remplacer({}, {});
}

void ListeRegles::Oublier()
{
    mTous.clear();
    mComptesNormalises.clear();
    Q_EMIT EtatChange(Etat());
}

void ListeRegles::Rafraichir()
{
    const QString filtre = NormalisationTexte::NormaliserTexte(mRecherche->text());
    mAffiches = AnalyseRegles::Filtrer(mTous, mComptesNormalises, filtre);
    // The reset leaves no row selected.
    mModele->Reinitialiser(static_cast<int>(mAffiches.size()));
    mListe->selectionModel()->clearSelection();
    Q_EMIT EtatChange(Etat());
    Q_EMIT Rafraichie();
}

qint64 ListeRegles::RangDe(const RegleVentilation &regle) const
{
    for (qsizetype i = 0; i < mTous.size(); ++i) {
        if (mTous[i].Id == regle.Id)
            return i + 1;
    }
    return 0;
}

int ListeRegles::LigneSelectionnee() const
{
    const QModelIndexList lignes = mListe->selectionModel()->selectedRows();
    return lignes.isEmpty() ? -1 : lignes.first().row();
}

std::optional<RegleVentilation> ListeRegles::RegleSelectionnee() const
{
    const qint64 rang = RangSelectionne();
    if (rang <= 0 || rang > mTous.size())
        return std::nullopt;
    return mTous[rang - 1];
}

qint64 ListeRegles::RangSelectionne() const
{
    // The selected row's rank is its position in mTous, known without a search.
    const int ligne = LigneSelectionnee();
    return ligne >= 0 && ligne < mAffiches.size() ? mAffiches[ligne] + 1 : 0;
}

bool ListeRegles::Filtree() const
{
    return !mRecherche->text().trimmed().isEmpty();
}

EtatListeRegles ListeRegles::Etat() const
{
    return {mTous, mAffiches, RangSelectionne(), Filtree()};
}

std::optional<RegleVentilation> ListeRegles::DeplacerSelection(qint64 pas)
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    if (!regle || Filtree())
        return std::nullopt;
    // Without a filter the selected row is the rule's position in mTous.
    const qsizetype depart = mAffiches[LigneSelectionnee()];
    if (depart < 0 || depart >= mTous.size() || mTous[depart].Id != regle->Id)
        return std::nullopt;
    const qsizetype arrivee = depart + pas;
    if (arrivee < 0 || arrivee >= mTous.size())
        return std::nullopt;
    mTous.swapItemsAt(depart, arrivee);
    mComptesNormalises.swapItemsAt(depart, arrivee);
    Rafraichir();
    ListeClavier::ChoisirLigne(mListe, static_cast<int>(arrivee));
    return regle;
}

void ListeRegles::MontrerEtatVide(const QString &texte)
{
    if (!mAffiches.isEmpty()) {
        mMessageVide->hide();
        return;
    }
    mMessageVide->setText(texte);
    mMessageVide->show();
}

void ListeRegles::AllerAuxLignes()
{
    // The row chosen is told by the toolkit as the list's focus, even before the list has it: held back too.
    if (!mListe->hasFocus())
        PriseDeFocus::Retenir(mListe);
    ListeClavier::AllerAuxLignes(mListe);
    if (mListe->hasFocus())
        DireCourantEnsuite();
}

void ListeRegles::PrendreFocus()
{
    mListe->setFocus(Qt::OtherFocusReason);
}

void ListeRegles::DireRegle(const QString &quoi, const RegleVentilation &regle)
{
    const qint64 rang = RangDe(regle);
    QString texte = quoi;
    if (rang > 0)
        texte += u", rang "_s % QString::number(rang);
    texte += u" : "_s % regle.Declencheur % u" → "_s % regle.CompteAffectation % u"."_s;
    Accessibilite::Annoncer(mListe->window()->focusWidget(), texte);
}

bool ListeRegles::eventFilter(QObject *objet, QEvent *evenement)
{
    // The toolkit tells the list's own focus after the list's focus event, and nothing of its current row when
    // that row was current before: a reader heard "Règles du dossier" and no rule. As the user reaches the list,
    // the current rule is told instead, alone. A focus that the window gives after an action is followed by what
    // the window says of it, which the rule would cut short.
    if (objet == mListe && evenement->type() == QEvent::FocusIn) {
        const Qt::FocusReason raison = static_cast<QFocusEvent *>(evenement)->reason();
        const bool arrivee = raison == Qt::TabFocusReason || raison == Qt::BacktabFocusReason
            || raison == Qt::ShortcutFocusReason;
        if (arrivee) {
            PriseDeFocus::Retenir(mListe);
            DireCourantEnsuite();
        }
    }
    return QObject::eventFilter(objet, evenement);
}

void ListeRegles::DireCourantEnsuite()
{
    QTimer::singleShot(0, this, [this] { DireCourant(); });
}

void ListeRegles::DireCourant()
{
    if (!mListe->hasFocus() || !QAccessible::isActive())
        return;
    // The cell's place among the list's children, as the toolkit's interface counts them (the header first); the
    // list itself when no row is current.
    QAccessibleEvent focus(mListe, QAccessible::Focus);
    const QModelIndex courant = mListe->currentIndex();
    QAccessibleInterface *liste = QAccessible::queryAccessibleInterface(mListe);
    if (courant.isValid() && liste && liste->tableInterface()) {
        if (QAccessibleInterface *cellule = liste->tableInterface()->cellAt(courant.row(), courant.column()))
            focus.setChild(liste->indexOfChild(cellule));
    }
    QAccessible::updateAccessibility(&focus);
}
