#include "ui/common/fenetres/WndRapportErreur.h"

#include "platform/OuvreurSysteme.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "ui/common/Dialogues.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/fenetres/BlocsFenetre.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kLargeur = 630;
constexpr int kMarge = 16;
constexpr int kLargeurUtile = 598;
constexpr int kHauteurBouton = 34;
constexpr int kEcartBoutons = 8;

// A button keeps its designed width unless its caption needs more in the fonts of this system.
int LargeurBouton(const QPushButton *bouton, int largeurDessin)
{
    return std::max(largeurDessin, bouton->sizeHint().width());
}

} // namespace

WndRapportErreur::WndRapportErreur(QWidget *parent)
    : DialogueOuvrant(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(u"Quillmare"_s);
    DefinirHauteur(kHauteurCompacte);

    mTitreErreur = new QLabel(u"Une erreur est survenue"_s, this);
    mTitreErreur->setObjectName(u"TitreErreur"_s);
    mTitreErreur->setTextFormat(Qt::PlainText);
    mTitreErreur->setGeometry(kMarge, 16, kLargeurUtile, 34);

    // The message ends where the check box begins, so that a long message never runs under it. It is 78 pixels
    // high rather than the 70 first drawn, the check box 32 rather than 30 and the detail 8 pixels lower, so that
    // three lines of 14-point text fit in Noto Sans, the interface font of many desktops, whose lines are taller
    // than DejaVu Sans's (26 pixels against 22). The window keeps its two heights.
    mMessageUtilisateur = new QLabel(this);
    mMessageUtilisateur->setObjectName(u"MessageUtilisateur"_s);
    mMessageUtilisateur->setTextFormat(Qt::PlainText);
    mMessageUtilisateur->setWordWrap(true);
    mMessageUtilisateur->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mMessageUtilisateur->setGeometry(kMarge, 50, kLargeurUtile, 78);

    mCaseDetail = new QCheckBox(u"Afficher le détail technique"_s, this);
    mCaseDetail->setObjectName(u"CaseDetail"_s);
    mCaseDetail->setGeometry(kMarge, 128, kLargeurUtile, 32);

    mZoneDetail = new QPlainTextEdit(this);
    mZoneDetail->setObjectName(u"ZoneDetail"_s);
    mZoneDetail->setAccessibleName(u"Détail technique"_s);
    mZoneDetail->setReadOnly(true);
    mZoneDetail->setFrameShape(QFrame::StyledPanel);
    mZoneDetail->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mZoneDetail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mZoneDetail->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mZoneDetail->setGeometry(kMarge, 166, kLargeurUtile, 200);
    mZoneDetail->hide();

    mBoutonCopier = BlocsFenetre::NouveauBouton(u"BoutonCopier"_s, u"Copier le détail"_s, this);
    mBoutonJournal = BlocsFenetre::NouveauBouton(u"BoutonJournal"_s, u"Ouvrir le journal"_s, this);
    mBoutonFermer = BlocsFenetre::NouveauBouton(u"BoutonFermer"_s, u"Fermer"_s, this);
    mBoutonFermer->setDefault(true);
    DescendreBoutons(kHauteurCompacte);

    setTabOrder(mCaseDetail, mZoneDetail);
    setTabOrder(mZoneDetail, mBoutonCopier);
    setTabOrder(mBoutonCopier, mBoutonJournal);
    setTabOrder(mBoutonJournal, mBoutonFermer);

    connect(mCaseDetail, &QCheckBox::toggled, this, &WndRapportErreur::CaseDetail_ValueChanged);
    connect(mBoutonCopier, &QPushButton::clicked, this, &WndRapportErreur::BoutonCopier_Pressed);
    connect(mBoutonJournal, &QPushButton::clicked, this, &WndRapportErreur::BoutonJournal_Pressed);
    connect(mBoutonFermer, &QPushButton::clicked, this, &WndRapportErreur::BoutonFermer_Pressed);
}

void WndRapportErreur::Preparer(const QString &message, const QString &detail)
{
    mMessage = message;
    mDetail = detail;
}

