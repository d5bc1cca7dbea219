#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class FocusFenetre;
class LectureSansAttente;
class ListesChoix;
class PageChoix;
class QWidget;
class RecapitulatifOptions;

// The windows the main window opens over itself to manage its bases: client files, journals, rules, the settings
// (after their read, and their password when one is set) and, at the opening, the first-run wizard. Once one has
// closed, the choice page's lists and the options page are read again and the focus placed where the user goes on.
class FenetresGestion : public QObject
{
    Q_OBJECT

public:
    // What follows a read, told whether its answer came late (LectureSansAttente::Lire).
    using Suite = std::function<void(bool tardive)>;

    // `optionsMontrees` tells whether the options page is the one shown.
    FenetresGestion(QWidget *fenetre, FocusFenetre &focus, ListesChoix &listes,
        RecapitulatifOptions &recapitulatif, PageChoix *choix, std::function<bool()> optionsMontrees);
    ~FenetresGestion() override;

    // Opened from a menu item (nullptr) or from the button or tile `depuis`.
    void OuvrirDossiers(QWidget *depuis);
    void OuvrirJournaux(QWidget *depuis);
    void OuvrirRegles(QWidget *depuis);
    void OuvrirParametres();
    // The first-run wizard when the settings say it has not been completed, then `ensuite` with, when it was
    // shown, the highest identifier of the client files listed before it; true when that ran before returning.
    bool OuvrirAssistantSiNecessaire(
        std::function<void(std::optional<qint64> avantAssistant, bool tardive)> ensuite);

    // The failures of the settings' reads (empty texts when they were read), and whether the settings window's
    // read is under way.
    QStringList Echecs() const;
    bool ParametrageEnLecture() const;

Q_SIGNALS:
    // A client file or journal chosen on the choice page and carried to the options page is no longer active:
    // the user is taken back to choose again.
    void ChoixPerdu();
    // A settings' read started, ended or failed.
    void LectureChange();

private:
    // After a window that may have changed what the pages show has closed: the lists read again when
    // `relireListes` (the client files and journals may have changed), the options page prepared again, then the
    // focus (FocusFenetre::PlacerApres), moved once. On the options page a chosen client file or journal that is no
    // longer active sends the window back to the choice page (ChoixPerdu), where that choice is missing and has
    // the focus; the statement stays.
    void ApresFermeture(QWidget *depuis, bool relireListes);

    // For its life, while a window opened from here (the settings, the rules) is open: as soon as that window has
    // the focus, the main window's focus is placed where the user goes on once it closes. The window system gives
    // the main window its activation back at a later turn of the event loop, and with it the focus to the control
    // that had it (the button that opened the other window), before it could be placed: a screen reader would hear
    // both. Placed while the main window is not active, the focus is only recorded, and goes there with the
    // activation, in one move.
    class PlacementDerriere
    {
    public:
        PlacementDerriere(FenetresGestion &gestion, QWidget *depuis);
        ~PlacementDerriere();
        Q_DISABLE_COPY(PlacementDerriere)

    private:
        QMetaObject::Connection mConnexion;
    };

    QWidget *mFenetre = nullptr;
    FocusFenetre &mFocus;
    ListesChoix &mListes;
    RecapitulatifOptions &mRecapitulatif;
    PageChoix *mPageChoix = nullptr;
    std::function<bool()> mOptionsMontrees;
    // The settings' read at the opening (the first-run wizard) and the one before the settings window.
    std::unique_ptr<LectureSansAttente> mLectureParametre;
    std::unique_ptr<LectureSansAttente> mLectureOptions;
};
