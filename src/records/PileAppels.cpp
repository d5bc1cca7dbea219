#include "records/PileAppels.h"

#include <cstdlib>
#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kProfondeurMax = 64;

template <typename T> using Libere = std::unique_ptr<T, decltype(&std::free)>;

// Only the program's own files are read: no separate debugging file is looked for, so that nothing is ever
// fetched from a debuginfod server while a report is being written.
int SansFichierDebogage(
    Dwfl_Module *, void **, const char *, Dwarf_Addr, const char *, const char *, GElf_Word, char **)
{
    return -1;
}

// The source file and line of the address inside the function that its symbol names. Where the compiler
// copied other functions into that one (inlining), the line table gives the line inside the copied code; the
// place of the outermost copy in the named function is taken instead.
std::pair<QString, int> Emplacement(Dwfl_Module *module, Dwarf_Addr adresse)
{
    Dwfl_Line *ligne = dwfl_module_getsrc(module, adresse);
    int numero = 0;
    const char *source = ligne ? dwfl_lineinfo(ligne, nullptr, &numero, nullptr, nullptr, nullptr) : nullptr;
    std::pair<QString, int> emplacement {QString::fromUtf8(source ? source : ""), numero};

    Dwarf_Addr biais = 0;
    Dwarf_Die *unite = dwfl_module_addrdie(module, adresse, &biais);
    Dwarf_Die *portees = nullptr;
    const int n = unite ? dwarf_getscopes(unite, adresse - biais, &portees) : 0;
    const Libere<Dwarf_Die> liberePortees(portees, &std::free);
    Dwarf_Die *copie = nullptr;
    for (int i = 0; i < n; ++i) {
        if (dwarf_tag(&portees[i]) == DW_TAG_inlined_subroutine)
            copie = &portees[i];
    }
    Dwarf_Attribute attribut;
    Dwarf_Word indiceFichier = 0;
    Dwarf_Word ligneAppel = 0;
    Dwarf_Files *fichiers = nullptr;
    size_t nombre = 0;
    if (copie && dwarf_formudata(dwarf_attr(copie, DW_AT_call_file, &attribut), &indiceFichier) == 0
        && dwarf_formudata(dwarf_attr(copie, DW_AT_call_line, &attribut), &ligneAppel) == 0
        && dwarf_getsrcfiles(unite, &fichiers, &nombre) == 0 && indiceFichier < nombre) {
        if (const char *appel = dwarf_filesrc(fichiers, indiceFichier, nullptr, nullptr))
            emplacement = {QString::fromUtf8(appel), int(ligneAppel)};
    }
    return emplacement;
}

// The function holding the address and, when the program carries its line table, its file name and line.
QString DecrireAdresse(Dwfl *session, Dwarf_Addr adresse)
{
    Dwfl_Module *module = dwfl_addrmodule(session, adresse);
    const char *symbole = module ? dwfl_module_addrname(module, adresse) : nullptr;
    if (!symbole)
        return QString();
    int etat = 0;
    const Libere<char> demele(abi::__cxa_demangle(symbole, nullptr, nullptr, &etat), &std::free);
    QString texte = QString::fromUtf8(etat == 0 && demele ? demele.get() : symbole);
    const auto [fichier, numero] = Emplacement(module, adresse);
    if (!fichier.isEmpty() && numero > 0)
        texte += u" ("_s + fichier.mid(fichier.lastIndexOf(u'/') + 1) + u':' + QString::number(numero) + u')';
    return texte;
}

} // namespace

namespace PileAppels {

QList<quintptr> Capturer(const void *depuis)
{
    void *brutes[kProfondeurMax];
    const int n = backtrace(brutes, kProfondeurMax);
    // Frame 0 is this function; the frames up to the one returning to `depuis` record the error itself.
    int premiere = 1;
    for (int i = 1; i < n; ++i) {
        if (brutes[i] == depuis) {
            premiere = i;
            break;
        }
    }
    QList<quintptr> adresses;
    for (int i = premiere; i < n; ++i)
        adresses << reinterpret_cast<quintptr>(brutes[i]);
    return adresses;
}

QStringList Decrire(const QList<quintptr> &adresses)
{
    QStringList pile;
    if (adresses.isEmpty())
        return pile;
    pile.reserve(adresses.size());

    char *cheminDebogage = nullptr;
    Dwfl_Callbacks rappels = {};
    rappels.find_elf = dwfl_linux_proc_find_elf;
    rappels.find_debuginfo = SansFichierDebogage;
    rappels.debuginfo_path = &cheminDebogage;
    const std::unique_ptr<Dwfl, decltype(&dwfl_end)> session(dwfl_begin(&rappels), &dwfl_end);
    Dwfl *modules = session.get();
    if (modules) {
        // The modules mapped into the process, read from its memory map.
        dwfl_report_begin(modules);
        const bool rapporte = dwfl_linux_proc_report(modules, getpid()) == 0;
        if (dwfl_report_end(modules, nullptr, nullptr) != 0 || !rapporte)
            modules = nullptr;
    }

    // Each address is the return address into its caller: one byte before it lies in the call, so the line is the
    // call's, not the next statement's.
    bool nonDecrites = false;
    for (const quintptr adresse : adresses) {
        const QString texte = modules && adresse > 0 ? DecrireAdresse(modules, adresse - 1) : QString();
        nonDecrites = nonDecrites || texte.isEmpty();
        pile << texte;
    }
    if (!nonDecrites)
        return pile;

    // The system's description of the frames left: module, offset and address.
    std::vector<void *> brutes;
    brutes.reserve(adresses.size());
    for (const quintptr adresse : adresses)
        brutes.push_back(reinterpret_cast<void *>(adresse));
    const Libere<char *> symboles(backtrace_symbols(brutes.data(), int(brutes.size())), &std::free);
    for (qsizetype i = 0; i < pile.size(); ++i) {
        if (!pile[i].isEmpty())
            continue;
        pile[i] = symboles ? QString::fromLocal8Bit(symboles.get()[i])
                           : u"0x"_s + QString::number(adresses[i], 16);
    }
    return pile;
}

} // namespace PileAppels
