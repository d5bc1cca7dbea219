#pragma once

#include "ui/settings/PageParametres.h"

class Parametre;
class QLabel;
class QLineEdit;

// The firm's name, the first of the settings window's general pages, above the password in the left column. It
// fills its field from the settings row as read and copies it back into the row for the window's save.
class PageCabinet : public PageParametres
{
    Q_OBJECT

public:
    explicit PageCabinet(QWidget *parent = nullptr);

    QLineEdit *ChampRaisonSociale() const { return mChamp; }

    void AppliquerTheme() override;
    void Charger(const Parametre &parametrage);
    // Read-only while the settings row is read: the field keeps the focus and what is typed.
    void MontrerLecture(bool enCours);
    void Appliquer(Parametre &parametrage) const;

private:
    QLabel *mLibelle = nullptr;
    QLineEdit *mChamp = nullptr;
};
