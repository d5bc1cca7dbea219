/*
 * Every opening goes through Ouvrir. It calls the function set by Remplacer when there is one,
 * else QDesktopServices.
 */
#include "platform/OuvreurSysteme.h"

#include <QDesktopServices>

namespace OuvreurSysteme {

namespace {
std::function<bool(const QUrl &)> &Remplacant()
{
    // This is a function-local static, built on first use, and it stays empty until Remplacer sets
    // it.
    static std::function<bool(const QUrl &)> ouvreur;
    return ouvreur;
}

bool Ouvrir(const QUrl &adresse)
{
    if (const auto &ouvreur = Remplacant())
        return ouvreur(adresse);
    return QDesktopServices::openUrl(adresse);
}
} // namespace

bool OuvrirFichier(const QString &chemin)
{
    return Ouvrir(QUrl::fromLocalFile(chemin));
}

bool OuvrirDossier(const QString &chemin)
{
    return Ouvrir(QUrl::fromLocalFile(chemin));
}

bool OuvrirAdresse(const QUrl &adresse)
{
    return Ouvrir(adresse);
}

void Remplacer(std::function<bool(const QUrl &)> ouvreur)
{
    Remplacant() = std::move(ouvreur);
}

} // namespace OuvreurSysteme
