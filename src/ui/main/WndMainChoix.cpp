// The main window's side of the choice and options pages: the reads of the lists, rules and statement they show,
// the dialogs opened from them, and the forward button.
#include "import/FormatReleve.h"
#include "records/NormalisationTexte.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/ParametreRepository.h"
#include "storage/VentilationRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/ReponseFenetre.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/main/DecompteReleve.h"
#include "ui/main/DossierReleves.h"
#include "ui/main/ExecutionTraitement.h"
#include "ui/main/ListesChoix.h"
#include "ui/main/PageChoix.h"
#include "ui/main/PageOptions.h"
#include "ui/main/WndMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The settings read at the opening and, when the first-run wizard is to be shown, the highest identifier of the
// client files listed before it: the one it creates comes after them.
struct AvantAssistant
{
    std::optional<Parametre> Parametres;
    qint64 DernierDossier = 0;
};

} // namespace

bool WndMain::OuvrirAssistantSiNecessaire(Suite ensuite)
{
    mLectureParametre->DefinirTexteAttente(u"Lecture du paramétrage…"_s);
    return mLectureParametre->Lire<AvantAssistant>(
        [base = Environnement::Base] {
            AvantAssistant avant;
            avant.Parametres = ParametreRepository(base).Charger();
            if (avant.Parametres && !avant.Parametres->AssistantTermine) {
                for (const Dossier &dossier : DossierRepository(base).ListerActifs())
                    avant.DernierDossier = std::max(avant.DernierDossier, dossier.Id);
            }
            return avant;
        },
        [this, ensuite = std::move(ensuite)](const AvantAssistant &avant, bool tardive) {
            if (avant.Parametres && !avant.Parametres->AssistantTermine) {
                FabriqueFenetres::Courante().OuvrirPremierLancement(this);
                mListes->NoterAvantAssistant(avant.DernierDossier);
            }
            ensuite(tardive);
        });
}

void WndMain::MettreAJourEtat()
{
    if (mPageCourante != 0)
        return;
    PageChoix::Lectures lectures;
    for (const QString &echec : {mLectureParametre->Erreur(), mLectureOptions->Erreur(), mListes->Echec()}) {
        if (lectures.Echec.isEmpty())
            lectures.Echec = echec;
    }
    lectures.Parametrage = mLectureOptions->EnCours();
    lectures.Dossiers = mListes->DossiersEnLecture();
    BoutonSuivant->setEnabled(mPageChoix->MettreAJourEtat(lectures));
}

void WndMain::RetenirFichier(const QString &fichier)
{
    const FormatReleve::Formats format = mPageChoix->RetenirFichier(fichier);
    if (format != FormatReleve::Formats::Inconnu)
        SousTitre->setText(u"Format reconnu : "_s + FormatReleve::LibelleFormat(format) + u"."_s);
    MettreAJourEtat();
}

void WndMain::ChoisirFichier()
{
    const QString fichier = Dialogues::Courant().ChoisirFichierAOuvrir(
        this, u"Choisissez le relevé bancaire"_s, DossierReleves::DossierInitial());
    if (fichier.isEmpty())
        return;
    DossierReleves::Retenir(fichier);
    RetenirFichier(fichier);
    // On from the file to what is still missing, else to "Étape suivante", as after a page change.
    if (mPageCourante == 0)
        PlacerFocus();
}

namespace {

// A client file or journal just created is the menu's choice now: said as the menu shows it, with its label,
// through `porteur` where the focus is (a reader ignores a menu's change of name).
void DireChoixCree(QWidget *porteur, const QString &choix)
{
    if (porteur && !choix.isEmpty() && porteur->window()->isActiveWindow())
        Accessibilite::Annoncer(porteur, choix);
}

} // namespace

void WndMain::CreerDossier()
{
    mListes->CreerDossier([this](bool tardive) {
        if (tardive)
            ReplacerFocus();
        DireChoixCree(PorteurAnnonce(), mPageChoix->TexteChoixDossier());
    });
}

void WndMain::CreerJournal()
{
    mListes->CreerJournal([this](bool tardive) {
        if (tardive)
            ReplacerFocus();
        DireChoixCree(PorteurAnnonce(), mPageChoix->TexteChoixJournal());
    });
}

void WndMain::PreparerOptions()
{
    const std::optional<Dossier> dossier = mPageChoix->DossierChoisi();
    const std::optional<JournalBanque> journal = mPageChoix->JournalChoisi();
    if (!dossier || !journal || !mPageChoix->Fichier())
        return;
    const FormatReleve::Formats format = AfficherRecapitulatif(*dossier, *journal, false);
    mPageOptions->MontrerLectureFichier();
    CompterOperations(format);
}

