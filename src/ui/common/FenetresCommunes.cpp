#include "ui/common/FenetresCommunes.h"

namespace FenetresCommunes {

void OuvrirApercuImpression(QWidget *, std::shared_ptr<RapportPdf>, const QString &, const QString &) { }

void OuvrirAideImportCoala(QWidget *, const QList<LigneEcriture> &) { }

void OuvrirRapportErreur(const QString &, const QString &) { }

} // namespace FenetresCommunes
