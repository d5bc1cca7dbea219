#pragma once

#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "support/DossierTemporaire.h"
#include "ui/common/fenetres/DossierTemporairePrive.h"
#include "ui/common/fenetres/WndAideImportCoala.h"

#include <QList>
#include <QUrl>
#include <optional>

// The shared windows' folders made private to a test, and put back at its end: the program's own folder (where the
// Coala help picture is missing until the test puts one, the picture loaded before forgotten) and the folder of the
// temporary files; the desktop's opener replaced by one that records what it is asked to open and answers
// `OuvertureReussie`.
struct DossiersPrives
{
    DossiersPrives()
    {
        DossierExecutable::Remplacer(Executable.Chemin());
        DossierTemporairePrive::Remplacer(Temporaire.Chemin());
        WndAideImportCoala::OublierImageAide();
        OuvreurSysteme::Remplacer([this](const QUrl &adresse) {
            Ouverts.append(adresse);
            return OuvertureReussie;
        });
    }
    ~DossiersPrives()
    {
        OuvreurSysteme::Remplacer(nullptr);
        WndAideImportCoala::OublierImageAide();
        DossierTemporairePrive::Remplacer(std::nullopt);
        DossierExecutable::Remplacer(std::nullopt);
    }
    DossiersPrives(const DossiersPrives &) = delete;
    DossiersPrives &operator=(const DossiersPrives &) = delete;

    TestSupport::DossierTemporaire Executable;
    TestSupport::DossierTemporaire Temporaire;
    QList<QUrl> Ouverts;
    bool OuvertureReussie = true;
};
