#include "OutilsRegles.h"
#include "support/BaseTenueAilleurs.h"
#include "support/ClavierFenetres.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/rules/WndVentilations.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;
using TestSupport::BaseTenueAilleurs;
using TestSupport::EnvironnementFenetres;

namespace {

const QString kTouchesEcartees
    = u"Les touches tapées pendant l'enregistrement n'ont pas été prises en compte."_s;

struct Regle
{
    QString MotCle;
    QString Compte;
};

const QList<Regle> kRegles {
    {u"CARTE"_s, u"512000"_s},
    {u"URSSAF"_s, u"431000"_s},
    {u"SNCF"_s, u"625100"_s},
    {u"ORANGE"_s, u"626000"_s},
    {u"BOUYGUES"_s, u"626100"_s},
    {u"EDF GAZ"_s, u"606100"_s},
    {u"LOYER"_s, u"613200"_s},
    {u"AMAZON"_s, u"606400"_s},
    {u"TOTAL"_s, u"625600"_s},
    {u"FREE"_s, u"626200"_s},
};

// Another workstation writing to the shared database: a row committed every 20 ms, from its own connection, until
// the object goes. A commit refused by a lock held elsewhere is simply tried again.
class AutrePosteQuiEcrit
{
public:
    explicit AutrePosteQuiEcrit(const QString &fichier)
        : mBase(Connexion::Ouvrir(fichier, false))
    {
        mBase->Executer("CREATE TABLE IF NOT EXISTS autre_poste (n INTEGER)");
        mFil = std::thread([this] {
            while (!mFin) {
                try {
                    mBase->Executer("INSERT INTO autre_poste (n) VALUES (1)");
                } catch (...) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~AutrePosteQuiEcrit()
    {
        mFin = true;
        mFil.join();
    }
    AutrePosteQuiEcrit(const AutrePosteQuiEcrit &) = delete;
    AutrePosteQuiEcrit &operator=(const AutrePosteQuiEcrit &) = delete;

private:
    std::shared_ptr<Connexion> mBase;
    std::atomic<bool> mFin {false};
    std::thread mFil;
};

// A fast typist at the rules window: rule after rule, the keyword, Tab, the account, Return, one key every 20 ms,
// queued to the window as the keyboard's are, whatever the window is doing. `avantTouche` may hold
// a key back for a tick (answers false). The typist stops once the window says that a save failed, as a user who
// reads it does.
class Dactylo
{
public:
    Dactylo(QWidget *fenetre, const QList<Regle> &regles)
        : mFenetre(fenetre)
    {
        for (qsizetype r = 0; r < regles.size(); ++r) {
            for (const QChar c : regles[r].MotCle)
                mTouches.append({c, r, false});
            mTouches.append({u'\t', r, false});
            for (const QChar c : regles[r].Compte)
                mTouches.append({c, r, false});
            mTouches.append({u'\r', r, true});
        }
        QObject::connect(&mMinuterie, &QTimer::timeout, [this] { Frapper(); });
    }

    std::function<bool(qsizetype regle, bool entree)> AvantTouche;

    void Commencer() { mMinuterie.start(20); }
    bool Fini() const { return !mMinuterie.isActive(); }

private:
    struct Touche
    {
        QChar Caractere;
        qsizetype Regle;
        bool Entree;
    };

    void Frapper()
    {
        const QString message = Controle<QLabel>(*mFenetre, "MessageErreur")->text();
        if (mSuivante >= mTouches.size() || (!message.isEmpty() && !message.startsWith(u"Enregistré."_s))) {
            mMinuterie.stop();
            return;
        }
        const Touche &touche = mTouches[mSuivante];
        if (AvantTouche && !AvantTouche(touche.Regle, touche.Entree))
            return;
        ++mSuivante;
        // Queued like the window system's events, so that they arrive while the window waits too; the window
        // hands each to the control that has its focus when it comes.
        const int code = touche.Caractere == u'\t' ? Qt::Key_Tab
            : touche.Caractere == u'\r'            ? Qt::Key_Return
                                                   : QTest::asciiToKey(touche.Caractere.toLatin1());
        const QString texte(touche.Caractere);
        QWindow *fenetre = mFenetre->windowHandle();
        QCoreApplication::postEvent(fenetre, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, texte));
        QCoreApplication::postEvent(fenetre, new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, texte));
    }

    QWidget *mFenetre;
    QList<Touche> mTouches;
    qsizetype mSuivante = 0;
    QTimer mMinuterie;
};

struct Fenetre
{
    explicit Fenetre(EnvironnementFenetres &env)
    {
        Alpha = NouveauDossier(env, u"Alpha"_s);
        Regles = std::make_unique<WndVentilations>();
        Regles->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Regles->TravailEnCours(); }, 60000));
        EXPECT_TRUE(TestSupport::DonnerFocus(Controle<QLineEdit>(*Regles, "ChampMotCle")));
    }
    // The window has nothing left to do: no wait, no work, and the keys typed all delivered.
    bool AuRepos() const { return !AttenteFenetre::AttenteEnCours() && !Regles->TravailEnCours(); }

