/*
 * Builds the bank journal dialog's controls at fixed positions, then works on a copy of the
 * journal that Preparer installs before the window opens. On opening, the title is chosen, the
 * theme applied and the fields filled from that copy, with error lines cleared. The journal code
 * is upper-cased and cut to five characters each time its field loses focus and again at save.
 * Enregistrer checks the required fields, checks the code's uniqueness on a worker thread, asks
 * before changing a stored bank account, then saves on a thread. Only after a save has succeeded
 * does it replace the held journal, set mValide and accept.
 */
#include "ui/clients/WndJournalSaisie.h"

#include "records/NormalisationTexte.h"
#include "storage/Environnement.h"
#include "storage/JournalBanqueRepository.h"
#include "ui/clients/OutilsFenetres.h"
#include "ui/common/Dialogues.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/TexteAbrege.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsFenetres;

WndJournalSaisie::WndJournalSaisie(QWidget *parent)
    : DialogueOuvrant(parent)
{
    setObjectName(u"WndJournalSaisie"_s);
    // 20 pixels wider than first drawn (540): the code's error line needs 515 pixels in the fonts used here.
    // The field titles and error lines are 2 pixels taller than first drawn (26 and 22 rather than 24 and 20, the
    // titles 2 pixels higher, the check box 32 rather than 30 from 2 pixels higher): a line of Noto Sans, the
    // interface font of many desktops, is that much taller than one of DejaVu Sans.
    PreparerCadre(this, u"Journal de banque"_s, 560, 430);

    LibelleDossier = CreerLibelle(this, u"LibelleDossier"_s, u"Dossier"_s, 16, 16, 528, 25);
    NomDossier = CreerLibelle(this, u"NomDossier"_s, QString(), 16, 34, 528, 31);
    // The name field has no help line, so the third element of the tuple is dropped.
    std::tie(LibelleNom, ChampNom, std::ignore, ErreurNom)
        = CreerRubrique(this, u"Nom"_s, u"Nom du journal"_s, 66, 528, 528);
    std::tie(LibelleCode, ChampCode, AideCode, ErreurCode) = CreerRubrique(
        this, u"Code"_s, u"Code journal"_s, 152, 528, 140, u"5 caractères maximum, en majuscules"_s);
    std::tie(LibelleCompte, ChampCompte, AideCompte, ErreurCompte) = CreerRubrique(this, u"Compte"_s,
        u"Compte comptable de banque"_s, 238, 528, 140, u"Contrepartie de toutes les écritures"_s);
    CaseActif = CreerCase(
        this, u"CaseActif"_s, u"Journal actif — proposé pour les traitements"_s, 16, 324, 528, 32);
    BoutonEnregistrer = CreerBouton(this, u"BoutonEnregistrer"_s, u"Enregistrer"_s, 256, 380, 140, 34);
    BoutonAnnuler = CreerBouton(this, u"BoutonAnnuler"_s, u"Annuler"_s, 404, 380, 140, 34);
    // As the default button, Enregistrer is triggered by Enter from any field.
    BoutonEnregistrer->setDefault(true);

    setTabOrder(ChampNom, ChampCode);
    setTabOrder(ChampCode, ChampCompte);
    setTabOrder(ChampCompte, CaseActif);
    setTabOrder(CaseActif, BoutonEnregistrer);
    setTabOrder(BoutonEnregistrer, BoutonAnnuler);

    // The filter lets the code be normalised as soon as the user leaves its field, not only at
    // save.
    ChampCode->installEventFilter(this);
    connect(BoutonEnregistrer, &QPushButton::clicked, this, &WndJournalSaisie::BoutonEnregistrer_Pressed);
    connect(BoutonAnnuler, &QPushButton::clicked, this, &WndJournalSaisie::BoutonAnnuler_Pressed);
}

void WndJournalSaisie::Preparer(
    const std::optional<JournalBanque> &journal, const std::optional<Dossier> &dossier)
{
    mDossier = dossier;
    // With no journal this is a creation: the empty initial account means the account-change
    // question at save is never asked.
    if (!journal) {
        mJournal = JournalBanque();
        if (dossier)
            mJournal.DossierId = dossier->Id;
        mCreation = true;
        mCompteBanqueInitial.clear();
    } else {
        mJournal = *journal;
        mCreation = false;
        // Kept to compare with the account entered at save, and restored into the field when the
        // user declines the change.
        mCompteBanqueInitial = journal->CompteBanque;
    }
}

