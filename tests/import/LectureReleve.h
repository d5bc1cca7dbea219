#pragma once

#include "records/OperationBancaire.h"
#include "support/DossierTemporaire.h"

#include <QList>
#include <QString>
#include <QStringList>

// What one reader gave for one file, kept together so that tests can compare it at once.
struct Lecture
{
    QList<OperationBancaire> operations;
    QString erreur;
    QStringList avertissements;
};

// Reads a file with a new reader of the given class.
template <typename Lecteur> Lecture LireAvec(const QString &chemin)
{
    Lecteur lecteur;
    Lecture l;
    l.operations = lecteur.Analyser(chemin);
    l.erreur = lecteur.DerniereErreur();
    l.avertissements = lecteur.Erreurs();
    return l;
}

// Reads the text, written as UTF-8 into a temporary file of that name, with a new reader of the given class.
template <typename Lecteur> Lecture LireTexteAvec(const QString &nomFichier, const QString &texte)
{
    TestSupport::DossierTemporaire dossier;
    return LireAvec<Lecteur>(dossier.Ecrire(nomFichier, texte.toUtf8()));
}
