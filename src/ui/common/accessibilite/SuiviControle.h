#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// An object that follows one control for the program, a child of the control known by its name: one per
// control, made with its control's pointer kept, gone with the control.
template <typename Suivi> class Suivant : public QObject
{
public:
    // The control's own, if it has one.
    static Suivi *De(QWidget *controle)
    {
        return controle->findChild<Suivi *>(Suivi::NomObjet, Qt::FindDirectChildrenOnly);
    }
    // The control's own, made if it has none yet.
    static Suivi *Pour(QWidget *controle)
    {
        Suivi *suivi = De(controle);
        return suivi ? suivi : new Suivi(controle);
    }

protected:
    explicit Suivant(QWidget *controle)
        : QObject(controle)
        , mControle(controle)
    {
        setObjectName(Suivi::NomObjet);
    }

    QPointer<QWidget> mControle;
};
