#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// What a step answers when asked whether it can be left: an empty message lets it go; otherwise the message to show
// and the field to fill again (none: the focus stays where it is).
struct RefusEtape
{
    QString Message;
    QWidget *Champ = nullptr;
    bool Accepte() const { return Message.isEmpty(); }
};

// One step of the first-run wizard: a page of the wizard's panel that owns its controls. The wizard shows its title
// and subtitle above it, applies the theme and loads its texts at opening (AppliquerTheme, PreparerTextes), asks it
// before leaving it forward (Refus), and reads what it collected through the step's own calls. A step never sees
// the wizard nor another step.
class EtapeAssistant : public QWidget
{
public:
    EtapeAssistant(const QString &nom, const QString &titre, const QString &sousTitre, QWidget *parent);

    const QString &Titre() const { return mTitre; }
    const QString &SousTitre() const { return mSousTitre; }

    // The theme's fonts and colours, run at each opening.
    virtual void AppliquerTheme() = 0;
    // The texts and defaults shown at opening.
    virtual void PreparerTextes() { }
    // Whether the step's input lets the wizard go on; a refusal may clear what must be typed again.
    virtual RefusEtape Refus() { return {}; }

protected:
    // The page's column: controls are added top to bottom, at the page's inner margin, each at a fixed height.
    QLabel *AjouterLibelle(const QString &nom, const QString &texte, int hauteur, bool multiligne = false);
    // A text field under `libelle` (its name for a screen reader), `largeur` wide from the left edge.
    QLineEdit *AjouterChamp(QLabel *libelle, const QString &nom, int largeur);
    void AjouterEspace(int hauteur);
    QVBoxLayout *Colonne() const { return mColonne; }

    static void AppliquerLibelle(QLabel *libelle);
    static void AppliquerAide(QLabel *libelle);

private:
    QString mTitre;
    QString mSousTitre;
    QVBoxLayout *mColonne;
};