bool WndMain::ActualiserOptions(Suite ensuite)
{
    // The statement is not read again: no window opened from here changes it, and a read under way goes on.
    const std::optional<Dossier> dossier = mPageChoix->DossierChoisi();
    const std::optional<JournalBanque> journal = mPageChoix->JournalChoisi();
    if (mPageCourante != 1 || !dossier || !journal || !mPageChoix->Fichier()) {
        if (ensuite)
            ensuite(false);
        return true;
    }
    auto fait = std::make_shared<bool>(false);
    AfficherRecapitulatif(*dossier, *journal, true, [fait, ensuite = std::move(ensuite)](bool tardive) {
        *fait = !tardive;
        if (ensuite)
            ensuite(tardive);
    });
    return *fait;
}

FormatReleve::Formats WndMain::AfficherRecapitulatif(
    const Dossier &dossier, const JournalBanque &journal, bool garderChoix, Suite ensuite)
{
    const FormatReleve::Formats format = FormatReleve::DetecterFormat(*mPageChoix->Fichier());
    // The rules are counted on a worker while the database is held by a commit: until the count comes the page
    // says that it reads them, and the run waits for it (PageSuivante).
    const bool lu = mLectureRegles->Lire<qint64>(
        [base = Environnement::Base, id = dossier.Id] { return VentilationRepository(base).Compter(id); },
        [this, dossier, journal, garderChoix, format, ensuite = std::move(ensuite)](
            qint64 nbRegles, bool tardive) {
            if (tardive) {
                // Another page, or other choices, since the count was asked: it no longer says anything.
                const std::optional<Dossier> choisi = mPageChoix->DossierChoisi();
                const std::optional<JournalBanque> journalChoisi = mPageChoix->JournalChoisi();
                if (mPageCourante != 1 || !choisi || choisi->Id != dossier.Id || !journalChoisi
                    || journalChoisi->Id != journal.Id)
                    return;
            }
            const RetenueFocus retenue(*this);
            mPageOptions->AfficherRecapitulatif(
                dossier, journal, garderChoix, format, std::max<qint64>(nbRegles, 0));
            if (tardive)
                ReplacerFocus();
            if (ensuite)
                ensuite(tardive);
            if (std::exchange(mLancementDemande, false) && mPageCourante == 1)
                PageSuivante();
        });
    if (!lu) {
        mPageOptions->AfficherRecapitulatifEnLecture(dossier, journal, format);
        MontrerLectureRegles();
    }
    return format;
}

void WndMain::MontrerLectureRegles()
{
    if (mPageCourante != 1 || !mLectureRegles->EnCours())
        return;
    // The run held for its rules is said where the focus is, as the read's own notice: the read's wait does not
    // replace it with its plain "Lecture en cours…" half a second on, and it goes once the read answers.
    const QString dire = mPageOptions->MontrerLectureRegles(mLectureRegles->Erreur(), mLancementDemande);
    if (!dire.isEmpty())
        mLectureRegles->DireAttente(dire);
}

void WndMain::CompterOperations(FormatReleve::Formats format)
{
    // Until the count comes nothing that would start another read, or a run on the file, can be pressed.
    const bool quitterActif = BoutonQuitter->isEnabled();
    const bool menuOuvrirActif = mMenuOuvrir && mMenuOuvrir->isEnabled();
    const auto lancee = mDecompte->Lancer(mPageChoix->Fichier().value_or(QString()), format,
        [this, quitterActif, menuOuvrirActif](
            std::exception_ptr erreur, const DecompteReleve::Resultat &decompte) {
            BoutonQuitter->setEnabled(quitterActif);
            if (mMenuOuvrir)
                mMenuOuvrir->setEnabled(menuOuvrirActif);
            MettreAJourCurseur();
            if (erreur) {
                // As if the read had run here: the page is left as it was, and the error reaches the
                // application's handler.
                BoutonSuivant->setEnabled(true);
                std::rethrow_exception(erreur);
            }
            // Nothing leads off the page during the read; should it have been left all the same, the count
            // is not shown on another page.
            if (mPageCourante == 1)
                AfficherDecompte(decompte.Erreur, decompte.Nombre, decompte.Ecartees);
        });
    if (!lancee)
        return;
    // The read starts as the page is shown; AllerA holds the focus meanwhile, so disabling a focused button here
    // does not move it, and then puts it in the page.
    BoutonSuivant->setEnabled(false);
    BoutonQuitter->setEnabled(false);
    if (mMenuOuvrir)
        mMenuOuvrir->setEnabled(false);
    MettreAJourCurseur();
}

void WndMain::AfficherDecompte(const QString &erreur, qsizetype n, qsizetype k)
{
    BoutonSuivant->setEnabled(mPageOptions->AfficherDecompte(erreur, n, k));
    // "Lancer le traitement" now does nothing: the reason is said where the user is.
    if (!erreur.isEmpty())
        Accessibilite::Annoncer(PorteurAnnonce(), mPageOptions->TexteDecompte());
}

bool WndMain::LectureEnCours() const
{
    return mDecompte->EnCours();
}

void WndMain::MettreAJourCurseur()
{
    if (mDecompte->EnCours() || mExecution->ExportEnCours() || mExecution->ApercuEnCours())
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}
