#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One of the settings window's general pages: named, headed by its title as wide as the page, its controls
// stacked under it in a column. It tells the window of every change of its fields (Modifie), and takes the theme
// for its title here; each page adds the styles of its own controls.
class PageParametres : public QWidget
{
    Q_OBJECT

public:
    PageParametres(
        const QString &nom, int largeur, const QString &nomTitre, const QString &texteTitre, QWidget *parent);

    virtual void AppliquerTheme();

Q_SIGNALS:
    // A field changed.
    void Modifie();

protected:
    QVBoxLayout *Colonne() const { return mColonne; }

private:
    QLabel *mTitre = nullptr;
    QVBoxLayout *mColonne = nullptr;
};
