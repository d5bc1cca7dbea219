#include "ui/common/DialoguesQt.h"

#include "ui/common/apparence/TexteEnLignes.h"

#include <QAbstractListModel>
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

QString TitreOuNomApplication(const QString &titre)
{
    return titre.isEmpty() ? u"Quillmare"_s : titre;
}

// Qt's own file dialogs, whatever the desktop: they speak the application's language (French) through Qt's
// translations, where a desktop's dialog would follow the session's language.
constexpr QFileDialog::Options OptionsFichiers = QFileDialog::DontUseNativeDialog;

QMessageBox::Icon IconeQt(Dialogues::Icone icone)
{
    switch (icone) {
    case Dialogues::Icone::Note:
        return QMessageBox::Information;
    case Dialogues::Icone::Attention:
        return QMessageBox::Warning;
    case Dialogues::Icone::Stop:
        return QMessageBox::Critical;
    case Dialogues::Icone::Aucune:
        break;
    }
    return QMessageBox::NoIcon;
}

// Height available for a dialog on the screen of its parent (else the primary screen).
int HauteurEcran(QWidget *parent)
{
    const QScreen *ecran = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return ecran ? ecran->availableGeometry().height() : 768;
}

// True when the explanation, set line by line in the application's font, would make the message box taller than
// about two thirds of the screen.
bool ExplicationTropHaute(QWidget *parent, const Dialogues::MessageDialogue &dialogue)
{
    const qsizetype lignes = dialogue.ExplicationEnLignes ? dialogue.ExplicationEnLignes->NombreLignes()
                                                          : dialogue.Explication.count(u'\n') + 1;
    const int hauteurLigne = QFontMetrics(QGuiApplication::font()).lineSpacing();
    return lignes * hauteurLigne > HauteurEcran(parent) * 2 / 3;
}

// The lines of a long text, one row each, read from the text cut beforehand: each row's line is made only when
// the view draws it, so that a report of millions of characters shows at once.
class ModeleLignes : public QAbstractListModel
{
public:
    ModeleLignes(std::shared_ptr<const TexteEnLignes> lignes, QObject *parent)
        : QAbstractListModel(parent)
        , mLignes(std::move(lignes))
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : mLignes->NombreLignes();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::SizeHintRole)
            return mLignes->TailleLigne();
        if (role != Qt::DisplayRole)
            return {};
        return mLignes->Ligne(index.row());
    }

    const TexteEnLignes &Lignes() const { return *mLignes; }

private:
    std::shared_ptr<const TexteEnLignes> mLignes;
};

// The read-only area of a long explanation: its lines as rows of a list (the blanks kept, never wrapped), which
// the user selects with the mouse or the keyboard and copies with Ctrl+C or the context menu.
QListView *ZoneLignes(QWidget *parent, std::shared_ptr<const TexteEnLignes> lignes)
{
    auto *zone = new QListView(parent);
    zone->setFont(QGuiApplication::font());
    auto *modele = new ModeleLignes(std::move(lignes), zone);
    zone->setModel(modele);
    zone->setUniformItemSizes(true);
    // Laid out by batches over several turns of the event loop: a report of a million lines shows at once and
    // its scroll bar grows as the rest is laid out.
    zone->setLayoutMode(QListView::Batched);
    zone->setBatchSize(20000);
    zone->setSelectionMode(QAbstractItemView::ExtendedSelection);
    zone->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zone->setTextElideMode(Qt::ElideNone);
    zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *copier = new QAction(u"Copier"_s, zone);
    copier->setShortcut(QKeySequence::Copy);
    copier->setShortcutContext(Qt::WidgetShortcut);
    // The selection's ranges, never its rows one by one: "select all" then copy over a million lines costs a few
    // copies of text, and the whole text is handed over as it is.
    QObject::connect(copier, &QAction::triggered, zone, [zone, modele] {
        QList<std::pair<int, int>> plages;
        for (const QItemSelectionRange &plage : zone->selectionModel()->selection())
            plages.append({plage.top(), plage.bottom()});
        if (!plages.isEmpty())
            QGuiApplication::clipboard()->setText(modele->Lignes().Extrait(plages));
    });
    auto *toutSelectionner = new QAction(u"Tout sélectionner"_s, zone);
    toutSelectionner->setShortcut(QKeySequence::SelectAll);
    toutSelectionner->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(toutSelectionner, &QAction::triggered, zone, [zone] { zone->selectAll(); });
    zone->addAction(copier);
    zone->addAction(toutSelectionner);
    zone->setContextMenuPolicy(Qt::ActionsContextMenu);
    return zone;
}

