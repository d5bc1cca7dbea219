#include "ui/common/fenetres/WndApercuImpression.h"

#include "outputs/RapportPdf.h"
#include "platform/OuvreurSysteme.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "ui/common/Dialogues.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/ImpressionFond.h"
#include "ui/common/attente/PassationTravail.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/common/fenetres/BlocsFenetre.h"
#include "ui/common/fenetres/DossierTemporairePrive.h"
#include "ui/common/fenetres/VuePagesPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Buttons keep their designed width unless their caption needs more (with some air) in the fonts of this system.
int LargeurBouton(const QPushButton *bouton, int largeurDessin)
{
    return std::max(largeurDessin, bouton->sizeHint().width() + 16);
}

// Every preview writes its copy under the same name. One copy is written at a time, in the order the previews
// opened: the copy of a preview closed meanwhile is written and removed, or not written, before the next
// preview's, which it never replaces.
std::mutex &EcritureCopies()
{
    static std::mutex verrou;
    return verrou;
}

// The reason shown for an error the save raised (out of memory, typically).
QString RaisonDe(const std::exception_ptr &erreur)
{
    try {
        std::rethrow_exception(erreur);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

// A save and its outcome, shared by the window and its worker. The worker writes the log line of a saved file
// itself, so that it is written even when nobody is left to hear of the save. Once the window has closed, the
// outcome is said over the window beneath, by whichever of the worker and the close comes second.
struct WndApercuImpression::EtatEnregistrement : PassationTravail
{
    QString Fichier;
    std::shared_ptr<Logger> Journal; // the log when the save started

    // Stored by the worker as it ends.
    bool Enregistre = false;
    QString Erreur;

protected:
    void Dire(QWidget *dessous) override
    {
        ImpressionFond::SignalerEnregistrement(dessous, Enregistre, Fichier, Erreur);
    }
};

WndApercuImpression::WndApercuImpression(QWidget *parent)
    : DialogueOuvrant(parent)
    , mTache(std::make_unique<TacheFond>(this))
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    setWindowTitle(u"Aperçu avant impression"_s);
    resize(1010, 690);
    setMinimumSize(560, 420);
    setMaximumSize(32000, 32000);

    mVuePdf = new VuePagesPdf(this);
    mVuePdf->setObjectName(u"VuePdf"_s);
    mVuePdf->setAccessibleName(u"Pages du document"_s);

    mMessageVue = new QLabel(this);
    mMessageVue->setObjectName(u"MessageVue"_s);
    mMessageVue->setTextFormat(Qt::PlainText);
    mMessageVue->setWordWrap(true);
    mMessageVue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mMessageVue->setTextInteractionFlags(Qt::NoTextInteraction);
    mMessageVue->hide();

    mBoutonEnregistrer = BlocsFenetre::NouveauBouton(u"BoutonEnregistrer"_s, u"Enregistrer en PDF"_s, this);
    mBoutonOuvrir = BlocsFenetre::NouveauBouton(u"BoutonOuvrir"_s, u"Ouvrir dans la visionneuse"_s, this);
    mBoutonFermer = BlocsFenetre::NouveauBouton(u"BoutonFermer"_s, u"Fermer"_s, this);
    mBoutonFermer->setDefault(true);

    connect(mBoutonEnregistrer, &QPushButton::clicked, this, &WndApercuImpression::BoutonEnregistrer_Pressed);
    connect(mBoutonOuvrir, &QPushButton::clicked, this, &WndApercuImpression::BoutonOuvrir_Pressed);
    connect(mBoutonFermer, &QPushButton::clicked, this, &WndApercuImpression::BoutonFermer_Pressed);
    connect(mVuePdf, &VuePagesPdf::Charge, this, [this](bool reussi) {
        if (!reussi)
            AfficherIllisible();
        MettreAJourEtat();
    });
}

WndApercuImpression::~WndApercuImpression()
{
    // A save is never waited for, nor its outcome lost, even by a window that goes without having been closed.
    LaisserTravail(parentWidget());
    mTache->Abandonner();
    // A window destroyed without having been closed still leaves no temporary file behind. Once closed, the file
    // is gone already, and the same name may by now hold the copy of a newer preview.
    if (!mFermee)
        SupprimerTemporaire();
    // The report of a large batch is freed off the window's thread when this window held its last share.
    TacheFond::Liberer(std::move(mEtat));
}

void WndApercuImpression::Preparer(
    std::shared_ptr<RapportPdf> etat, const QString &titre, const QString &nomPropose)
{
    mEtat = std::move(etat);
    mTitre = titre;
    mNomPropose = nomPropose;
}

void WndApercuImpression::resizeEvent(QResizeEvent *evenement)
{
    QDialog::resizeEvent(evenement);
    Placer();
}

void WndApercuImpression::Placer()
{
    const int l = width();
    const int h = height();
    mVuePdf->setGeometry(16, 16, l - 32, h - 82);
    // The message keeps its designed height unless a long reason needs more lines.
    mMessageVue->setGeometry(36, 36, l - 72, std::max(84, mMessageVue->heightForWidth(l - 72)));
    const int largeurEnregistrer = LargeurBouton(mBoutonEnregistrer, 230);
    const int largeurOuvrir = LargeurBouton(mBoutonOuvrir, 230);
    const int largeurFermer = LargeurBouton(mBoutonFermer, 140);
    mBoutonEnregistrer->setGeometry(16, h - 50, largeurEnregistrer, 34);
    mBoutonOuvrir->setGeometry(16 + largeurEnregistrer + 8, h - 50, largeurOuvrir, 34);
    mBoutonFermer->setGeometry(l - 16 - largeurFermer, h - 50, largeurFermer, 34);
}

void WndApercuImpression::Event_Opening()
{
    BlocsFenetre::CentrerSurEcran(this);
    if (mTitre.isEmpty())
        mTitre = u"Aperçu avant impression"_s;
    setWindowTitle(mTitre);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    AppliquerTheme();
    Afficher();
}

void WndApercuImpression::AppliquerTheme()
{
    StylesControles::AppliquerLibelle14(mMessageVue);
    StylesControles::AppliquerBouton(mBoutonEnregistrer);
    StylesControles::AppliquerBouton(mBoutonOuvrir);
    StylesControles::AppliquerBouton(mBoutonFermer);
    // The fonts change the buttons' natural widths; the window never gets so narrow that "Fermer" would cover the
    // two buttons on the left.
    const int largeurBoutons = 16 + LargeurBouton(mBoutonEnregistrer, 230) + 8
        + LargeurBouton(mBoutonOuvrir, 230) + 24 + LargeurBouton(mBoutonFermer, 140) + 16;
    setMinimumSize(std::max(560, largeurBoutons), 420);
    Placer();
}

void WndApercuImpression::Afficher()
{
    if (!mEtat) {
        AfficherMessage(u"Aucun document à afficher."_s);
        return;
    }
    QString raison;
    mTemporaire = FichierTemporaire(&raison);
    if (mTemporaire.isEmpty()) {
        AfficherMessage(u"Impossible de préparer l'aperçu : le répertoire temporaire n'est pas accessible ("_s
            % raison % u")."_s);
        return;
    }
    // The report is written on the worker: it takes long on a report of hundreds of pages. The copy is opened
    // there too, under the lock of the copies, so that the view reads this very copy, whatever a later preview
    // does with the name; the view's own thread then loads, renders and frees the document. A window closed
    // meanwhile stops the work (Arret) without waiting for it: nothing is written (a copy finished as the window
    // closed is removed again), and the work ends on its own, keeping its shares of what it uses.
    struct Ecriture
    {
        bool Ecrit = false;
        QString Erreur;
        int Descripteur = -1;
        ~Ecriture()
        {
            if (Descripteur >= 0)
                ::close(Descripteur);
        }
    };
    auto ecriture = std::make_shared<Ecriture>();
    const std::shared_ptr<RapportPdf> etat = mEtat;
    const QString fichier = mTemporaire;
    const std::atomic<bool> *arret = &mTache->Arret();
    mEcritureApercu = true;
    const bool lancee = mTache->Lancer(
        [etat, fichier, ecriture, arret] {
            const std::lock_guard verrou(EcritureCopies());
            ecriture->Ecrit = etat->Enregistrer(fichier, arret);
            if (!ecriture->Ecrit) {
                ecriture->Erreur = etat->DerniereErreur();
                return;
            }
            // The window has closed, and deleted its copy, while the copy was being put in place.
            if (arret->load()) {
                QFile::remove(fichier);
                return;
            }
            ecriture->Descripteur = ::open(QFile::encodeName(fichier).constData(), O_RDONLY | O_CLOEXEC);
        },
        [this, ecriture](std::exception_ptr erreur) {
            mEcritureApercu = false;
            if (erreur) {
                MettreAJourEtat();
                // As if the write had run here: the error reaches the application's handler.
                mTemporaire.clear();
                std::rethrow_exception(erreur);
            }
            if (!mFermee && !ecriture->Ecrit) {
                AfficherMessage(u"Le document n'a pas pu être préparé.\n"_s % ecriture->Erreur);
                mTemporaire.clear();
            } else if (!mFermee) {
                // Charge says whether the view could load it; a copy that cannot be opened is not loaded.
                mVuePdf->Afficher(std::exchange(ecriture->Descripteur, -1));
                if (mVuePdf->EtatDocument() == VuePagesPdf::Etat::Vide)
                    AfficherIllisible();
            }
            MettreAJourEtat();
        });
    if (lancee)
        MettreAJourEtat();
    else
        mEcritureApercu = false;
}

void WndApercuImpression::AfficherIllisible()
{
    AfficherMessage(u"L'aperçu ne peut pas s'afficher sur ce poste.\n"_s
        % u"Utilisez « Ouvrir dans la visionneuse » ou « Enregistrer en PDF »."_s);
}

bool WndApercuImpression::TravailEnCours() const
{
    return mTache->EnCours() || mVuePdf->EtatDocument() == VuePagesPdf::Etat::Chargement;
}

void WndApercuImpression::MettreAJourEtat()
{
    const bool libre = !TravailEnCours();
    // The window's own focus widget, kept while a dialog has the keyboard (the save-file dialog has just closed
    // and the desktop has not yet given the keyboard back to this window).
    if (!libre && !mFocusRendu && (focusWidget() == mBoutonEnregistrer || focusWidget() == mBoutonOuvrir))
        mFocusRendu = focusWidget();
    mBoutonEnregistrer->setEnabled(libre);
    mBoutonOuvrir->setEnabled(libre);
    if (libre)
        unsetCursor();
    else
        setCursor(Qt::WaitCursor);
    if (!libre) {
        // Disabling the focused button moved the focus on, to "Fermer", which Enter would press.
        if (mFocusRendu)
            mFocusDeplace = focusWidget();
        return;
    }
    // The focus comes back unless the user has put it elsewhere meanwhile. Given to a window without the
    // keyboard, it is where the focus lands when the window gets the keyboard back.
    if (mFocusRendu && (!focusWidget() || focusWidget() == mFocusDeplace))
        mFocusRendu->setFocus(Qt::OtherFocusReason);
    mFocusRendu = nullptr;
    mFocusDeplace = nullptr;
}

void WndApercuImpression::AfficherMessage(const QString &texte)
{
    mMessageVue->setText(texte);
    mMessageVue->show();
    mVuePdf->hide();
    Placer();
}

QString WndApercuImpression::FichierTemporaire(QString *raison)
{
    const QString dossier = DossierTemporairePrive::Chemin(raison);
    if (dossier.isEmpty())
        return QString();
    const QString fichier = QDir(dossier).filePath(u"quillmare_apercu.pdf"_s);
    // An earlier preview's copy goes first; when it cannot, the write reports why.
    if (QFileInfo::exists(fichier))
        QFile::remove(fichier);
    return fichier;
}

void WndApercuImpression::BoutonEnregistrer_Pressed()
{
    if (!mEtat || mTache->EnCours())
        return;
    const QString propose = mNomPropose.isEmpty() ? u"quillmare.pdf"_s : mNomPropose;
    const QString fichier
        = Dialogues::Courant().ChoisirFichierAEnregistrer(this, u"Enregistrer le document"_s, propose);
    if (fichier.isEmpty())
        return;
    auto enregistrement = std::make_shared<EtatEnregistrement>();
    enregistrement->Fichier = fichier;
    enregistrement->Journal = Environnement::Journal;
    const bool lancee = mTache->Lancer(
        [etat = mEtat, enregistrement] {
            // No stop is given: a save the user asked for always ends, complete or failed.
            bool enregistre = false;
            QString raison;
            std::exception_ptr exception;
            try {
                enregistre = etat->Enregistrer(enregistrement->Fichier);
                if (!enregistre)
                    raison = etat->DerniereErreur();
            } catch (...) {
                exception = std::current_exception();
                raison = RaisonDe(exception);
            }
            if (enregistre && enregistrement->Journal)
                enregistrement->Journal->Info(
                    u"État enregistré : "_s % QFileInfo(enregistrement->Fichier).fileName());
            enregistrement->Finir([&] {
                enregistrement->Enregistre = enregistre;
                enregistrement->Erreur = raison;
            });
            // While the window is open, an error other than a failed write reaches the application's handler.
            if (exception)
                std::rethrow_exception(exception);
        },
        [this, enregistrement](std::exception_ptr erreur) {
            mEnregistrement.reset();
            MettreAJourEtat();
            if (erreur)
                std::rethrow_exception(erreur);
            ImpressionFond::SignalerEnregistrement(
                this, enregistrement->Enregistre, enregistrement->Fichier, enregistrement->Erreur);
        });
    if (lancee) {
        mEnregistrement = std::move(enregistrement);
        // However it was pressed, the button that started the save has the focus again once the save has ended.
        mFocusRendu = mBoutonEnregistrer;
        MettreAJourEtat();
    }
}

void WndApercuImpression::BoutonOuvrir_Pressed()
{
    if (mTache->EnCours())
        return;
    if (mTemporaire.isEmpty() || !QFileInfo::exists(mTemporaire)) {
        Dialogues::Courant().Message(
            this, u"Le document n'est pas disponible. Utilisez « Enregistrer en PDF »."_s);
        return;
    }
    if (!OuvreurSysteme::OuvrirFichier(mTemporaire))
        Dialogues::Courant().Message(
            this, u"Le document n'a pas pu être ouvert.\n\n"_s % QDir::toNativeSeparators(mTemporaire));
}

void WndApercuImpression::BoutonFermer_Pressed()
{
    close();
}

void WndApercuImpression::done(int resultat)
{
    Event_Closing();
    QDialog::done(resultat);
}

void WndApercuImpression::Event_Closing()
{
    mFermee = true;
    LaisserTravail(parentWidget());
    unsetCursor();
    SupprimerTemporaire();
}

void WndApercuImpression::LaisserTravail(QWidget *dessous)
{
    // The preview's own copy, still being written or read, is no longer wanted: its work stops between two pages
    // and nothing of it stays. A save that the user started goes on to its end, so that the copy he asked for is
    // complete where he chose it, and says its outcome over the window beneath. Neither is waited for here.
    if (mTache->EnCours()) {
        if (mEnregistrement)
            mEnregistrement->Laisser(dessous);
        mTache->Delaisser();
    }
    mEnregistrement.reset();
    mEcritureApercu = false;
}

void WndApercuImpression::SupprimerTemporaire()
{
    // The view lets go of the document, which is closed and freed on the view's thread, the only one that ever
    // touches it: the window's thread never calls the PDF library, which would hold it while a large document
    // is loaded or closed.
    mVuePdf->Vider();
    if (mTemporaire.isEmpty() || !QFileInfo::exists(mTemporaire))
        return;
    // The copy's name is freed at once, for the next preview; the file itself goes on the freeing thread. Removing
    // a copy of thousands of pages frees its blocks on the disk, which can wait a good part of a second while
    // other programs flush their writes.
    static std::atomic<quint64> numero {0};
    const QString ecarte = mTemporaire % u".supprime-"_s % QString::number(QCoreApplication::applicationPid())
        % u"-"_s % QString::number(++numero);
    if (!QFile::rename(mTemporaire, ecarte)) {
        QFile::remove(mTemporaire);
        return;
    }
    TacheFond::Liberer(std::shared_ptr<void>(nullptr, [ecarte](void *) { QFile::remove(ecarte); }));
}
