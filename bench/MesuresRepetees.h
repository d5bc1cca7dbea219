#pragma once
// The figures of a benchmark taken once per iteration, reported as their least, median and greatest value
// ("<name>_min", "<name>_med", "<name>_max"), so that a row can give min / median / max of three runs; and the
// load average beside them ("charge_moyenne", the one-minute load average when the benchmark ends).
#include "ChargeMachine.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace MesuresRepetees {

inline void Resumer(benchmark::State &etat, const std::string &nom, std::vector<double> valeurs)
{
    if (valeurs.empty())
        return;
    std::sort(valeurs.begin(), valeurs.end());
    const std::size_t n = valeurs.size();
    const double mediane = n % 2 ? valeurs[n / 2] : (valeurs[n / 2 - 1] + valeurs[n / 2]) / 2;
    etat.counters[nom + "_min"] = valeurs.front();
    etat.counters[nom + "_med"] = mediane;
    etat.counters[nom + "_max"] = valeurs.back();
}

inline void NoterCharge(benchmark::State &etat)
{
    etat.counters["charge_moyenne"] = ChargeMachine::ChargeMoyenne();
}

} // namespace MesuresRepetees
