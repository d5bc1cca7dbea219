#include "ui/common/Dialogues.h"

#include "ui/common/DialoguesQt.h"

namespace {
std::shared_ptr<Dialogues> &Installes()
{
    static std::shared_ptr<Dialogues> dialogues;
    return dialogues;
}
} // namespace

Dialogues::~Dialogues() = default;

Dialogues &Dialogues::Courant()
{
    auto &installes = Installes();
    if (!installes)
        installes = std::make_shared<DialoguesQt>();
    return *installes;
}

void Dialogues::Installer(std::shared_ptr<Dialogues> dialogues)
{
    Installes() = std::move(dialogues);
}
