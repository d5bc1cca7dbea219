#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

// An asynchronous HTTP client for one GET at a time, as the update check uses it. The Qt implementation is
// ClientHttpQt; tests give the update check a fake that answers as a test decides.
class ClientHttp
{
public:
    // The server answered, whatever its status: the requested address, the HTTP status and the body.
    using QuandReponse = std::function<void(const QUrl &adresse, int statut, const QByteArray &contenu)>;
    // No answer: connection refused, certificate refused, timeout, body too long... with the reason.
    using QuandErreur = std::function<void(const QString &message)>;

    virtual ~ClientHttp();

    // Sends a GET without header or body. The outcome arrives later, from the event loop and never from within
    // this call, through exactly one of the two functions. Raises ErreurEntreeSortie when the request cannot be
    // sent at all.
    virtual void EnvoyerGet(const QUrl &adresse, std::chrono::milliseconds delai, QuandReponse quandReponse,
        QuandErreur quandErreur)
        = 0;
};
