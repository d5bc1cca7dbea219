#pragma once

#include <QList>
#include <QWidget>

class Canevas;
class QLabel;
class QPushButton;

// The management page of the main window: four tiles, each a pictogram, a button and a help line under it, which
// open the client files, the bank journals and the allocation rules, and go back to the choice page. The page says
// what was asked through its signals; the window does it.
class PageGestion : public QWidget
{
    Q_OBJECT

public:
    explicit PageGestion(QWidget *parent = nullptr);

    // Fonts, colours and help lines of the current light or dark theme.
    void AppliquerTheme();
    // The tiles share the width of the page panel in four equal columns. Run when the window is resized, whatever
    // page is shown, since the panel lays out only the page it shows.
    void RepositionnerGestion();
    // The page's stops, in tab order.
    QList<QWidget *> OrdreTabulation() const;
    // The control that has the focus when the page is shown: the first tile.
    QWidget *PremierControle() const;
    // The home tile, which goes back like the window's bottom-row button.
    bool EstTuileRetour(const QWidget *controle) const;

Q_SIGNALS:
    // A tile pressed, `depuis` its button (the focus goes back there once the window opened has closed).
    void DossiersDemandes(QWidget *depuis);
    void JournauxDemandes(QWidget *depuis);
    void ReglesDemandees(QWidget *depuis);
    void AccueilDemande();

private:
    void AppliquerAideTuile(QLabel *libelle, const QString &texte);
    // The tile holding the button, at x, y (the page's coordinates), `largeur` wide; its own layout stacks the
    // pictogram, the button and the help line.
    void PlacerTuile(QPushButton *bouton, qint64 x, qint64 y, qint64 largeur);

    Canevas *CanevasDossiers = nullptr;
    QPushButton *BoutonGestionDossiers = nullptr;
    QLabel *AideDossiers = nullptr;
    Canevas *CanevasJournaux = nullptr;
    QPushButton *BoutonGestionJournaux = nullptr;
    QLabel *AideJournaux = nullptr;
    Canevas *CanevasRegles = nullptr;
    QPushButton *BoutonGestionRegles = nullptr;
    QLabel *AideRegles = nullptr;
    Canevas *CanevasAccueil = nullptr;
    QPushButton *BoutonGestionAccueil = nullptr;
    QLabel *AideAccueil = nullptr;
};
