#pragma once

#include <QtGlobal>

// The wait cursor over the application from construction until Retablir or destruction, for work done on the
// GUI thread that the user may notice (building or saving a report of thousands of rows). Instances nest.
class CurseurAttente
{
public:
    CurseurAttente();
    ~CurseurAttente();
    Q_DISABLE_COPY(CurseurAttente)

    // Puts back the cursor before a dialog opens; the destructor then does nothing.
    void Retablir();

private:
    bool mActif = true;
};
