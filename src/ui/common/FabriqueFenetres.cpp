/*
 * Holds the installed window factory in one function-local shared pointer, which Installer
 * replaces or clears and Courante reads.
 */
#include "ui/common/FabriqueFenetres.h"

#include "records/Erreurs.h"

using namespace Qt::Literals::StringLiterals;

namespace {
std::shared_ptr<FabriqueFenetres> &Installee()
{
    static std::shared_ptr<FabriqueFenetres> fabrique;
    return fabrique;
}
} // namespace

FabriqueFenetres::~FabriqueFenetres() = default;

FabriqueFenetres &FabriqueFenetres::Courante()
{
    auto &installee = Installee();
    if (!installee)
        throw ErreurObjetNul(u"FabriqueFenetres : aucune fabrique de fenêtres n'est installée."_s);
    // A later Installer can release the factory this reference points to.
    return *installee;
}

void FabriqueFenetres::Installer(std::shared_ptr<FabriqueFenetres> fabrique)
{
    Installee() = std::move(fabrique);
}
