#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The controls of a content area placed at their design rectangles and kept at their distances to the edges they
// are anchored to as the area is resized.
class Ancrages
{
public:
    // `contenu` holds the controls; `conception` is its size at design, where the rectangles are measured.
    Ancrages(QWidget *contenu, QSize conception);

    // A control of type T named `nom`, created in the content area at `rect` and anchored to the edges given.
    template <typename T>
    T *Creer(const QString &nom, QRect rect, bool gauche, bool haut, bool droite, bool bas)
    {
        auto *controle = new T(mContenu);
        controle->setObjectName(nom);
        mAncrages.append(Ancrage {controle, rect, gauche, haut, droite, bas});
        controle->setGeometry(rect);
        return controle;
    }
    // A label of the header, anchored left, top and right.
    QLabel *Libelle(const QString &nom, QRect rect, const QString &texte);
    // A push button of the bottom row, anchored to the bottom unless `bas` is false (then to the top).
    QPushButton *Bouton(
        const QString &nom, QRect rect, bool gauche, bool droite, bool bas, const QString &texte);
    // Every control placed for the content area's present size.
    void Appliquer();
    // The design rectangle of `controle`, which was created here; changed in place to move or widen it.
    QRect &Conception(const QWidget *controle);
    QSize TailleConception() const { return mTailleConception; }

private:
    struct Ancrage
    {
        QWidget *Controle = nullptr;
        QRect Conception; // in the content area's coordinates
        bool Gauche = true;
        bool Haut = true;
        bool Droite = false;
        bool Bas = false;
    };

    QWidget *mContenu = nullptr;
    QSize mTailleConception;
    QList<Ancrage> mAncrages;
};
