#pragma once

#include <QString>
#include <QtGlobal>
#include <exception>
#include <mutex>

// The program's log: one line per message appended to <base name>.log in one folder, "time stamp  [LABEL]  message".
// The message is reduced to one line of at most 500 characters plus a marker, every control character but TAB,
// every line or paragraph separator and every bidirectional control or mark becoming a space. Before a line is
// written, a file that has reached 1 MiB becomes archive 1, older archives move up by one, and only five archives
// are kept.
//
// Errors: the constructor raises ErreurObjetNul for an empty folder path; nothing else raises because of the file
// system: the last input/output failure is kept, in French, in DerniereErreur, and the caller goes on.
// Thread-safe: writes from several threads are serialised, each one whole line with the rotation before it.
class Logger
{
public:
    enum class Niveau : qint64 {
        Info = 0,
        Avertissement = 1,
        Erreur = 2,
    };

    // Keeps the folder and the base name; creates the folder itself (not its parents) when it is missing.
    Logger(const QString &repertoire, const QString &nomBase);

    void Info(const QString &message);
    void Avertissement(const QString &message);
    void Erreur(const QString &message);
    // Error line naming the error: message, " | ", the error's class name and, when it has one, " : " and its
    // message. A null error gives the same line as Erreur(message).
    void Erreur(const QString &message, const std::exception *erreur);

    // Path of the current file, whether or not it exists.
    QString FichierCourant() const;
    // The last input/output failure; empty after a successful write.
    QString DerniereErreur() const;

private:
    void Ecrire(Niveau niveau, const QString &message);
    static QString Etiquette(Niveau niveau);
    static QString Assainir(const QString &message);
    // Moves the current file aside when it has reached 1 MiB; false with the system's message on failure.
    bool Pivoter(const QString &fichierCourant, QString &messageSysteme);
    QString Archive(int numero) const;

    QString mRepertoire;
    QString mNomBase;
    mutable std::mutex mVerrou;
    QString mDerniereErreur;
};
