#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ClientHttp;

// Finds out whether a newer release has been published: fetches the version file from the maker's web site,
// compares its version with the installed one and, when it is newer, offers to open the download page, to
// postpone, or to ignore that version for the silent checks (remembered in the configuration file).
//
// One check at a time, on the user-interface thread. A silent check speaks only to propose a newer version that
// the user has not set aside; a check on request always answers. Every check that starts logs its outcome.
namespace MiseAJour {

// Starts a check and returns at once; the outcome arrives later through the event loop. Does nothing at all while
// a check is under way (the running check keeps its own silent flag). Without an update site a silent check does
// nothing and a check on request says that no site is set and where to set it; a site that is not an https
// address is refused the same way, and logged once. `apres`, when given, runs once a dialog that the check showed
// has closed (now or when the outcome arrives); never when the check showed none.
void VerifierMiseAJour(bool silencieux, std::function<void()> apres = nullptr);

// The published version found in the version file's text: the first line, blank lines and "#" comments left
// aside, that holds a digit, after "=" when it has one and without a leading "v": its digits and points from the
// first digit on. Empty when no line holds one.
QString ExtraireVersion(const QString &texte);
// -1, 0 or 1 as version a is older than, the same as or newer than b, part by part as numbers; a missing or empty
// part counts as 0, only a part's leading digits count.
int ComparerVersions(const QString &a, const QString &b);
// The value of part i (0 past the last part, for an empty one or one not starting with a digit). A value too
// large for 64 bits stays at the largest one.
qint64 ValeurSegmentVersion(const QStringList &parties, qint64 i);

// The version file's address and the download page's address, on the installation's update site: the key Site of
// the section MISEAJOUR of the configuration file, else the site given by the build (empty unless the build sets
// one). Only an https address of a host, without path, is accepted. Both are empty when there is no site.
QString AdresseFichierVersion();
QString AdressePageTelechargement();

// The version the user chose to ignore (section MISEAJOUR, key VersionEcartee), trimmed; empty without a
// configuration. An unreadable configuration file raises ErreurEntreeSortie.
QString LireVersionEcartee();
// Stores the ignored version in the configuration file. A failure is logged, never shown; nothing is stored
// without a configuration.
void MemoriserVersionEcartee(const QString &version);

// True while a check is under way.
bool VerificationEnCours();

// For tests: the maker of the HTTP client of each check (nullptr puts back ClientHttpQt), the site given by the
// build instead of the built-in one (std::nullopt puts it back), and a return to the idle state without any check
// under way (a refused site is then logged again).
void RemplacerClientHttp(std::function<std::unique_ptr<ClientHttp>()> fabrique);
void RemplacerSiteConstruction(std::optional<QString> site);
void Reinitialiser();

} // namespace MiseAJour
