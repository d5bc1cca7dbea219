/*
 * Sends one GET through a QNetworkAccessManager and turns the reply into exactly one of the
 * caller's two callbacks. Two signal handlers share the body buffer and a "too long" flag:
 * readyRead gathers at most one byte beyond the limit, and finished settles the outcome. The
 * outcome is delivered later through a queued call, and only while the client's shared "alive"
 * flag still holds. The destructor clears that flag and aborts replies it has disconnected, so
 * that no callback follows.
 */
#include "ui/common/fenetres/ClientHttpQt.h"

#include "records/Erreurs.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::Literals::StringLiterals;

namespace {

// True when the reply carries a complete HTTP answer, whatever its status (Qt reports 4xx and 5xx answers as
// errors of the content or server kinds).
bool ReponseHttpComplete(const QNetworkReply *reponse)
{
    // Without an HTTP status the server never answered, whatever the error says.
    if (!reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const int code = int(reponse->error());
    // Protocol errors and network-level errors such as refusal or timeout fall outside these
    // ranges and count as no answer.
    return code == QNetworkReply::NoError || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

} // namespace

// The manager's parent is the application object, not this client; a null application leaves the
// manager without a parent.
ClientHttpQt::ClientHttpQt(qint64 tailleMaximale)
    : mTailleMaximale(tailleMaximale)
    , mGestionnaire(new QNetworkAccessManager(QCoreApplication::instance()))
{
}

ClientHttpQt::~ClientHttpQt()
{
    *mVivant = false;
    // The QPointer is null once the application object has destroyed the manager, and then there
    // is nothing left to abort.
    if (mGestionnaire) {
        const auto reponses = mGestionnaire->findChildren<QNetworkReply *>();
        for (QNetworkReply *reponse : reponses) {
            // Disconnecting first keeps the finished handler, which an abort would set off, from
            // queuing an outcome.
            QObject::disconnect(reponse, nullptr, nullptr, nullptr);
            reponse->abort();
        }
        // Deleted later rather than at once, because the destructor may run from within one of the
        // manager's own signals.
        mGestionnaire->deleteLater();
    }
}

void ClientHttpQt::EnvoyerGet(
    const QUrl &adresse, std::chrono::milliseconds delai, QuandReponse quandReponse, QuandErreur quandErreur)
{
    const QString schema = adresse.scheme().toLower();
    if (!adresse.isValid() || adresse.host().isEmpty() || (schema != u"https"_s && schema != u"http"_s))
        throw ErreurEntreeSortie(u"adresse non prise en charge : "_s % adresse.toString());
    if (!mGestionnaire)
        throw ErreurEntreeSortie(u"le réseau n'est pas disponible"_s);

    QNetworkRequest requete(adresse);
    // Qt aborts a transfer that stays idle this long, and the reply then ends with
    // OperationCanceledError.
    requete.setTransferTimeout(int(delai.count()));
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reponse = mGestionnaire->get(requete);

    // Both are shared between the two handlers and outlive this call; they die with the last
    // handler that holds them.
    auto contenu = std::make_shared<QByteArray>();
    auto tropLong = std::make_shared<bool>(false);
    const qint64 limite = mTailleMaximale;
    QObject::connect(reponse, &QNetworkReply::readyRead, reponse, [reponse, contenu, tropLong, limite] {
        if (*tropLong)
            return;
        // Reads up to one byte past the limit so that an excess shows. With a limit of 65536 and
        // 65000 bytes held, it asks for 537; receiving all of them brings the size to 65537, which
        // is over the limit.
        contenu->append(reponse->read(limite - contenu->size() + 1));
        if (contenu->size() > limite) {
            *tropLong = true;
            // Aborting emits finished, whose handler then reports the excess because the flag is
            // set.
            reponse->abort();
        }
    });
    QObject::connect(reponse, &QNetworkReply::finished, reponse,
        [reponse, contenu, tropLong, limite, adresse, quandReponse, quandErreur, vivant = mVivant] {
            // The reply is still read below; deleteLater frees it only once control is back in the
            // event loop.
            reponse->deleteLater();
            if (!*tropLong) {
                // Data that arrived after the last readyRead is collected here under the same
                // limit.
                contenu->append(reponse->read(limite - contenu->size() + 1));
                *tropLong = contenu->size() > limite;
            }
            std::function<void()> issue;
            // A body that was too long is reported as an error even when the server answered 200.
            if (*tropLong) {
                const QString message = u"réponse de plus de "_s % QString::number(limite) % u" octets"_s;
                issue = [quandErreur, message] { quandErreur(message); };
            } else if (ReponseHttpComplete(reponse)) {
                const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                issue = [quandReponse, adresse, statut, contenu] { quandReponse(adresse, statut, *contenu); };
            } else {
                // Once the excess has been ruled out above, a cancellation here can only come from
                // the transfer timeout.
                const QString message = reponse->error() == QNetworkReply::OperationCanceledError
                    ? u"pas de réponse dans le délai"_s
                    : reponse->errorString();
                issue = [quandErreur, message] { quandErreur(message); };
            }
            // Delivered from the event loop rather than from inside the network stack, so that the handler may
            // open dialogs or release this client.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [issue, vivant] {
                    // The flag is shared by value, so a client destroyed before this queued call
                    // runs drops the outcome unseen.
                    if (*vivant)
                        issue();
                },
                Qt::QueuedConnection);
        });
}