    qint64 Alpha = 0;
    std::unique_ptr<WndVentilations> Regles;
};

QStringList Attendues(qsizetype nombre)
{
    QStringList lignes;
    for (qsizetype r = 0; r < nombre; ++r)
        lignes.append(kRegles[r].MotCle % u"|"_s % kRegles[r].Compte % u"|"_s % QString::number(r + 1));
    return lignes;
}

} // namespace

// Rules typed at a key every 20 ms while another workstation commits a row every 20 ms: the saves wait on its
// commits, and the keys typed meanwhile reach the fields once each save is over. Every rule is stored exactly as
// typed, in order, and the fields are empty at the end.
TEST(FrappeRapideRegles, ChaqueRegleTapeePendantLesEnregistrementsEstStockeeTelleQuelle)
{
    EnvironnementFenetres env;
    Fenetre f(env);
    const AutrePosteQuiEcrit autrePoste(env.Base().Chemin());
    Dactylo dactylo(f.Regles.get(), kRegles);
    dactylo.Commencer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dactylo.Fini(); }, 120000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return f.AuRepos() && ReglesStockees(env, f.Alpha).size() >= kRegles.size(); }, 60000));
    EXPECT_EQ(ReglesStockees(env, f.Alpha), Attendues(kRegles.size()));
    EXPECT_EQ(Controle<QLabel>(*f.Regles, "MessageErreur")->text(), QString());
    EXPECT_EQ(Controle<QLineEdit>(*f.Regles, "ChampMotCle")->text(), QString());
    EXPECT_EQ(Controle<QLineEdit>(*f.Regles, "ChampCompte")->text(), QString());
    EXPECT_TRUE(f.Regles->isVisible());
}

// The same typist, while another workstation holds the database past the busy wait from the third rule's Return:
// that save fails and says so, with the keys typed during it, which are dropped. Nothing half-typed is stored: the
// rules saved before are whole, the failed rule stays in the fields as typed, and no later rule is stored.
TEST(FrappeRapideRegles, UnEnregistrementQuiEchoueDitQueLesTouchesTapeesSontPerdues)
{
    EnvironnementFenetres env;
    Fenetre f(env);
    const AutrePosteQuiEcrit autrePoste(env.Base().Chemin());
    BaseTenueAilleurs tenue(env.Base().Chemin());
    Dactylo dactylo(f.Regles.get(), kRegles);
    dactylo.AvantTouche = [&](qsizetype regle, bool entree) {
        if (regle != 2 || !entree || tenue.Tenue())
            return true;
        // Held once the second rule is stored and the window is idle, so that the third rule's save meets it.
        if (!f.AuRepos() || ReglesStockees(env, f.Alpha).size() < 2)
            return false;
        tenue.Tenir();
        return true;
    };
    dactylo.Commencer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dactylo.Fini(); }, 120000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.AuRepos(); }, 60000));
    tenue.Relacher();
    const QString message = Controle<QLabel>(*f.Regles, "MessageErreur")->text();
    EXPECT_TRUE(message.contains(u"occupée"_s)) << message.toStdString();
    EXPECT_TRUE(message.endsWith(kTouchesEcartees)) << message.toStdString();
    EXPECT_EQ(ReglesStockees(env, f.Alpha), Attendues(2));
    EXPECT_EQ(Controle<QLineEdit>(*f.Regles, "ChampMotCle")->text(), kRegles[2].MotCle);
    EXPECT_EQ(Controle<QLineEdit>(*f.Regles, "ChampCompte")->text(), kRegles[2].Compte);
    // The dropped keys never reach the window afterwards either.
    QTest::qWait(100);
    EXPECT_EQ(Controle<QLineEdit>(*f.Regles, "ChampCompte")->text(), kRegles[2].Compte);
    EXPECT_EQ(ReglesStockees(env, f.Alpha), Attendues(2));
}

