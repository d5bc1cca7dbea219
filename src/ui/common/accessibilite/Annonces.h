#pragma once

#include "ui/common/accessibilite/RegionsVivantes.h"
#include "ui/common/accessibilite/SuiviControle.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Annonce;
class QAccessibleInterface;

// Keeps the description and the name that announcements replaced on a control, and puts them back once the focus
// has left it: at the next turn of the event loop, after the focus event of the control that took the focus, so
// that the reader, gone to that control, has read it and does not read it there again later. Ends with the
// putting back.
class Restitution : public Suivant<Restitution>
{
    friend Suivant;

public:
    static void Garder(QWidget *controle) { Pour(controle); }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    static constexpr QLatin1StringView NomObjet = QLatin1StringView("RestitutionAnnonce");

    explicit Restitution(QWidget *controle);
    void Restituer();

    const QString mDescription;
    const QString mNom;
};

// The notices: the text said for a window while the focus stays where it is, one at a time, the last one said.
// Owned by the accessibility layer (CoucheAccessibilite.h), whose notices' part it is: a key pressed or a click
// after a notice appeared ends it. A notice ends what the regions in `regions` keep to tell.
class Annonces : public QObject
{
public:
    Annonces(const Regions &regions, QObject *parent);
    ~Annonces() override;

    // The name of the notification's object (a window's child) up to Qt 6.7.
    static constexpr QLatin1StringView NomObjet = QLatin1StringView("AnnonceLecteur");
    // The toolkit's interface of the notification: a notification told as the reader's focus.
    static QAccessibleInterface *Fabriquer(const QString &classe, QObject *objet);

    // `texte` said for `fenetre`; a key pressed at the window system's time `horodatageTouche` or before does not
    // end it (the key that asked for it, handed on again later).
    void Montrer(QWidget *fenetre, const QString &texte, quint64 horodatageTouche);
    // The text of the notice shown, while it is.
    QString EnCours() const;
    // Ends the notice showing `texte`, if it still does, once a reader has had the time to ask for it.
    void Retirer(const QString &texte);
    // The text of the last notification told as the reader's focus.
    const QString &TexteFocus() const { return mTexteFocus; }

    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    friend class Annonce;

    const Regions &mRegions;
    QPointer<Annonce> mCourante;
    QString mTexteFocus;
};
