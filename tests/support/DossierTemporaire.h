#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace TestSupport {

// A temporary folder removed with the object; fails the current test when it cannot be created.
class DossierTemporaire
{
public:
    DossierTemporaire();
    QString Chemin() const;
    // Path of a child of the folder (not created).
    QString Fichier(const QString &nom) const;
    // Writes the bytes into a child file and returns its path.
    QString Ecrire(const QString &nom, const QByteArray &octets) const;

private:
    QTemporaryDir mDossier;
};

// Sets the modification time of every file of the folders (not of their subfolders) ten seconds back, as they stand
// a while after their last write: the digests the start-up reads of them are then kept (CacheEmpreintes keeps none
// read within two seconds of a write).
void Vieillir(const QStringList &dossiers);

// The folder where the tests write their captures (PNG renderings of windows and drawings) for checking by eye:
// the folder named by the environment variable QUILLMARE_CAPTURES (created when missing), else a temporary folder
// of this test program's own run, removed when the program ends.
QString DossierCaptures();

// Reads a file of tests/fixtures as bytes; empty when missing.
QByteArray LireFixture(const QString &nom);
QString CheminFixture(const QString &nom);

} // namespace TestSupport
