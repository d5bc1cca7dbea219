/*
 * Lays out the processing settings in one 510-pixel column and moves them between the settings row
 * and the controls. Charger fills the fields and boxes, Verifier must accept the retention before
 * Appliquer copies them back, and every edit or toggle emits Modifie. Verifier and Appliquer both
 * parse the retention with EntierDepuisTexte, so they accept the same texts. The zero-amount box
 * is shown checked and disabled and is never copied into the row.
 */
#include "ui/settings/PageTraitement.h"

#include "placement/Placement.h"
#include "records/Parametre.h"
#include "ui/common/Dialogues.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/OutilsParametres.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

PageTraitement::PageTraitement(QWidget *parent)
    : PageParametres(u"PageTraitement"_s, 510, u"TitreTraitement"_s, u"Traitement"_s, parent)
{
    using namespace ControlesFenetre;
    using namespace OutilsParametres;
    QVBoxLayout *colonne = Colonne();
    mLibelleExport
        = CreerLibelle(this, u"LibelleRepertoireExport"_s, u"Répertoire d'export Excel"_s, 0, 0, 510, 24);
    EmpilerAuDessus(colonne, mLibelleExport, 8);
    // The field is 392 wide at y 2 and the button 110 wide at x 400: 392, an 8-pixel gap and 110
    // make the page's 510, and (34 − 30) / 2 = 2 centres the field on the button.
    mExport
        = Accessibilite::Lier(mLibelleExport, CreerChamp(this, u"ChampRepertoireExport"_s, 0, 2, 392, 30));
    mChoisirExport = CreerBouton(this, u"BoutonChoisirExport"_s, u"Choisir…"_s, 400, 0, 110, 34);
    // Two buttons show "Choisir…": a screen reader tells them apart by what each chooses.
    mChoisirExport->setAccessibleName(u"Choisir le répertoire d'export Excel"_s);
    EmpilerChemin(colonne, mExport, mChoisirExport);
    mLibelleRetention = CreerLibelle(this, u"LibelleRetention"_s,
        u"Conservation du détail des écritures, en mois (0 = sans limite)"_s, 0, 0, 510, 24);
    Empiler(colonne, mLibelleRetention, 6);
    mRetention = Accessibilite::Lier(mLibelleRetention, CreerChamp(this, u"ChampRetention"_s, 0, 0, 120, 30));
    Empiler(colonne, mRetention);
    mAccents = new QCheckBox(u"Ignorer les accents dans les règles de ventilation"_s, this);
    mAccents->setObjectName(u"CaseIgnorerAccents"_s);
    mAccents->resize(510, 30);
    Empiler(colonne, mAccents, 8);
    mNuls = new QCheckBox(u"Écarter les opérations à montant nul"_s, this);
    mNuls->setObjectName(u"CaseIgnorerNuls"_s);
    mNuls->resize(510, 30);
    // Disabled from the start and never enabled again: MontrerLecture leaves it alone, Charger
    // always checks it and Appliquer never reads it.
    mNuls->setEnabled(false);
    Empiler(colonne, mNuls, 4);
    mLibelleCentralisation = CreerLibelle(
        this, u"LibelleCentralisation"_s, u"Libellé des lignes de centralisation"_s, 0, 0, 510, 24);
    Empiler(colonne, mLibelleCentralisation, 8);
    mCentralisation = Accessibilite::Lier(
        mLibelleCentralisation, CreerChamp(this, u"ChampLibelleCentralisation"_s, 0, 0, 510, 30));
    Empiler(colonne, mCentralisation);
    colonne->addStretch(1);

    connect(
        mChoisirExport, &QPushButton::clicked, this, [this] { BoutonChoisirExport_Pressed(mChoisirExport); });
    for (QLineEdit *champ : {mExport, mRetention, mCentralisation})
        connect(champ, &QLineEdit::textChanged, this, &PageTraitement::Modifie);
    for (QCheckBox *cas : {mAccents, mNuls})
        connect(cas, &QCheckBox::toggled, this, &PageTraitement::Modifie);
}

void PageTraitement::AppliquerTheme()
{
    PageParametres::AppliquerTheme();
    for (QLabel *libelle : {mLibelleExport, mLibelleRetention, mLibelleCentralisation})
        OutilsParametres::AppliquerLibelle(libelle);
    for (QLineEdit *champ : {mExport, mRetention, mCentralisation})
        ControlesFenetre::AppliquerChamp(champ);
    StylesControles::AppliquerBouton(mChoisirExport);
    ControlesFenetre::AppliquerPolice(mAccents, 14);
    ControlesFenetre::AppliquerPolice(mNuls, 14);
    mNuls->setToolTip(u"Toujours actif : une écriture sans débit ni crédit serait refusée par le "
                      u"contrôle d'intégrité de la base."_s);
}

void PageTraitement::Charger(const Parametre &parametrage)
{
    mExport->setText(parametrage.RepertoireExport);
    mRetention->setText(QString::number(parametrage.RetentionEcrituresMois));
    mAccents->setChecked(parametrage.IgnorerAccents);
    // Checked whatever the row holds, matching the tooltip that calls the option always active.
    mNuls->setChecked(true);
    mCentralisation->setText(parametrage.LibelleCentralisation);
}

void PageTraitement::MontrerLecture(bool enCours)
{
    for (QLineEdit *champ : {mExport, mRetention, mCentralisation})
        champ->setReadOnly(enCours);
    mAccents->setEnabled(!enCours);
    mChoisirExport->setEnabled(!enCours);
}

QString PageTraitement::Verifier() const
{
    // A text that EntierDepuisTexte rejects, blank included, sends the focus to the retention
    // field and returns the reason; an accepted one returns an empty string.
    if (qint64 retention = 0; EntierDepuisTexte(mRetention->text(), retention))
        return QString();
    mRetention->setFocus();
    return u"Le délai de conservation doit être un nombre entier de mois. Indiquez 0 pour conserver sans "
           u"limite."_s;
}

void PageTraitement::Appliquer(Parametre &parametrage) const
{
    // Starts from the row's current value: a rejected text leaves it untouched, so the row keeps
    // its old retention instead of taking 0.
    qint64 retention = parametrage.RetentionEcrituresMois;
    EntierDepuisTexte(mRetention->text(), retention);
    parametrage.RetentionEcrituresMois = retention;
    parametrage.RepertoireExport = mExport->text();
    parametrage.IgnorerAccents = mAccents->isChecked();
    parametrage.LibelleCentralisation = mCentralisation->text();
}

void PageTraitement::BoutonChoisirExport_Pressed(QPushButton *)
{
    const QString dossier = Dialogues::Courant().ChoisirDossier(
        window(), u"Répertoire des exports Excel"_s, mExport->text().trimmed());
    // An empty answer from the folder chooser leaves the field as it was.
    if (dossier.isEmpty())
        return;
    mExport->setText(CheminsDonnees::Natif(dossier));
}

bool PageTraitement::EntierDepuisTexte(const QString &texte, qint64 &valeur)
{
    const QString t = texte.trimmed();
    // Empty or blank text is refused rather than read as 0, so 0 must be typed.
    if (t.isEmpty())
        return false;
    qint64 v = 0;
    for (const QChar c : t) {
        // Only ASCII digits pass: a sign, an inner space, a decimal point or a non-ASCII digit
        // returns false.
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        // Checked after each digit, so v never exceeds 6009 and cannot overflow: "601" gives 6,
        // 60, 601 and fails, while "0600" gives 600 and passes.
        if (v > 600)
            return false;
    }
    // valeur is written only on success, which Appliquer relies on to keep the old value.
    valeur = v;
    return true;
}
