#include "ui/common/Accessibilite.h"

#include <QAccessible>
#include <QLabel>
#include <QWidget>

namespace Accessibilite {

QString NomDuLibelle(const QString &texte)
{
    QString nom;
    nom.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte.at(i) != u'&')
            nom += texte.at(i);
        else if (i + 1 < texte.size() && texte.at(i + 1) == u'&')
            nom += texte.at(++i);
    }
    nom = nom.trimmed();
    if (nom.endsWith(u':'))
        nom.chop(1);
    return nom.trimmed();
}

void LierLibelle(QLabel *libelle, QWidget *controle)
{
    libelle->setBuddy(controle);
    controle->setAccessibleName(NomDuLibelle(libelle->text()));
}

void Annoncer(QWidget *porteur, const QString &texte)
{
    if (!porteur)
        return;
    // Sent even when the text is the same as before: the same outcome twice is said twice.
    porteur->setAccessibleDescription(texte);
    QAccessibleEvent alerte(porteur, QAccessible::Alert);
    QAccessible::updateAccessibility(&alerte);
}

} // namespace Accessibilite