// Return held down on a typed rule: the press saves it, and the key's auto-repeat, during the save and after it,
// neither saves the rule again nor, the fields now empty, closes the window. The repeats come as a display sends
// them: release and press pairs marked as repeats, the same pairs unmarked but at one time (what the toolkit gives
// on X), or presses alone (detectable auto-repeat).
TEST(FrappeRapideRegles, EntreeMaintenueEnregistreUneSeuleRegle)
{
    enum class Repetition { PairesMarquees, PairesAuMemeInstant, AppuisSeuls };
    // Past any time the toolkit gave before, so that each key's time is the test's.
    static quint64 temps = 1'000'000'000;
    for (const Repetition repetition :
        {Repetition::PairesMarquees, Repetition::PairesAuMemeInstant, Repetition::AppuisSeuls}) {
        SCOPED_TRACE(static_cast<int>(repetition));
        EnvironnementFenetres env;
        Fenetre f(env);
        Controle<QLineEdit>(*f.Regles, "ChampMotCle")->setText(u"CARTE"_s);
        Controle<QLineEdit>(*f.Regles, "ChampCompte")->setText(u"512000"_s);
        ASSERT_TRUE(TestSupport::DonnerFocus(Controle<QLineEdit>(*f.Regles, "ChampCompte")));
        QWindow *fenetre = f.Regles->windowHandle();
        const auto envoyer = [fenetre](QEvent::Type type, bool marquee) {
            QKeyEvent touche(type, Qt::Key_Return, Qt::NoModifier, u"\r"_s, marquee);
            touche.setTimestamp(temps);
            QCoreApplication::sendEvent(fenetre, &touche);
        };
        const auto repeter = [&] {
            temps += 40;
            if (repetition != Repetition::AppuisSeuls)
                envoyer(QEvent::KeyRelease, repetition == Repetition::PairesMarquees);
            envoyer(QEvent::KeyPress, repetition == Repetition::PairesMarquees);
        };
        // The save meets a lock, released once the key has repeated during the wait.
        BaseTenueAilleurs tenue(env.Base().Chemin());
        tenue.Tenir();
        int repetitions = 0;
        QTimer repete;
        QObject::connect(&repete, &QTimer::timeout, [&] {
            if (!AttenteFenetre::AttenteEnCours())
                return;
            repeter();
            if (++repetitions == 3) {
                repete.stop();
                tenue.Relacher();
            }
        });
        repete.start(30);
        temps += 5000;
        envoyer(QEvent::KeyPress, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.AuRepos(); }, 60000));
        EXPECT_EQ(repetitions, 3);
        // Still held after the save: the key goes on repeating, then is released.
        for (int i = 0; i < 3; ++i) {
            repeter();
            QCoreApplication::processEvents();
        }
        temps += 100;
        envoyer(QEvent::KeyRelease, false);
        QCoreApplication::processEvents();
        EXPECT_EQ(ReglesStockees(env, f.Alpha), QStringList {u"CARTE|512000|1"_s});
        EXPECT_TRUE(f.Regles->isVisible());
        EXPECT_EQ(Controle<QLabel>(*f.Regles, "MessageErreur")->text(), QString());
        EXPECT_EQ(Controle<QLineEdit>(*f.Regles, "ChampCompte")->text(), QString());
        // A new press of Return, the fields empty, closes the window as ever.
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_FALSE(f.Regles->isVisible());
    }
}
