// What the rules window says to a screen reader of a rule stored, modified, moved or deleted: the rule as its list
// shows it, where the focus is once the action is done.
#include "records/RegleVentilation.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/rules/ListeRegles.h"
#include "ui/rules/WndVentilations.h"

#include <QStringBuilder>

using namespace Qt::Literals::StringLiterals;

void WndVentilations::DireRegle(const QString &quoi, const RegleVentilation &regle)
{
    const qint64 rang = mListe->RangDe(regle);
    QString texte = quoi;
    if (rang > 0)
        texte += u", rang "_s % QString::number(rang);
    texte += u" : "_s % regle.Declencheur % u" → "_s % regle.CompteAffectation % u"."_s;
    Accessibilite::Annoncer(focusWidget(), texte);
}