bool WndJournalSaisie::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == ChampCode && evenement->type() == QEvent::FocusOut)
        ChampCode_FocusLost();
    // The filter never consumes the event: the base result is returned, so the line edit still
    // handles its own focus loss.
    return QDialog::eventFilter(objet, evenement);
}

void WndJournalSaisie::ChampCode_FocusLost()
{
    NormaliserCode();
}

void WndJournalSaisie::BoutonEnregistrer_Pressed()
{
    Enregistrer();
}

void WndJournalSaisie::BoutonAnnuler_Pressed()
{
    // Cancelling always reports no save, whatever happened earlier in this opening.
    mValide = false;
    reject();
}

void WndJournalSaisie::Event_Opening()
{
    setWindowTitle(mCreation ? u"Nouveau journal de banque"_s : u"Modifier le journal de banque"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    // Reset at each opening so that a dialog shown again does not report an earlier save.
    mValide = false;
    AppliquerTheme();
    Remplir();
}

void WndJournalSaisie::AppliquerTheme()
{
    StylerLibelle(LibelleDossier, 12, false, Theme::CouleurTexteSecondaire());
    StylerLibelle(NomDossier, 14, true, Theme::CouleurAccent());
    AppliquerLibelle(LibelleNom);
    AppliquerLibelle(LibelleCode);
    AppliquerLibelle(LibelleCompte);
    AppliquerAide(AideCode);
    AppliquerAide(AideCompte);
    AppliquerErreur(ErreurNom);
    AppliquerErreur(ErreurCode);
    AppliquerErreur(ErreurCompte);
    ChampNom->setFont(Theme::FonteInterface(14));
    ChampCode->setFont(Theme::FonteChasseFixe(14));
    ChampCompte->setFont(Theme::FonteChasseFixe(14));
    CaseActif->setFont(Theme::FonteInterface(14));
    StylesControles::AppliquerBouton(BoutonEnregistrer);
    StylesControles::AppliquerBouton(BoutonAnnuler);
}

void WndJournalSaisie::AppliquerLibelle(QLabel *libelle)
{
    StylesControles::AppliquerLibelle14(libelle);
}

void WndJournalSaisie::AppliquerAide(QLabel *libelle)
{
    StylesControles::AppliquerAide12(libelle);
}

void WndJournalSaisie::AppliquerErreur(QLabel *libelle)
{
    StylesControles::AppliquerErreur12(libelle);
}

void WndJournalSaisie::Remplir()
{
    TexteAbrege::Afficher(NomDossier, mDossier ? mDossier->RaisonSociale : u"(dossier non identifié)"_s);
    ChampNom->setText(mJournal.NomJournal);
    ChampCode->setText(mJournal.CodeJournal);
    CaseActif->setChecked(mJournal.Actif);
    // Only a creation with a blank account gets 512000 proposed; a modification shows the stored
    // account as it is, even blank.
    if (mCreation && mJournal.CompteBanque.trimmed().isEmpty())
        ChampCompte->setText(u"512000"_s);
    else
        ChampCompte->setText(mJournal.CompteBanque);
    EffacerErreurs();
}

void WndJournalSaisie::AfficherErreur(QLabel *libelle, const QString &message)
{
    if (libelle)
        libelle->setText(message);
}

void WndJournalSaisie::EffacerErreurs()
{
    AfficherErreur(ErreurNom, QString());
    AfficherErreur(ErreurCode, QString());
    AfficherErreur(ErreurCompte, QString());
}

void WndJournalSaisie::NormaliserCode()
{
    // For example " ab cdéf " becomes "ABCDÉF", six characters, and the field then receives
    // "ABCDÉ".
    const QString code = ChampCode->text().trimmed().toUpper();
    // Five characters, not five UTF-16 units: a character outside the basic plane counts once.
    const QList<uint> caracteres = code.toUcs4();
    ChampCode->setText(caracteres.size() > 5
            ? QString::fromUcs4(reinterpret_cast<const char32_t *>(caracteres.constData()), 5)
            : code);
}

void WndJournalSaisie::Enregistrer()
{
    // Earlier reasons are wiped first, and the code normalised, so what is read and checked is
    // what the user now sees.
    EffacerErreurs();
    NormaliserCode();

    // The attempt works on a copy: a refused or abandoned save leaves the held journal as it was given.
    JournalBanque saisi = mJournal;
    saisi.NomJournal = ChampNom->text().trimmed();
    saisi.CodeJournal = ChampCode->text().trimmed();
    saisi.CompteBanque = ChampCompte->text().trimmed();
    saisi.Actif = CaseActif->isChecked();

    // All three fields are checked before returning, so every missing value shows its reason at
    // once.
    if (saisi.NomJournal.isEmpty())
        AfficherErreur(ErreurNom, u"Le nom du journal est obligatoire."_s);
    if (saisi.CodeJournal.isEmpty())
        AfficherErreur(
            ErreurCode, u"Le code journal est obligatoire : il identifie le journal dans Coala."_s);
    if (saisi.CompteBanque.isEmpty())
        AfficherErreur(ErreurCompte, u"Le compte comptable de banque est obligatoire."_s);
    if (saisi.NomJournal.isEmpty() || saisi.CodeJournal.isEmpty() || saisi.CompteBanque.isEmpty())
        return;

    // The check and the save run on a thread while the window waits for them, repainting: the save completes
    // before the window goes on, and a commit holding the database never freezes it. A close asked meanwhile is
    // done only once the journal is stored; a check that could not be made stores nothing.
    AttenteFenetre::Enregistrement enregistrement(this);
    JournalBanqueRepository depot(Environnement::Base);
    // A true answer means the code is taken for this client file: nothing is saved, and focus goes
    // back to the code field.
    if (AttenteFenetre::AttendreSurFil(
            this, [&] { return depot.CodeJournalExiste(saisi.DossierId, saisi.CodeJournal, saisi.Id); })) {
        AfficherErreur(
            ErreurCode, enregistrement.TexteEchec(u"Ce dossier possède déjà un journal portant ce code."_s));
        ChampCode->setFocus();
        return;
    }
    // When the uniqueness check itself failed, the save stops here with its reason under the code
    // field rather than going on unchecked.
    if (ArreterApresControle(this, enregistrement, ErreurCode, depot.DerniereErreur(),
            u"Journal de banque non enregistré"_s, u"de son code"_s))
        return;

    // Asked only for a stored journal that had an account; the comparison ignores case, so
    // changing "512abc" to "512ABC" asks nothing.
    if (!mCreation && !mCompteBanqueInitial.isEmpty()
        && saisi.CompteBanque.compare(mCompteBanqueInitial, Qt::CaseInsensitive) != 0) {
        Dialogues::MessageDialogue question;
        question.Message = u"Changer le compte de banque ?"_s;
        question.Explication = u"Le compte passe de "_s
            + NormalisationTexte::TexteAffichable(mCompteBanqueInitial) + u" à "_s
            + NormalisationTexte::TexteAffichable(saisi.CompteBanque)
            + u".\n\nCe compte est la contrepartie de toutes les écritures produites sur ce "_s
            + u"journal. Les traitements déjà enregistrés ne sont pas modifiés, mais "_s
            + u"tous les suivants utiliseront le nouveau compte."_s;
        question.Symbole = Dialogues::Icone::Attention;
        question.TexteAction = u"Changer"_s;
        question.TexteAnnuler = u"Annuler"_s;
        question.ParDefaut = Dialogues::Bouton::Annuler;
        if (Dialogues::Courant().Demander(this, question) != Dialogues::Bouton::Action) {
            // Declining puts the stored account back and stops without saving; the dialog stays
            // open for another try.
            ChampCompte->setText(mCompteBanqueInitial);
            return;
        }
    }

    // A failed save is logged and its reason shown under the name field; the held journal and
    // mValide are left unchanged.
    if (!AttenteFenetre::AttendreSurFil(this, [&] { return depot.Enregistrer(&saisi); })) {
        Environnement::JournaliserErreur(depot.DerniereErreur());
        AfficherRefus(ErreurNom, enregistrement.TexteEchec(depot.DerniereErreur()));
        return;
    }
    enregistrement.Reussi();

    // The held journal takes the saved copy only now, so JournalSaisi reflects what the repository
    // stored.
    mJournal = saisi;
    Environnement::JournaliserInfo(
        u"Journal de banque enregistré, identifiant "_s + QString::number(mJournal.Id) + u"."_s);
    // Set before accept so the caller sees Valide true once exec returns.
    mValide = true;
    accept();
}
