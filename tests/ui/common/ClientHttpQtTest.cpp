/*
 * Exercises the HTTP client's GET against a local server that accepts connections but never
 * replies. After its delay the error callback gets the timeout message and the answer callback is
 * never called. A client destroyed before its delay calls neither callback. Addresses that are not
 * HTTP throw ErreurEntreeSortie.
 */
#include "ui/common/fenetres/ClientHttpQt.h"

#include "records/Erreurs.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A server on 127.0.0.1 that accepts connections and never answers.
class ServeurMuet
{
public:
    // Port 0 lets the system pick a free port, which Adresse reads back through serverPort.
    ServeurMuet() { EXPECT_TRUE(mServeur.listen(QHostAddress::LocalHost, 0)); }
    QUrl Adresse() const
    {
        return QUrl(u"http://127.0.0.1:"_s + QString::number(mServeur.serverPort()) + u"/v.txt"_s);
    }

private:
    QTcpServer mServeur;
};

TEST(ClientHttpQt, ARequestWithoutAnswerEndsWithAnErrorAfterItsDelay)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ServeurMuet serveur;
    ClientHttpQt client;
    QString erreur;
    bool reponse = false;
    client.EnvoyerGet(
        serveur.Adresse(), std::chrono::milliseconds(300),
        [&](const QUrl &, int, const QByteArray &) { reponse = true; },
        [&](const QString &message) { erreur = message; });
    // Up to 10 s of waiting, far beyond the 300 ms delay, so a slow machine still sees the error
    // arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !erreur.isEmpty(); }, 10000));
    EXPECT_EQ(erreur, u"pas de réponse dans le délai"_s);
    EXPECT_FALSE(reponse);
}

TEST(ClientHttpQt, AReleasedClientCallsNothing)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ServeurMuet serveur;
    bool appele = false;
    {
        ClientHttpQt client;
        client.EnvoyerGet(
            serveur.Adresse(), std::chrono::milliseconds(100),
            [&](const QUrl &, int, const QByteArray &) { appele = true; },
            [&](const QString &) { appele = true; });
    }
    // 400 ms is four times the 100 ms delay, so a callback fired late would have had time to set
    // appele.
    QTest::qWait(400);
    EXPECT_FALSE(appele);
}

TEST(ClientHttpQt, OnlyHttpAddressesCanBeSent)
{
    ClientHttpQt client;
    for (const QString &adresse :
        {u"ftp://www.quillmare.example/v.txt"_s, u"file:///etc/passwd"_s, u"pas une adresse"_s}) {
        EXPECT_THROW(client.EnvoyerGet(
                         QUrl(adresse), std::chrono::seconds(1), [](const QUrl &, int, const QByteArray &) {},
                         [](const QString &) {}),
            ErreurEntreeSortie)
            << adresse.toStdString();
    }
}

} // namespace
