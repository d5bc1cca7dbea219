/*
 * Turns an exception that reached the top uncaught into a log line and a report window.
 * DecrireErreur rethrows the stored exception to read its demangled class name, its message and,
 * for an Erreur, its call stack. MessagePourUtilisateur maps that class name to a sentence for the
 * user through the Genres table, and RapportTechnique builds the multi-line technical text.
 * TraiterExceptionNonRattrapee chains the three, logs the report's first line, and opens the
 * report window unless one is already being built or shown, which the RapportEnCours flag held by
 * MarqueRapport tracks.
 */
#include "app/Demarrage.h"
#include "records/Erreurs.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"

#include <cxxabi.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

namespace Demarrage {

// Errors that no code caught.

namespace {

// Gives the readable C++ name through the Itanium ABI demangler. A null type, when nothing is
// current in a catch-all, yields the fixed "unknown exception" text. A failed demangling, meaning
// a non-zero etat or a null result, falls back to the raw mangled name.
QString NomDuType(const std::type_info *type)
{
    if (!type)
        return u"exception inconnue"_s;
    int etat = 0;
    // The demangler allocates its result with malloc, so the buffer is held by a unique_ptr that
    // releases it with std::free on every return path.
    std::unique_ptr<char, decltype(&std::free)> nom(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &etat), &std::free);
    return QString::fromUtf8(etat == 0 && nom ? nom.get() : type->name());
}

// One kind of error: the exact demangled class names that select it, and the message shown to the
// user for it.
struct Genre
{
    QStringList Types;
    QString Message;
};

// The kinds recognised by the exact name of the error's own class, in the order they are tried.
const QList<Genre> &Genres()
{
    // Built once on the first call, as a function-local static whose initialisation the language
    // guarantees happens only once, and kept for the life of the program.
    static const QList<Genre> genres {
        {{u"ErreurHorsLimites"_s, u"std::out_of_range"_s},
            u"Le traitement en cours a été interrompu : une donnée attendue est absente."_s},
        {{u"ErreurObjetNul"_s},
            u"Le traitement en cours a été interrompu : un élément nécessaire n'était pas disponible."_s},
        {{u"ErreurEntreeSortie"_s},
            u"Un fichier n'a pas pu être lu ou écrit. Vérifiez que le fichier existe, qu'il n'est pas ouvert "
            u"dans un autre programme, et que vous avez les droits nécessaires."_s},
        {{u"ErreurBaseDeDonnees"_s},
            u"La base de données a refusé l'opération. Aucune modification n'a été enregistrée."_s},
        {{u"ErreurOperationNonSupportee"_s},
            u"Une opération non autorisée a été tentée. Le traitement est interrompu."_s},
        {{u"std::bad_alloc"_s},
            u"La mémoire disponible est insuffisante pour poursuivre. Fermez d'autres applications, puis "
            u"recommencez."_s},
    };
    return genres;
}

// True while the error-report window is being created or shown: an error raised meanwhile (through the window's
// own event loop) is only logged.
bool RapportEnCours = false;

// Scope guard for RapportEnCours: it sets the flag when built and clears it when destroyed, so the
// flag drops even when opening the report window throws. Copying is deleted so that a single guard
// owns the flag.
class MarqueRapport
{
public:
    MarqueRapport() { RapportEnCours = true; }
    ~MarqueRapport() { RapportEnCours = false; }
    MarqueRapport(const MarqueRapport &) = delete;
    MarqueRapport &operator=(const MarqueRapport &) = delete;
};

} // namespace

// Rethrowing is the only portable way to inspect an exception_ptr. The clauses are tried in order,
// so Erreur is matched before the general std::exception clause. For anything else, only the type
// the ABI reports as current is known. A null pointer gives no description.
std::optional<ErreurDecrite> DecrireErreur(const std::exception_ptr &erreur)
{
    if (!erreur)
        return std::nullopt;
    ErreurDecrite decrite;
    try {
        std::rethrow_exception(erreur);
    } catch (const Erreur &e) {
        decrite.NomType = NomDuType(&typeid(e));
        decrite.Message = e.Message();
        decrite.Pile = e.PileAppels();
    } catch (const std::exception &e) {
        // typeid on the caught std::exception reference yields the thrown object's dynamic type.
        // For example, a thrown std::out_of_range is named std::out_of_range, which is the exact
        // name the Genres table looks up.
        decrite.NomType = NomDuType(&typeid(e));
        decrite.Message = QString::fromUtf8(e.what());
    } catch (...) {
        decrite.NomType = NomDuType(abi::__cxa_current_exception_type());
    }
    return decrite;
}

// Text up to the first newline, or the whole text when it has none. For a report, this is its
// "Type : …" line.
QString PremiereLigne(const QString &texte)
{
    const qsizetype fin = texte.indexOf(u'\n');
    return fin < 0 ? texte : texte.left(fin);
}

// Lookup is by exact name only: a subclass of a listed type, or a differently spelled name, falls
// through to the generic message. The first Genre that matches wins.
QString MessagePourUtilisateur(const std::optional<ErreurDecrite> &erreur)
{
    if (!erreur)
        return u"Une erreur inattendue est survenue."_s;
    for (const Genre &genre : Genres()) {
        if (genre.Types.contains(erreur->NomType))
            return genre.Message;
    }
    return u"Une erreur inattendue est survenue. Le traitement en cours a été interrompu."_s;
}

// Lines, in order: the type; the message, only when it is non-empty; the version; a blank line;
// then either the call stack, each entry indented by two spaces, or a note that none is available.
// A null description gives one fixed sentence.
QString RapportTechnique(const std::optional<ErreurDecrite> &erreur)
{
    if (!erreur)
        return u"Exception non identifiée."_s;
    QStringList lignes;
    lignes << u"Type : "_s + erreur->NomType;
    if (!erreur->Message.isEmpty())
        lignes << u"Message : "_s + erreur->Message;
    lignes << u"Version : Quillmare "_s + Environnement::VersionCourte();
    lignes << QString();
    if (erreur->Pile.isEmpty()) {
        lignes << u"Pile d'appels : non disponible sur cette "_s + u"version de l'exécutable."_s;
    } else {
        lignes << u"Pile d'appels :"_s;
        for (const QString &entree : erreur->Pile)
            lignes << u"  "_s + entree;
    }
    return lignes.join(u'\n');
}

// Returns true on every path. The log line is written before the flag is checked, so an error
// raised while a report is open is still recorded even though no second window opens.
bool TraiterExceptionNonRattrapee(const std::exception_ptr &erreur)
{
    const std::optional<ErreurDecrite> decrite = DecrireErreur(erreur);
    const QString rapport = RapportTechnique(decrite);
    Environnement::JournaliserErreur(u"Exception non rattrapée | "_s + PremiereLigne(rapport));
    if (RapportEnCours)
        return true;

    // The flag stays set until this function returns, covering the window's creation and any event
    // loop it runs.
    MarqueRapport marque;
    const QString message = MessagePourUtilisateur(decrite);
    try {
        FabriqueFenetres::Courante().OuvrirRapportErreur(message, rapport);
    } catch (...) {
        Dialogues::Courant().Message(
            nullptr, u"Quillmare a rencontré une erreur inattendue."_s + u"\n\n"_s + message);
    }
    return true;
}

} // namespace Demarrage
