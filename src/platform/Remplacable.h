#pragma once

#include <optional>
#include <utility>

// A value of the system (the clock, the version numbers, a folder) that the tests may put another in place of.
// Not synchronised: it is replaced before the code that reads it runs, and given back after.
template <typename T> class Remplacable
{
public:
    constexpr Remplacable() = default;

    // The replacement when one is set, else what `systeme` answers.
    template <typename F> T Lire(F &&systeme) const
    {
        if (mValeur)
            return *mValeur;
        return systeme();
    }

    // The replacement, std::nullopt when the system's value stands.
    const std::optional<T> &Valeur() const { return mValeur; }

    // Sets the replacement; std::nullopt gives the system's value back.
    void Remplacer(std::optional<T> valeur) { mValeur = std::move(valeur); }

private:
    std::optional<T> mValeur;
};
