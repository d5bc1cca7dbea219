#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

// Writes a file all at once or not at all: the bytes go to a temporary file beside the destination, which
// replaces the destination only when every write, the flush to the disk and the rename have succeeded. Until then
// the destination keeps its previous content (or stays absent); a failed or abandoned write removes the
// temporary file. There is no fallback to writing in place: a folder that refuses the temporary file is a failure.
//
// Each step answers false on failure and keeps the system's reason in Raison ("No space left on device",
// "Permission denied"…), so the caller can put it after its own sentence. After a failure the later steps fail
// at once with the same reason. A file the user may not write is refused, as when written in place. A replaced
// file keeps its permissions. A successful write also removes the temporary files of this name that earlier
// writes, killed before they ended, left in the folder (those still held by a write in progress stay).
//
// A symbolic link at the destination is followed when the name is one the user chose (the file it names is
// replaced and the link stays); a name the program made up replaces the link itself, so that a link planted
// under that name never leads the write into another file.
class EcritureAtomique
{
public:
    enum class Lien {
        Suivi,    // the destination was chosen by the user: a link there is followed
        Remplace, // the program made the name up: a link there is replaced, its target never read nor written
    };

    explicit EcritureAtomique(const QString &destination, Lien lien = Lien::Suivi);
    ~EcritureAtomique();
    EcritureAtomique(const EcritureAtomique &) = delete;
    EcritureAtomique &operator=(const EcritureAtomique &) = delete;

    // Creates the temporary file.
    bool Ouvrir();
    // Writes every byte (nothing to do for none).
    bool Ecrire(QByteArrayView octets);
    // Flushes the temporary file to the disk, closes it, puts it in the destination's place and flushes the
    // folder, so that the new content is on the disk under its name when this answers true. Once the rename is done
    // the write is done: a folder flush that fails after it still answers true, with Avertissement saying so.
    bool Valider();
    // Drops the temporary file; the destination stays as it was. Done by the destructor when not validated.
    void Abandonner();

    const QString &Raison() const { return mRaison; }
    // After a Valider that answered true: why the folder's new entry may not be on the disk yet (empty when it is).
    const QString &Avertissement() const { return mAvertissement; }

    // Opens, writes the bytes and validates, in one call. `raison`: the failure's reason, or after a success the
    // warning of Avertissement (usually empty).
    static bool EcrireFichier(
        const QString &destination, QByteArrayView octets, QString &raison, Lien lien = Lien::Suivi);

    // True when `entree` is exactly a temporary name that a write of the file named `nom` (a name, not a path)
    // gives its bytes before they take that name.
    static bool EstTemporaire(const QString &entree, const QString &nom);

    // For tests: answers an errno that the flush of the folder after the rename fails with (nullptr: none).
    static void RemplacerSondeVidage(std::function<int()> sonde);

private:
    bool Echouer(int erreur);
    void SupprimerTemporairesAbandonnes() const;

    QString mDestination;
    Lien mLien;
    QByteArray mCible;   // the file actually replaced (the destination, or the file its link names), encoded
    QByteArray mDossier; // the folder of mCible and its name, encoded
    QByteArray mNom;
    QByteArray mTemporaire;
    int mDescripteur = -1;
    bool mEchec = false;
    QString mRaison;
    QString mAvertissement;
};
