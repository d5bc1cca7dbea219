#pragma once

#include "storage/PoigneesSqlite.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <concepts>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;
class Connexion;

// One prepared statement of a Connexion (made by Connexion::Preparer, Selectionner or Executer).
//
// It holds the connection's mutex from its preparation to its destruction and is finalised by its destructor:
// keep it on the thread that prepared it and let it go as soon as its rows are read. Every failure throws
// ErreurBaseDeDonnees with the engine's message; so does any use after the connection was closed.
//
// Values are bound to "?" placeholders (index from 1): integers of any width and Booleans (as 1 or 0), texts
// (QString, QStringView, QLatin1StringView, UTF-8 const char* or QByteArray; a null QString binds the empty
// text, never NULL), nullptr for NULL and std::optional (NULL when empty). Texts are copied at binding, so
// temporaries are fine. A statement meant to run many times is bound again and run again: LierTout resets it
// first, and reuses its conversion buffers, so a bulk insert allocates nothing per row once its buffers have
// grown.
//
// Columns of the current row are read by name (compared without regard to ASCII case; the names are looked up
// once per statement); NULL reads as 0, false or the empty text. An unknown name, or reading with no current
// row, throws ErreurBaseDeDonnees.
class Requete
{
public:
    Requete(Requete &&autre) noexcept;
    Requete &operator=(Requete &&autre) noexcept;
    Requete(const Requete &) = delete;
    Requete &operator=(const Requete &) = delete;
    ~Requete();

    // Binds all placeholders at once, in order, after resetting the statement. The number of values must be
    // the number of placeholders.
    template <typename... T> Requete &LierTout(const T &...valeurs)
    {
        DebuterLiaison(static_cast<int>(sizeof...(T)));
        int index = 0;
        (Lier(++index, valeurs), ...);
        return *this;
    }

    template <std::integral T> Requete &Lier(int index, T valeur)
    {
        return LierEntier(index, static_cast<qint64>(valeur));
    }
    Requete &Lier(int index, std::nullptr_t);
    Requete &Lier(int index, QStringView texte);
    Requete &Lier(int index, const QString &texte) { return Lier(index, QStringView(texte)); }
    Requete &Lier(int index, QLatin1StringView texte);
    Requete &Lier(int index, const char *utf8);
    Requete &Lier(int index, const QByteArray &utf8);
    template <typename T> Requete &Lier(int index, const std::optional<T> &valeur)
    {
        return valeur ? Lier(index, *valeur) : Lier(index, nullptr);
    }

    // Moves to the next row: true when there is one, false past the last row.
    bool Suivante();
    // Runs the statement to its end (rows it may yield are passed over), records the rows changed and the
    // last inserted id, then resets it so that it can be bound and run again.
    void Executer();
    // Rewinds the statement; the bound values stay.
    void Reinitialiser();

    // Rows changed by the last run of this statement, and the id of the last row inserted on the connection
    // at that moment.
    qint64 LignesModifiees() const { return mLignesModifiees; }
    qint64 DernierIdInsere() const { return mDernierId; }

    qint64 Entier(std::string_view colonne) const;
    QString Texte(std::string_view colonne) const;
    bool Booleen(std::string_view colonne) const { return Entier(colonne) != 0; }
    bool EstNul(std::string_view colonne) const;
    // Position of a column of the result (from 0); throws when the statement has no such column.
    int IndexColonne(std::string_view colonne) const;
    int NombreColonnes() const;

    qint64 Entier(int index) const;
    QString Texte(int index) const;
    bool EstNul(int index) const;

private:
    friend class Connexion;
    Requete(std::shared_ptr<const Connexion> connexion, std::unique_lock<std::recursive_mutex> verrou,
        PoigneesSqlite::Instruction instruction);

    void DebuterLiaison(int nombreValeurs);
    Requete &LierEntier(int index, qint64 valeur);
    Requete &LierUtf8(int index, const char *octets, qsizetype taille);
    void VerifierLiaison(int code);
    void VerifierOuverte() const;
    int LigneCourante(int index) const;
    [[noreturn]] void Echouer(int code);

    // Destroyed in the reverse order: the statement is finalised while the connection is still held, then the
    // connection is released, then the reference to it dropped.
    std::shared_ptr<const Connexion> mConnexion;
    std::unique_lock<std::recursive_mutex> mVerrou;
    PoigneesSqlite::Instruction mInstruction;
    int mNombreParametres = 0;
    bool mEnCours = false;     // stepped since the last reset
    bool mSurUneLigne = false; // the last step gave a row
    qint64 mLignesModifiees = 0;
    qint64 mDernierId = 0;
    // One conversion buffer per placeholder: the engine reads the bound text from it until the next binding.
    std::vector<std::string> mTampons;
    mutable std::vector<std::string> mNomsColonnes;
};
