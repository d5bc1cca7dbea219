#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The application's configuration file: section headers "[name]" and lines "key=value".
//
// The whole file is kept in memory after the first read. Section and key names are compared trimmed and without
// regard to case; each keeps the place and the spelling of its first appearance. Enregistrer rewrites the whole
// file in one form: UTF-8 without byte-order mark, CR LF line ends, one empty line between sections, comments and
// unrecognised lines dropped.
//
// Errors: the constructor raises ErreurObjetNul for an empty path. Charger, Lire, Ecrire and Enregistrer raise
// ErreurEntreeSortie with the system's message when the file cannot be read or written; after a failed read the
// configuration stays empty, lookups answer their defaults, and Enregistrer refuses to replace the unread file
// until a later Charger succeeds. EstAccessibleEnEcriture never raises.
class IniFile
{
public:
    explicit IniFile(const QString &fichier);

    // Empties the configuration and reads the file again; a missing file leaves it empty. A file that exists, or
    // whose existence the system cannot tell (a folder on its path that may not be entered), and cannot be read
    // raises ErreurEntreeSortie with the system's reason.
    void Charger();
    // The stored value, or the default when the section or key is missing or the value is blank.
    QString Lire(const QString &section, const QString &cle, const QString &defaut = {});
    // Stores the value in memory, unchanged. A value holding CR or LF cannot be written in this format: it is
    // refused with ErreurEntreeSortie and nothing is stored.
    void Ecrire(const QString &section, const QString &cle, const QString &valeur);
    // Replaces the file with the configuration in memory, atomically: on failure (ErreurEntreeSortie, the
    // system's reason after a French sentence) the previous file stays whole.
    void Enregistrer();
    // True when Enregistrer can write: the file, when it exists, and its folder (which receives the new file
    // before it takes the old one's place). Leaves no probe file behind on success.
    bool EstAccessibleEnEcriture() const;
    bool Existe() const;
    // True when an entry of that name exists, a link whose target is gone included: a file that may hold a
    // configuration (on a share not connected yet, say), unlike one that is surely absent.
    bool Present() const;
    const QString &Fichier() const { return mFichier; }

private:
    void ChargerSiBesoin();
    void AssurerSection(const QString &section);
    void DefinirValeur(const QString &section, const QString &cle, const QString &valeur);
    static QString LireTexteAvecEncodage(const QString &fichier);
    static QString Normaliser(const QString &nom);
    static QChar Separateur();

    QString mFichier;
    bool mCharge = false;
    // Set when the last load failed: the file holds something we could not read, so it must not be overwritten.
    bool mEchecChargement = false;
    QString mMessageEchecChargement;
    // Normalised section name, then normalised key name, to the value.
    QHash<QString, QHash<QString, QString>> mSections;
    // Sections in order of first appearance, as first written.
    QStringList mOrdreSections;
    // Keys in order of first appearance: normalised section name, separator, key name as first written.
    QStringList mOrdreCles;
    // The same pairs with both names normalised, to know whether a pair already has its place.
    QSet<QString> mClesConnues;
};
