#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens a file, a folder or a web address with the desktop's default application, behind one replaceable function
// so that tests see what would have been opened. Every function answers false when the desktop refused.
namespace OuvreurSysteme {

bool OuvrirFichier(const QString &chemin);
bool OuvrirDossier(const QString &chemin);
bool OuvrirAdresse(const QUrl &adresse);

// Makes every opening go through the given function (nullptr puts back the desktop's). For tests.
void Remplacer(std::function<bool(const QUrl &)> ouvreur);

} // namespace OuvreurSysteme
