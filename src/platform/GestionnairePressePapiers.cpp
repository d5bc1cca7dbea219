#include "platform/GestionnairePressePapiers.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace GestionnairePressePapiers {

namespace {

template <typename T> using Reponse = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atome(xcb_connection_t *connexion, const char *nom)
{
    const Reponse<xcb_intern_atom_reply_t> reponse(
        xcb_intern_atom_reply(connexion, xcb_intern_atom(connexion, 0, uint16_t(qstrlen(nom)), nom), nullptr),
        &std::free);
    return reponse ? reponse->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Catches the manager's answer, a SelectionNotify sent to the requesting window, among the X events that the
// toolkit reads; every other event goes on to the toolkit, which answers the manager's requests for the data.
class AttenteReponse : public QAbstractNativeEventFilter
{
public:
    AttenteReponse(xcb_window_t fenetre, QEventLoop &boucle)
        : mFenetre(fenetre)
        , mBoucle(boucle)
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *evenement = static_cast<const xcb_generic_event_t *>(message);
        if ((evenement->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto *notification = static_cast<const xcb_selection_notify_event_t *>(message);
        if (notification->requestor != mFenetre)
            return false;
        mPropriete = notification->property;
        mBoucle.quit();
        return true;
    }

    // The property of the answer (none: refused); empty while no answer came.
    std::optional<xcb_atom_t> Propriete() const { return mPropriete; }

private:
    xcb_window_t mFenetre;
    QEventLoop &mBoucle;
    std::optional<xcb_atom_t> mPropriete;
};

// Gives up the selections that the program still owns.
void Abandonner(QClipboard *pressePapiers)
{
    if (pressePapiers->ownsClipboard())
        pressePapiers->clear(QClipboard::Clipboard);
    if (pressePapiers->ownsSelection())
        pressePapiers->clear(QClipboard::Selection);
}

} // namespace

Issue RemettreAuGestionnaire(std::chrono::milliseconds delai)
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connexion = x11 ? x11->connection() : nullptr;
    QClipboard *pressePapiers = application ? QGuiApplication::clipboard() : nullptr;
    if (!connexion || !pressePapiers)
        return Issue::SansObjet;
    // The protocol saves the CLIPBOARD selection only. A text selection (PRIMARY) that the program still owns is
    // given up, so that the toolkit does not ask the manager to save it while it shuts down.
    if (!pressePapiers->ownsClipboard()) {
        Abandonner(pressePapiers);
        return Issue::SansObjet;
    }

    const xcb_atom_t gestionnaire = Atome(connexion, "CLIPBOARD_MANAGER");
    const xcb_atom_t sauverCibles = Atome(connexion, "SAVE_TARGETS");
    // An empty property of the request: the manager saves every format that the clipboard offers.
    const xcb_atom_t propriete = Atome(connexion, "QUILLMARE_REMISE_PRESSE_PAPIERS");
    const Reponse<xcb_get_selection_owner_reply_t> proprietaire(
        xcb_get_selection_owner_reply(connexion, xcb_get_selection_owner(connexion, gestionnaire), nullptr),
        &std::free);
    if (!proprietaire || proprietaire->owner == XCB_NONE)
        return Issue::AucunGestionnaire;

    const xcb_screen_t *ecran = xcb_setup_roots_iterator(xcb_get_setup(connexion)).data;
    const xcb_window_t fenetre = xcb_generate_id(connexion);
    xcb_create_window(connexion, XCB_COPY_FROM_PARENT, fenetre, ecran->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_delete_property(connexion, fenetre, propriete);

    QEventLoop boucle;
    AttenteReponse attente(fenetre, boucle);
    application->installNativeEventFilter(&attente);
    xcb_convert_selection(connexion, fenetre, gestionnaire, sauverCibles, propriete, XCB_CURRENT_TIME);
    xcb_flush(connexion);
    QTimer minuterie;
    minuterie.setSingleShot(true);
    QObject::connect(&minuterie, &QTimer::timeout, &boucle, &QEventLoop::quit);
    minuterie.start(delai);
    // The toolkit answers the manager's requests for the clipboard's formats meanwhile; the user's input waits.
    boucle.exec(QEventLoop::ExcludeUserInputEvents);
    application->removeNativeEventFilter(&attente);
    xcb_destroy_window(connexion, fenetre);
    xcb_flush(connexion);

    const Issue issue = !attente.Propriete()    ? Issue::DelaiDepasse
        : *attente.Propriete() == XCB_ATOM_NONE ? Issue::Refuse
                                                : Issue::Remis;
    if (issue != Issue::Remis)
        Abandonner(pressePapiers);
    else if (pressePapiers->ownsSelection())
        pressePapiers->clear(QClipboard::Selection);
    return issue;
}

} // namespace GestionnairePressePapiers