void WndRapportErreur::Event_Opening()
{
    setWindowTitle(u"Quillmare"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    mCaseDetail->setChecked(false);
    mZoneDetail->hide();
    DefinirHauteur(kHauteurCompacte);
    AppliquerTheme();
    DescendreBoutons(kHauteurCompacte);
    mMessageUtilisateur->setText(mMessage);
    mZoneDetail->setPlainText(mDetail);
    BlocsFenetre::CentrerSurEcran(this);
}

void WndRapportErreur::AppliquerTheme()
{
    mTitreErreur->setFont(Theme::FonteInterface(18, true));
    StylesControles::DefinirCouleurTexte(mTitreErreur, Theme::CouleurErreur());
    mMessageUtilisateur->setFont(Theme::FonteInterface(14));
    StylesControles::DefinirCouleurTexte(mMessageUtilisateur, Theme::CouleurTexte());
    mCaseDetail->setFont(Theme::FonteInterface(14));
    // The detail stays black on white whatever the theme: it is meant to be read and copied as it is.
    mZoneDetail->setFont(Theme::FonteChasseFixe(12));
    QPalette palette = mZoneDetail->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    mZoneDetail->setPalette(palette);
    StylesControles::AppliquerBouton(mBoutonCopier);
    StylesControles::AppliquerBouton(mBoutonJournal);
    StylesControles::AppliquerBouton(mBoutonFermer);
}

void WndRapportErreur::DefinirHauteur(int hauteur)
{
    setFixedSize(kLargeur, hauteur);
}

void WndRapportErreur::DescendreBoutons(qint64 hauteur)
{
    // Anchored to the right edge: a caption wider than its design in this system's fonts widens its button to
    // the left.
    const int haut = static_cast<int>(hauteur) - 50;
    const int largeurFermer = LargeurBouton(mBoutonFermer, 140);
    const int largeurJournal = LargeurBouton(mBoutonJournal, 150);
    const int largeurCopier = LargeurBouton(mBoutonCopier, 150);
    const int gaucheFermer = kMarge + kLargeurUtile - largeurFermer;
    const int gaucheJournal = gaucheFermer - kEcartBoutons - largeurJournal;
    const int gaucheCopier = gaucheJournal - kEcartBoutons - largeurCopier;
    mBoutonFermer->setGeometry(gaucheFermer, haut, largeurFermer, kHauteurBouton);
    mBoutonJournal->setGeometry(gaucheJournal, haut, largeurJournal, kHauteurBouton);
    mBoutonCopier->setGeometry(gaucheCopier, haut, largeurCopier, kHauteurBouton);
}

void WndRapportErreur::CaseDetail_ValueChanged()
{
    const bool detail = mCaseDetail->isChecked();
    const int hauteur = detail ? kHauteurDetail : kHauteurCompacte;
    mZoneDetail->setVisible(detail);
    DefinirHauteur(hauteur);
    DescendreBoutons(hauteur);
}

void WndRapportErreur::BoutonCopier_Pressed()
{
    QClipboard *pressePapiers = QGuiApplication::clipboard();
    if (pressePapiers)
        pressePapiers->setText(mDetail);
    // The clipboard gives no error of its own: reading the text back is how a refused copy shows.
    if (!pressePapiers || pressePapiers->text() != mDetail) {
        Dialogues::Courant().Message(this, u"La copie dans le presse-papiers a échoué."_s);
        return;
    }
    mBoutonCopier->setText(u"Copié"_s);
}

void WndRapportErreur::BoutonJournal_Pressed()
{
    const std::shared_ptr<Logger> journal = Environnement::Journal;
    if (!journal) {
        Dialogues::Courant().Message(
            this, u"Le journal n'est pas disponible : l'erreur est survenue avant son initialisation."_s);
        return;
    }
    const QString fichier = journal->FichierCourant();
    if (fichier.isEmpty() || !QFileInfo::exists(fichier)) {
        Dialogues::Courant().Message(this, u"Le fichier journal n'a pas encore été créé."_s);
        return;
    }
    if (!OuvreurSysteme::OuvrirFichier(fichier))
        Dialogues::Courant().Message(this,
            u"Le journal n'a pas pu être ouvert."_s + u"\n\n"_s + u"Il se trouve ici :"_s + u"\n"_s
                + QDir::toNativeSeparators(fichier));
}

void WndRapportErreur::BoutonFermer_Pressed()
{
    close();
}
