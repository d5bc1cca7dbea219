#include "import/CompteReleve.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

QString DateAffichee(const QString &iso)
{
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    return date.isValid() ? date.toString(u"dd/MM/yyyy"_s) : iso;
}

} // namespace

QString CompteReleve::NumeroMasque() const
{
    const QString numero = Numero.trimmed();
    if (numero.isEmpty())
        return u"sans numéro"_s;
    if (numero.size() <= 4)
        return numero;
    return u"…"_s + numero.right(4);
}

QString CompteReleve::Libelle() const
{
    QString texte = (Carte ? u"Carte "_s : u"Compte bancaire "_s) + NumeroMasque() + u" : "_s
        + QString::number(NbOperations) + u" opération(s)"_s;
    if (!Debut.isEmpty())
        texte += u" du "_s + DateAffichee(Debut) + u" au "_s + DateAffichee(Fin);
    return texte;
}
