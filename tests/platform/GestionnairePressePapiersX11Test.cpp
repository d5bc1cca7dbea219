#include "outputs/ExportEcritures.h"
#include "platform/GestionnairePressePapiers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using Issue = GestionnairePressePapiers::Issue;

namespace {

const QString kEcritures = u"05/01/2024\tBQ\t613200\t\tLOYER GARAGE JANVIER\t1200,00\t0,00\tE\r\n"_s;

// The stand-in clipboard manager of the end-to-end test, in one of its modes ("" answers, "--muet" never answers,
// "--refus" refuses), running until the object goes.
class Gestionnaire
{
public:
    explicit Gestionnaire(const QString &mode)
    {
        QStringList arguments {QStringLiteral(QUILLMARE_GESTIONNAIRE_PRESSE_PAPIERS)};
        if (!mode.isEmpty())
            arguments << mode;
        mProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcessus.start(QStringLiteral(QUILLMARE_PYTHON3), arguments);
        EXPECT_TRUE(mProcessus.waitForStarted(10000));
        EXPECT_TRUE(mProcessus.waitForReadyRead(10000));
        EXPECT_EQ(mProcessus.readLine().trimmed(), "PRET");
    }
    ~Gestionnaire()
    {
        mProcessus.terminate();
        mProcessus.waitForFinished(10000);
    }
    Gestionnaire(const Gestionnaire &) = delete;
    Gestionnaire &operator=(const Gestionnaire &) = delete;

    // The lines it has written since it was ready.
    QByteArray Sorties()
    {
        mProcessus.waitForReadyRead(200);
        return mProcessus.readAll();
    }

private:
    QProcess mProcessus;
};

class GestionnairePressePapiersX11 : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Each case starts without any selection of its own.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
    }
    static QClipboard *PressePapiers() { return QGuiApplication::clipboard(); }
};

TEST_F(GestionnairePressePapiersX11, TheManagerKeepsTheEntriesOnceTheProgramHasHandedThemOver)
{
    Gestionnaire gestionnaire {QString()};
    PressePapiers()->setText(kEcritures);
    PressePapiers()->setText(u"sélection"_s, QClipboard::Selection);
    ASSERT_TRUE(PressePapiers()->ownsClipboard());

    EXPECT_EQ(GestionnairePressePapiers::RemettreAuGestionnaire(std::chrono::seconds(5)), Issue::Remis);
    EXPECT_TRUE(gestionnaire.Sorties().contains("SAVE_TARGETS demandé"));
    // The manager owns the clipboard now and gives the same text back; the text selection was given up.
    EXPECT_TRUE(QTest::qWaitFor([] { return !PressePapiers()->ownsClipboard(); }, 5000));
    EXPECT_EQ(PressePapiers()->text(), kEcritures);
    EXPECT_FALSE(PressePapiers()->ownsSelection());
}

// The entries as the main window places them, held in UTF-8: the program knows it owns them by the very content it
// placed, and another program (the manager, here) gets the text byte for byte, accents, a letter beyond 16 bits,
// tabs and CR LF included.
TEST_F(GestionnairePressePapiersX11, EntriesHeldInUtf8ReachAnotherProgramAsTheirText)
{
    Gestionnaire gestionnaire {QString()};
    const QString texte
        = kEcritures + u"06/01/2024\tBQ\t512000\tÉté\tCafé \U0001F600\t0,00\t1200,00\tE\r\n"_s;
    const QPointer<QMimeData> donnees = ExportEcritures::DonneesPressePapiers(texte.toUtf8()).release();
    PressePapiers()->setMimeData(donnees);
    ASSERT_TRUE(PressePapiers()->ownsClipboard());
    EXPECT_EQ(PressePapiers()->mimeData(), donnees);

    EXPECT_EQ(GestionnairePressePapiers::RemettreAuGestionnaire(std::chrono::seconds(5)), Issue::Remis);
    EXPECT_TRUE(QTest::qWaitFor([] { return !PressePapiers()->ownsClipboard(); }, 5000));
    EXPECT_NE(PressePapiers()->mimeData(), donnees);
    EXPECT_EQ(PressePapiers()->text(), texte);
}

TEST_F(GestionnairePressePapiersX11, AManagerThatDoesNotSaveIsLeftAfterTheDelayWithNothingOwned)
{
    struct Cas
    {
        const char *mode;
        Issue issue;
    };
    for (const Cas &c : {Cas {"--muet", Issue::DelaiDepasse}, Cas {"--refus", Issue::Refuse}}) {
        Gestionnaire gestionnaire(QString::fromLatin1(c.mode));
        PressePapiers()->setText(kEcritures);
        PressePapiers()->setText(u"sélection"_s, QClipboard::Selection);
        EXPECT_EQ(GestionnairePressePapiers::RemettreAuGestionnaire(std::chrono::milliseconds(500)), c.issue)
            << c.mode;
        EXPECT_TRUE(gestionnaire.Sorties().contains("SAVE_TARGETS demandé")) << c.mode;
        // Nothing is left for the toolkit to hand over (and wait for) while it shuts down.
        EXPECT_FALSE(PressePapiers()->ownsClipboard()) << c.mode;
        EXPECT_FALSE(PressePapiers()->ownsSelection()) << c.mode;
    }
}

TEST_F(GestionnairePressePapiersX11, NothingIsAskedWithoutAManagerOrWithoutAClipboardOfItsOwn)
{
    PressePapiers()->setText(kEcritures);
    EXPECT_EQ(GestionnairePressePapiers::RemettreAuGestionnaire(std::chrono::milliseconds(500)),
        Issue::AucunGestionnaire);
    EXPECT_TRUE(PressePapiers()->ownsClipboard());

    Gestionnaire gestionnaire {QString()};
    PressePapiers()->clear(QClipboard::Clipboard);
    PressePapiers()->setText(u"sélection"_s, QClipboard::Selection);
    EXPECT_EQ(
        GestionnairePressePapiers::RemettreAuGestionnaire(std::chrono::milliseconds(500)), Issue::SansObjet);
    EXPECT_FALSE(gestionnaire.Sorties().contains("SAVE_TARGETS"));
    EXPECT_FALSE(PressePapiers()->ownsSelection());
}

} // namespace

// On the X11 display that xvfb-run gives; skipped (77) without one.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("Ignoré : pas d'affichage X11 (le test se lance sous xvfb-run).\n", stderr);
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