// The message dialog for an explanation too tall for the screen (a long report): the same message, icon and
// buttons, with the explanation unchanged in a read-only area that scrolls.
Dialogues::Bouton DemanderAvecDefilement(QWidget *parent, const Dialogues::MessageDialogue &dialogue)
{
    QDialog boite(parent);
    boite.setWindowTitle(TitreOuNomApplication(dialogue.Titre));
    auto *mise = new QVBoxLayout(&boite);
    auto *entete = new QHBoxLayout;
    if (const QMessageBox::Icon icone = IconeQt(dialogue.Symbole); icone != QMessageBox::NoIcon) {
        auto *image = new QLabel(&boite);
        const QStyle::StandardPixmap symbole = icone == QMessageBox::Information
            ? QStyle::SP_MessageBoxInformation
            : (icone == QMessageBox::Warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical);
        image->setPixmap(boite.style()->standardIcon(symbole).pixmap(32, 32));
        entete->addWidget(image, 0, Qt::AlignTop);
    }
    auto *message = new QLabel(&boite);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    QFont gras = message->font();
    gras.setBold(true);
    message->setFont(gras);
    message->setText(dialogue.Message);
    entete->addWidget(message, 1);
    mise->addLayout(entete);

    QListView *zone = ZoneLignes(&boite,
        dialogue.ExplicationEnLignes
            ? dialogue.ExplicationEnLignes
            : TexteEnLignes::Preparer(dialogue.Explication, QGuiApplication::font()));
    zone->setObjectName(u"ExplicationDefilante"_s);
    zone->setAccessibleName(u"Explication"_s);
    mise->addWidget(zone, 1);

    auto *boutons = new QDialogButtonBox(&boite);
    QPushButton *action = boutons->addButton(
        dialogue.TexteAction.isEmpty() ? u"OK"_s : dialogue.TexteAction, QDialogButtonBox::AcceptRole);
    QPushButton *alternative = dialogue.TexteAlternative.isEmpty()
        ? nullptr
        : boutons->addButton(dialogue.TexteAlternative, QDialogButtonBox::DestructiveRole);
    QPushButton *annuler = dialogue.TexteAnnuler.isEmpty()
        ? nullptr
        : boutons->addButton(dialogue.TexteAnnuler, QDialogButtonBox::RejectRole);
    mise->addWidget(boutons);

    QPushButton *parDefaut = action;
    if (dialogue.ParDefaut == Dialogues::Bouton::Annuler && annuler)
        parDefaut = annuler;
    else if (dialogue.ParDefaut == Dialogues::Bouton::Alternative && alternative)
        parDefaut = alternative;
    parDefaut->setDefault(true);
    parDefaut->setFocus();

    QAbstractButton *clique = nullptr;
    QObject::connect(boutons, &QDialogButtonBox::clicked, &boite, [&](QAbstractButton *bouton) {
        clique = bouton;
        boite.done(0);
    });
    boite.resize(720, HauteurEcran(parent) * 2 / 3);
    boite.exec();
    if (clique == action)
        return Dialogues::Bouton::Action;
    if (alternative && clique == alternative)
        return Dialogues::Bouton::Alternative;
    return Dialogues::Bouton::Annuler;
}

} // namespace

std::shared_ptr<Dialogues> Dialogues::DialoguesDeQt()
{
    return std::make_shared<DialoguesQt>();
}

void DialoguesQt::Message(QWidget *parent, const QString &texte, const QString &titre)
{
    QMessageBox boite(parent);
    boite.setWindowTitle(TitreOuNomApplication(titre));
    boite.setTextFormat(Qt::PlainText);
    boite.setText(texte);
    boite.setStandardButtons(QMessageBox::Ok);
    boite.exec();
}

