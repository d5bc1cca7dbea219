#pragma once

#include "ui/common/fenetres/ClientHttp.h"

#include <QPointer>
#include <memory>

class QNetworkAccessManager;

// ClientHttp over QNetworkAccessManager. Certificates are verified as Qt does by default, redirections are
// followed only when they do not leave HTTPS, a request that gets no complete answer within its delay ends with an
// error, and a body longer than the limit is cut off with an error: the client never holds more than that.
class ClientHttpQt : public ClientHttp
{
public:
    static constexpr qint64 kTailleMaximale = 64 * 1024;

    explicit ClientHttpQt(qint64 tailleMaximale = kTailleMaximale);
    // Abandons a request under way: neither function is called afterwards.
    ~ClientHttpQt() override;

    // Raises ErreurEntreeSortie for an address that is not a valid http or https address.
    void EnvoyerGet(const QUrl &adresse, std::chrono::milliseconds delai, QuandReponse quandReponse,
        QuandErreur quandErreur) override;

private:
    qint64 mTailleMaximale;
    // Owned by the application object, so that a client released after it does not touch a destroyed network
    // stack; deleted with the client otherwise.
    QPointer<QNetworkAccessManager> mGestionnaire;
    std::shared_ptr<bool> mVivant = std::make_shared<bool>(true);
};
