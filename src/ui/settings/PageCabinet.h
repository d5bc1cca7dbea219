#pragma once

#include <QWidget>

class Parametre;
class QLabel;
class QLineEdit;

// The firm's name, the first of the settings window's general pages, above the password in the left column. It
// fills its field from the settings row as read and copies it back into the row for the window's save.
class PageCabinet : public QWidget
{
    Q_OBJECT

public:
    explicit PageCabinet(QWidget *parent = nullptr);

    QLabel *TitreCabinet() const { return mTitre; }
    QLabel *LibelleRaisonSociale() const { return mLibelle; }
    QLineEdit *ChampRaisonSociale() const { return mChamp; }

    void AppliquerTheme();
    void Charger(const Parametre &parametrage);
    // Read-only while the settings row is read: the field keeps the focus and what is typed.
    void MontrerLecture(bool enCours);
    void Appliquer(Parametre &parametrage) const;

Q_SIGNALS:
    void Modifie();

private:
    QLabel *mTitre = nullptr;
    QLabel *mLibelle = nullptr;
    QLineEdit *mChamp = nullptr;
};