Dialogues::Bouton DialoguesQt::Demander(QWidget *parent, const MessageDialogue &dialogue)
{
    if (ExplicationTropHaute(parent, dialogue))
        return DemanderAvecDefilement(parent, dialogue);

    QMessageBox boite(parent);
    boite.setWindowTitle(TitreOuNomApplication(dialogue.Titre));
    boite.setIcon(IconeQt(dialogue.Symbole));
    // Both texts are plain text, so blanks and line breaks show exactly as given (a report indents its lines);
    // the message stands out by its font only.
    boite.setTextFormat(Qt::PlainText);
    boite.setText(dialogue.Message);
    if (auto *message = boite.findChild<QLabel *>(u"qt_msgbox_label"_s)) {
        QFont gras = message->font();
        gras.setBold(true);
        message->setFont(gras);
    }
    if (!dialogue.Explication.isEmpty()) {
        boite.setInformativeText(dialogue.Explication);
        if (auto *explication = boite.findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
            explication->setTextFormat(Qt::PlainText);
    }

    QPushButton *action = boite.addButton(
        dialogue.TexteAction.isEmpty() ? u"OK"_s : dialogue.TexteAction, QMessageBox::AcceptRole);
    QPushButton *alternative = nullptr;
    if (!dialogue.TexteAlternative.isEmpty())
        alternative = boite.addButton(dialogue.TexteAlternative, QMessageBox::DestructiveRole);
    QPushButton *annuler = nullptr;
    if (!dialogue.TexteAnnuler.isEmpty()) {
        annuler = boite.addButton(dialogue.TexteAnnuler, QMessageBox::RejectRole);
        boite.setEscapeButton(annuler);
    }
    switch (dialogue.ParDefaut) {
    case Bouton::Action:
        boite.setDefaultButton(action);
        break;
    case Bouton::Annuler:
        boite.setDefaultButton(annuler ? annuler : action);
        break;
    case Bouton::Alternative:
        boite.setDefaultButton(alternative ? alternative : action);
        break;
    }

    boite.exec();
    const auto *clique = boite.clickedButton();
    if (clique == action)
        return Bouton::Action;
    if (alternative && clique == alternative)
        return Bouton::Alternative;
    return Bouton::Annuler;
}

namespace {

// Runs a file or folder dialog of `parent`'s window, then gives that window the activation back. As the dialog
// closes on a name typed and Return, the display may give the input focus to no window (without a window manager,
// or before it acts): the window would stay inactive, its focus unsaid by a screen reader, which then says nothing
// of Tab, of a page changed or of a run's end. Already active (a double-click, a window manager), it stays as it is.
template <typename Dialogue> QString RevenirApres(QWidget *parent, Dialogue &&dialogue)
{
    const QPointer<QWidget> fenetre = parent ? parent->window() : nullptr;
    const QString choix = dialogue();
    if (fenetre && fenetre->isVisible() && !fenetre->isActiveWindow())
        fenetre->activateWindow();
    return choix;
}

} // namespace

QString DialoguesQt::ChoisirFichierAOuvrir(
    QWidget *parent, const QString &titre, const QString &dossierInitial, const QString &filtre)
{
    return RevenirApres(parent, [&] {
        return QFileDialog::getOpenFileName(parent, titre, dossierInitial, filtre, nullptr, OptionsFichiers);
    });
}

QString DialoguesQt::OuvrirEnregistrement(QWidget *parent, const QString &titre, const QString &nomPropose,
    const QString &dossierInitial, const QString &filtre)
{
    const QString propose = dossierInitial.isEmpty() ? nomPropose : QDir(dossierInitial).filePath(nomPropose);
    return RevenirApres(parent, [&] {
        return QFileDialog::getSaveFileName(parent, titre, propose, filtre, nullptr, OptionsFichiers);
    });
}

QString DialoguesQt::OuvrirChoixDossier(QWidget *parent, const QString &titre, const QString &dossierInitial)
{
    return RevenirApres(parent, [&] {
        return QFileDialog::getExistingDirectory(
            parent, titre, dossierInitial, OptionsFichiers | QFileDialog::ShowDirsOnly);
    });
}
