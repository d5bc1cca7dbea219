#pragma once

#include "BaseTemporaire.h"
#include "DialoguesFactices.h"
#include "FabriqueFactice.h"

#include <QString>
#include <memory>

class QWidget;

namespace TestSupport {

// What a window's test needs, set up for the life of the object and put back afterwards: a migrated temporary
// database as Environnement::Base, a log in a temporary folder as Environnement::Journal (the data directory being
// that folder), fake dialogs and a fake window factory installed, and the light theme (a test may switch to dark
// with ModeSombre).
class EnvironnementFenetres
{
public:
    EnvironnementFenetres();
    ~EnvironnementFenetres();
    EnvironnementFenetres(const EnvironnementFenetres &) = delete;
    EnvironnementFenetres &operator=(const EnvironnementFenetres &) = delete;

    BaseTemporaire &Base() { return mBase; }
    DialoguesFactices &Dialogues() { return *mDialogues; }
    FabriqueFactice &Fabrique() { return *mFabrique; }
    // The log's lines written so far (without their time stamps' formatting being checked).
    QStringList LignesJournal() const;

    // Switches the application between a light and a dark palette, as the system would; the theme follows.
    static void ModeSombre(bool sombre);

private:
    BaseTemporaire mBase;
    std::shared_ptr<DialoguesFactices> mDialogues;
    std::shared_ptr<FabriqueFactice> mFabrique;
};

// Renders a widget (shown offscreen first when hidden) to <DossierCaptures()>/<name>.png and
// answers the file's path, so that its look can be checked by eye. Fails the test when the file cannot be written.
QString Capturer(QWidget *fenetre, const QString &nom);

} // namespace TestSupport
