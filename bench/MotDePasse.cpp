// Setting the administration password in the settings window, the first-run wizard's completion with a password,
// and the password prompt's check: the key derivation alone takes about a fifth of a second of processor. Measured: the longest gap of the
// window's event loop (SondeBoucle) from the press until the outcome is shown ("blocage_max_ms"; target: under
// 100 ms), and the whole time until then ("duree_ms").

#include "security/MotDePasse.h"

#include "SondeBoucle.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/MigrationRunner.h"
#include "ui/settings/WndMotDePasse.h"
#include "ui/settings/WndParametres.h"
#include "ui/settings/WndPremierLancement.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A migrated database in a folder of its own, as the program's data directory, for the life of the object.
class BaseDuBanc
{
public:
    BaseDuBanc()
    {
        Environnement::RepertoireDonnees = mDossier.path();
        Environnement::Base = Connexion::OuvrirBase(mDossier.path());
        if (!MigrationRunner(Environnement::Base).Appliquer())
            std::abort();
    }
    ~BaseDuBanc()
    {
        Environnement::Base.reset();
        Environnement::RepertoireDonnees.clear();
    }
    BaseDuBanc(const BaseDuBanc &) = delete;
    BaseDuBanc &operator=(const BaseDuBanc &) = delete;

private:
    QTemporaryDir mDossier;
};

// Over the iterations, the longest gap of the event loop during a click and what follows it until `fini` holds
// ("blocage_max_ms"), and the longest whole time of that click ("duree_ms").
class MesuresClic
{
public:
    void Mesurer(const std::function<void()> &action, const std::function<bool()> &fini)
    {
        QElapsedTimer chrono;
        chrono.start();
        mBlocageMax = std::max(mBlocageMax, mSonde.Mesurer(action, fini));
        mDuree = std::max(mDuree, static_cast<double>(chrono.nsecsElapsed()) / 1e6);
    }

    void Publier(benchmark::State &etat) const
    {
        etat.counters["blocage_max_ms"] = mBlocageMax;
        etat.counters["duree_ms"] = mDuree;
    }

private:
    SondeBoucle mSonde;
    double mBlocageMax = 0;
    double mDuree = 0;
};

void BM_AppliquerMotDePasse(benchmark::State &etat)
{
    const BaseDuBanc base;
    MesuresClic mesures;
    QString issue;
    for (auto _ : etat) {
        WndParametres fenetre;
        fenetre.show();
        fenetre.ChampNouveauMdp()->setText(u"Secret-2024"_s);
        fenetre.ChampConfirmationMdp()->setText(u"Secret-2024"_s);
        mesures.Mesurer([&] { fenetre.BoutonAppliquerMdp()->click(); },
            [&] { return !fenetre.ErreurMdp()->text().isEmpty(); });
        issue = fenetre.ErreurMdp()->text();
    }
    if (issue != u"Mot de passe enregistré."_s) {
        etat.SkipWithError("the password was not stored");
        return;
    }
    mesures.Publier(etat);
}
BENCHMARK(BM_AppliquerMotDePasse)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TerminerAssistantAvecMotDePasse(benchmark::State &etat)
{
    const BaseDuBanc base;
    MesuresClic mesures;
    bool termine = true;
    int numero = 0;
    for (auto _ : etat) {
        WndPremierLancement fenetre;
        fenetre.show();
        fenetre.BoutonSuivant()->click();
        fenetre.ChampMdp()->setText(u"Secret-2024"_s);
        fenetre.ChampConfirmation()->setText(u"Secret-2024"_s);
        fenetre.BoutonSuivant()->click();
        fenetre.ChampRaisonSociale()->setText(u"Boulangerie "_s + QString::number(++numero));
        fenetre.BoutonSuivant()->click();
        fenetre.ChampNomJournal()->setText(u"Banque Populaire"_s);
        fenetre.ChampCodeJournal()->setText(u"BP"_s);
        fenetre.BoutonSuivant()->click();
        if (fenetre.PanneauEtapes()->currentIndex() != 4) {
            etat.SkipWithError("the recapitulation was not reached");
            return;
        }
        mesures.Mesurer([&] { fenetre.BoutonSuivant()->click(); },
            [&] { return !fenetre.isVisible() || !fenetre.MessageErreur()->text().isEmpty(); });
        termine = termine && fenetre.Termine();
    }
    if (!termine) {
        etat.SkipWithError("the completion failed");
        return;
    }
    mesures.Publier(etat);
}
BENCHMARK(BM_TerminerAssistantAvecMotDePasse)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VerifierMotDePasse(benchmark::State &etat)
{
    Parametre parametrage;
    parametrage.MotDePasseSel = MotDePasse::GenererSel();
    parametrage.MotDePasseHash = MotDePasse::HacherMotDePasse(u"Secret-2024"_s, parametrage.MotDePasseSel);
    SondeBoucle sonde;
    double blocageMax = 0;
    bool autorise = true;
    for (auto _ : etat) {
        WndMotDePasse fenetre;
        fenetre.Preparer(parametrage);
        fenetre.show();
        fenetre.ChampSaisie()->setText(u"Secret-2024"_s);
        blocageMax = std::max(blocageMax,
            sonde.Mesurer([&] { fenetre.BoutonValider()->click(); }, [&] { return !fenetre.isVisible(); }));
        autorise = autorise && fenetre.Autorise();
    }
    if (!autorise) {
        etat.SkipWithError("the password was not accepted");
        return;
    }
    etat.counters["blocage_max_ms"] = blocageMax;
}
BENCHMARK(BM_VerifierMotDePasse)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
