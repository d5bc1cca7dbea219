#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <utility>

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
// the wizard nor another step. The captions and fields a step adds through AjouterLibelle and AjouterChamp take
// the theme here, and its required fields are checked here, in the order they were added.
class EtapeAssistant : public QWidget
{
public:
    EtapeAssistant(const QString &nom, const QString &titre, const QString &sousTitre, QWidget *parent);

    const QString &Titre() const { return mTitre; }
    const QString &SousTitre() const { return mSousTitre; }

    // The theme's fonts and colours, run at each opening: the 12-point help style on every caption added, the
    // field style on every field added. A step that draws a control its own way restyles it after this.
    virtual void AppliquerTheme();
    // The texts and defaults shown at opening.
    virtual void PreparerTextes() { }
    // Whether the step's input lets the wizard go on: the first required field left blank is refused with its
    // message. A refusal may clear what must be typed again.
    virtual RefusEtape Refus();

protected:
    // The page's column: controls are added top to bottom, at the page's inner margin, each at a fixed height.
    QLabel *AjouterLibelle(const QString &nom, const QString &texte, int hauteur, bool multiligne = false);
    // A text field under `libelle` (its name for a screen reader), `largeur` wide from the left edge.
    QLineEdit *AjouterChamp(QLabel *libelle, const QString &nom, int largeur);
    // The fields that must hold more than blanks, in the order they are checked, each with the message of its
    // refusal.
    void Exiger(std::initializer_list<std::pair<QLineEdit *, QString>> obligatoires);
    void AjouterEspace(int hauteur);
    QVBoxLayout *Colonne() const { return mColonne; }

private:
    QString mTitre;
    QString mSousTitre;
    QVBoxLayout *mColonne;
    QList<QLabel *> mLibelles;
    QList<QLineEdit *> mChamps;
    // The required fields, in their order on the page, with the message of each left blank.
    QList<std::pair<QLineEdit *, QString>> mObligatoires;
};
