/*
 * Wraps one prepared SQLite statement: it binds values to its placeholders, steps through its rows
 * and reads columns of the current row, and turns every engine code other than success into
 * ErreurBaseDeDonnees. Each public call first runs VerifierOuverte, so a statement already
 * finalised throws before the engine is touched. Two flags carry the state between calls: mEnCours
 * says the statement was stepped since its last reset, so binding or Executer rewinds it first,
 * and mSurUneLigne says the last step gave a row, which every column read requires. Texts are
 * bound SQLITE_STATIC from the per-placeholder buffers in mTampons, which must outlive their
 * binding.
 */
#include "storage/Requete.h"

#include "records/Erreurs.h"
#include "storage/Connexion.h"

#include <QStringEncoder>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Folds ASCII letters only, so "Id" matches "ID" and "id", while non-ASCII letters must match byte
// for byte. Names of different lengths never match.
bool NomsEgaux(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// The placeholder count is read from the prepared statement, and mTampons gets one empty buffer
// per placeholder, so mInstruction must be initialised before both, as the member order ensures.
Requete::Requete(std::shared_ptr<const Connexion> connexion, std::unique_lock<std::recursive_mutex> verrou,
    PoigneesSqlite::Instruction instruction)
    : mConnexion(std::move(connexion))
    , mVerrou(std::move(verrou))
    , mInstruction(std::move(instruction))
    , mNombreParametres(sqlite3_bind_parameter_count(mInstruction.get()))
    , mTampons(static_cast<size_t>(mNombreParametres))
{
}

Requete::Requete(Requete &&autre) noexcept = default;

// Member-wise assignment would release the old connection before the old statement is finalised: the old
// statement is destroyed whole first, in the members' order, then the other one moved in.
Requete &Requete::operator=(Requete &&autre) noexcept
{
    // Without this check, self-assignment would destroy the object it is about to move from.
    if (this != &autre) {
        std::destroy_at(this);
        std::construct_at(this, std::move(autre));
    }
    return *this;
}

// Finalising is safe even after the connection was closed: the engine keeps a closed connection alive until
// its last statement is finalised.
Requete::~Requete() = default;

void Requete::VerifierOuverte() const
{
    if (!mInstruction)
        throw ErreurBaseDeDonnees(u"requête inutilisable"_s);
    mConnexion->PoigneeOuverte();
}

void Requete::Echouer(int code)
{
    // The message is taken before the reset, so that it describes this failure. Without an open
    // handle, only the generic text of the code is available.
    QString message = mConnexion->mDb
        ? mConnexion->MessageMoteur(sqlite3_stmt_readonly(mInstruction.get()) != 0)
        : QString::fromUtf8(sqlite3_errstr(code));
    // After the reset the statement is rewound, so a caller that caught the error can bind and run
    // it again. Both flags are cleared to match.
    sqlite3_reset(mInstruction.get());
    mEnCours = false;
    mSurUneLigne = false;
    throw ErreurBaseDeDonnees(message);
}

void Requete::DebuterLiaison(int nombreValeurs)
{
    VerifierOuverte();
    // For example, a text with two "?" given three values throws "la requête attend 2 valeurs, 3
    // données" before anything is bound.
    if (nombreValeurs != mNombreParametres)
        throw ErreurBaseDeDonnees(u"la requête attend "_s + QString::number(mNombreParametres)
            + u" valeurs, "_s + QString::number(nombreValeurs) + u" données"_s);
    // The engine refuses to bind to a statement that has been stepped and not reset, so a previous
    // run is rewound first.
    if (mEnCours)
        Reinitialiser();
}

void Requete::VerifierLiaison(int code)
{
    if (code != SQLITE_OK)
        Echouer(code);
}

Requete &Requete::LierEntier(int index, qint64 valeur)
{
    VerifierOuverte();
    VerifierLiaison(sqlite3_bind_int64(mInstruction.get(), index, valeur));
    return *this;
}

Requete &Requete::Lier(int index, std::nullptr_t)
{
    VerifierOuverte();
    VerifierLiaison(sqlite3_bind_null(mInstruction.get(), index));
    return *this;
}

Requete &Requete::LierUtf8(int index, const char *octets, qsizetype taille)
{
    VerifierOuverte();
    // The index is checked here because it also selects the buffer: 0 or a value above the count
    // would fall outside mTampons.
    if (index < 1 || index > mNombreParametres)
        throw ErreurBaseDeDonnees(u"paramètre hors limites : "_s + QString::number(index));
    std::string &tampon = mTampons[static_cast<size_t>(index - 1)];
    // SQLITE_STATIC makes the engine keep only the pointer, so the bytes stay in this buffer until
    // the placeholder is bound again or the statement is gone.
    tampon.assign(octets, static_cast<size_t>(taille));
    VerifierLiaison(sqlite3_bind_text(
        mInstruction.get(), index, tampon.c_str(), static_cast<int>(tampon.size()), SQLITE_STATIC));
    return *this;
}

Requete &Requete::Lier(int index, QStringView texte)
{
    VerifierOuverte();
    if (index < 1 || index > mNombreParametres)
        throw ErreurBaseDeDonnees(u"paramètre hors limites : "_s + QString::number(index));
    // Converted into the placeholder's own buffer, which keeps its capacity from one row to the next.
    static thread_local QStringEncoder encodeur(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    std::string &tampon = mTampons[static_cast<size_t>(index - 1)];
    // requiredSpace gives an upper bound. The buffer is then cut back to the bytes the encoder
    // actually wrote.
    tampon.resize(static_cast<size_t>(encodeur.requiredSpace(texte.size())));
    char *fin = encodeur.appendToBuffer(tampon.data(), texte);
    tampon.resize(static_cast<size_t>(fin - tampon.data()));
    // c_str() never gives a null pointer, so an empty or null QString binds the empty text, not NULL.
    VerifierLiaison(sqlite3_bind_text(
        mInstruction.get(), index, tampon.c_str(), static_cast<int>(tampon.size()), SQLITE_STATIC));
    return *this;
}

Requete &Requete::Lier(int index, QLatin1StringView texte)
{
    // The view is widened to a QString and converted to UTF-8 like any other text.
    return Lier(index, QString(texte));
}

Requete &Requete::Lier(int index, const char *utf8)
{
    // A null pointer binds NULL, unlike a null QString, which binds the empty text.
    if (!utf8)
        return Lier(index, nullptr);
    return LierUtf8(index, utf8, static_cast<qsizetype>(std::strlen(utf8)));
}

Requete &Requete::Lier(int index, const QByteArray &utf8)
{
    // The array's size is the length, so the bytes are copied as given, including any embedded
    // zero byte.
    return LierUtf8(index, utf8.constData(), utf8.size());
}

bool Requete::Suivante()
{
    VerifierOuverte();
    // The flag is set before stepping, so even a failing step counts as started. Echouer then
    // clears it after its reset.
    mEnCours = true;
    const int code = sqlite3_step(mInstruction.get());
    if (code == SQLITE_ROW) {
        mSurUneLigne = true;
        return true;
    }
    mSurUneLigne = false;
    // SQLITE_DONE is the normal end and any other code throws, so false only ever means no more
    // rows.
    if (code != SQLITE_DONE)
        Echouer(code);
    return false;
}

void Requete::Executer()
{
    VerifierOuverte();
    if (mEnCours)
        Reinitialiser();
    mEnCours = true;
    int code;
    // Rows yielded, for example by a SELECT passed here, are stepped over until the engine reports
    // done or an error.
    do {
        code = sqlite3_step(mInstruction.get());
    } while (code == SQLITE_ROW);
    mSurUneLigne = false;
    if (code != SQLITE_DONE)
        Echouer(code);
    // A read leaves the connection's figures to the last write; only a write reports its own.
    if (!sqlite3_stmt_readonly(mInstruction.get())) {
        sqlite3 *db = mConnexion->mDb.get();
        mLignesModifiees = sqlite3_changes64(db);
        mDernierId = sqlite3_last_insert_rowid(db);
        mConnexion->NoterResultat(mLignesModifiees, mDernierId);
    }
    // The statement is reset at once, so the next binding or run finds it idle with mEnCours
    // false.
    sqlite3_reset(mInstruction.get());
    mEnCours = false;
}

void Requete::Reinitialiser()
{
    VerifierOuverte();
    // The code returned repeats the error of the previous step, already reported to its caller.
    sqlite3_reset(mInstruction.get());
    mEnCours = false;
    mSurUneLigne = false;
}

int Requete::NombreColonnes() const
{
    VerifierOuverte();
    return sqlite3_column_count(mInstruction.get());
}

int Requete::IndexColonne(std::string_view colonne) const
{
    VerifierOuverte();
    // Names are read on the first lookup only and kept in the mutable cache. A column without a
    // name is stored as the empty string.
    if (mNomsColonnes.empty()) {
        const int n = sqlite3_column_count(mInstruction.get());
        mNomsColonnes.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const char *nom = sqlite3_column_name(mInstruction.get(), i);
            mNomsColonnes.emplace_back(nom ? nom : "");
        }
    }
    for (size_t i = 0; i < mNomsColonnes.size(); ++i) {
        // The first column with a matching name wins when several share it.
        if (NomsEgaux(mNomsColonnes[i], colonne))
            return static_cast<int>(i);
    }
    throw ErreurBaseDeDonnees(
        u"colonne inconnue : "_s + QString::fromUtf8(colonne.data(), static_cast<qsizetype>(colonne.size())));
}

int Requete::LigneCourante(int index) const
{
    VerifierOuverte();
    // Throws before any step, and after Suivante has answered false, rather than reading from the
    // engine.
    if (!mSurUneLigne)
        throw ErreurBaseDeDonnees(u"aucune ligne courante"_s);
    if (index < 0 || index >= sqlite3_column_count(mInstruction.get()))
        throw ErreurBaseDeDonnees(u"colonne hors limites : "_s + QString::number(index));
    return index;
}

qint64 Requete::Entier(int index) const
{
    // Through sqlite3_column_int64, NULL reads as 0.
    return sqlite3_column_int64(mInstruction.get(), LigneCourante(index));
}

QString Requete::Texte(int index) const
{
    const int i = LigneCourante(index);
    const auto *octets = reinterpret_cast<const char *>(sqlite3_column_text(mInstruction.get(), i));
    // A NULL column gives a null pointer, read as an empty QString. The byte count is asked after
    // sqlite3_column_text, so it counts the UTF-8 form.
    if (!octets)
        return QString();
    return QString::fromUtf8(octets, sqlite3_column_bytes(mInstruction.get(), i));
}

bool Requete::EstNul(int index) const
{
    return sqlite3_column_type(mInstruction.get(), LigneCourante(index)) == SQLITE_NULL;
}

qint64 Requete::Entier(std::string_view colonne) const
{
    // The name is resolved first, so an unknown name throws even when there is no current row.
    return Entier(IndexColonne(colonne));
}

QString Requete::Texte(std::string_view colonne) const
{
    return Texte(IndexColonne(colonne));
}

bool Requete::EstNul(std::string_view colonne) const
{
    return EstNul(IndexColonne(colonne));
}
