/*
 * Builds the controls of the keyword-rule windows through NouveauControle, then gives each kind
 * what it needs: plain black text for labels, a fixed palette for fields, Return handling for
 * buttons. FixerTaille and Abaisse serve the windows that a layout places. TexteRegle gives one
 * cell of the rule list from a rule and a rank that the caller works out. RaisonEchec turns an
 * exception stored by a worker into a message for the user.
 */
#include "ui/rules/ControlesRegles.h"

#include "records/Erreurs.h"
#include "records/RegleVentilation.h"
#include "ui/common/ToucheEntree.h"
#include "ui/common/apparence/StylesControles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace ControlesRegles {

QLabel *NouveauLibelle(QWidget *fenetre, const QString &nom, const Place &place, const QString &texte)
{
    auto *libelle = NouveauControle<QLabel>(fenetre, nom, place);
    // Plain text, so that a keyword with markup-like characters shows as typed instead of as rich
    // text.
    libelle->setTextFormat(Qt::PlainText);
    libelle->setText(texte);
    StylesControles::DefinirCouleurTexte(libelle, Qt::black);
    return libelle;
}

QLineEdit *NouveauChamp(QWidget *fenetre, const QString &nom, const Place &place, const QString &indication)
{
    auto *champ = NouveauControle<QLineEdit>(fenetre, nom, place);
    champ->setPlaceholderText(indication);
    // The palette is copied, changed and written back; changing the copy alone would change
    // nothing.
    QPalette palette = champ->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    // A mid grey keeps the hint apart from typed text, which is black.
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    champ->setPalette(palette);
    return champ;
}

QPushButton *NouveauBouton(QWidget *fenetre, const QString &nom, const Place &place, const QString &texte)
{
    auto *bouton = NouveauControle<QPushButton>(fenetre, nom, place);
    bouton->setText(texte);
    ToucheEntree::PreparerBouton(bouton);
    return bouton;
}

void FixerTaille(std::initializer_list<QWidget *> controles)
{
    // Each control keeps the size it has now, so call this after NouveauControle has set the
    // geometry; a fixed size stops a layout from stretching it.
    for (QWidget *controle : controles)
        controle->setFixedSize(controle->size());
}

QLayout *Abaisse(QWidget *controle, int haut)
{
    auto *disposition = new QVBoxLayout;
    // For example, haut 6 starts the control 6 pixels below the top of its band.
    disposition->setContentsMargins(0, haut, 0, 0);
    disposition->setSpacing(0);
    disposition->addWidget(controle);
    // The stretch takes the height left below, so the control stays at the top of its band.
    disposition->addStretch();
    return disposition;
}

QString TexteRegle(const RegleVentilation &regle, qint64 rang, int colonne)
{
    switch (colonne) {
    case 0:
        // The rank comes from the caller: the rule at position 0 shows "1".
        return QString::number(rang);
    case 1:
        return regle.Declencheur;
    case 2:
        return regle.CompteAffectation;
    default:
        return QString();
    }
}

QString RaisonEchec(const std::exception_ptr &erreur, const QString &manqueMemoire)
{
    try {
        // Rethrowing recovers the stored error's type. The clauses are tried in order, so
        // bad_alloc must come before std::exception, which would also catch it.
        std::rethrow_exception(erreur);
    } catch (const std::bad_alloc &) {
        return manqueMemoire;
    } catch (const Erreur &e) {
        return e.Message();
    } catch (const std::exception &e) {
        // The bytes of what() are decoded in the local 8-bit encoding.
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return u"Erreur inattendue."_s;
    }
}

} // namespace ControlesRegles
