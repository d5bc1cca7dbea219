#pragma once

#include <QString>

// The administration password: the rules a new password must meet, its random salt, its salted PBKDF2 hash and
// the verification of a typed password. No state, no widget, no log, no database: the callers store the hash and
// the salt (ParametreRepository) and word their own messages. The password itself is never kept.
//
// Stored form: the hash is the 32-byte key of PBKDF2-HMAC-SHA-512 (210 000 iterations) over the password's UTF-8
// bytes exactly as typed, the salt 16 random bytes; both as lower-case hexadecimal. The hash function is fixed for
// good: a stored hash must stay verifiable.
namespace MotDePasse {

inline constexpr int LongueurMinimale = 8;
inline constexpr int Iterations = 210000;
inline constexpr int OctetsSel = 16;
inline constexpr int OctetsCle = 32;

// Empty when the new password is acceptable, else the message of the first rule it breaks (required; at least
// LongueurMinimale characters, counted as characters, not bytes nor UTF-16 units; not only white space).
QString ValiderNouveauMotDePasse(const QString &motDePasse);
// A new salt as 32 hexadecimal digits; empty when the system's random source gave nothing.
QString GenererSel();
// The key derived from the password (used unchanged) and the salt (hexadecimal), as 64 hexadecimal digits; empty
// when the salt is blank or not whole hexadecimal bytes, the password empty, or the derivation failed.
QString HacherMotDePasse(const QString &motDePasse, const QString &selHex);
// True when both texts have the same number of characters and match at every position, letter case ignored. The
// time taken does not depend on where a difference lies.
bool ComparerTempsConstant(const QString &a, const QString &b);
// True when the typed password hashes, with the stored salt, to the stored hash. False, without deriving, for a
// blank hash or salt or an empty entry.
bool VerifierMotDePasse(const QString &saisie, const QString &hashStocke, const QString &selStocke);

} // namespace MotDePasse
