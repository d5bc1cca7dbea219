#pragma once

#include "records/OperationBancaire.h"
#include "support/DossierTemporaire.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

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

// A date read in a statement of one operation: accepted (`date`, ISO), or refused (`date` empty) with the warning's
// first words (`avertissement`, the value read following them).
struct CasDate
{
    QString valeur;
    QString date;
    QString avertissement;
};

// Reads each date of `cas` through `lire` (a statement of one operation dated so) and checks it: an accepted date
// is the operation's, without a warning; a refused one leaves no operation, the reader's `aucune` error, and says
// why on line `ligneDate` (the value said without its surrounding blanks), then that the operation of line
// `ligneOperation` was dropped.
template <typename Lire>
void VerifierDates(
    const QList<CasDate> &cas, Lire lire, const QString &aucune, int ligneDate, int ligneOperation)
{
    using namespace Qt::Literals::StringLiterals;
    for (const CasDate &c : cas) {
        SCOPED_TRACE(c.valeur.toStdString());
        const Lecture l = lire(c.valeur);
        if (!c.date.isEmpty()) {
            ASSERT_EQ(l.operations.size(), 1);
            EXPECT_EQ(l.operations[0].DateOperation, c.date);
            EXPECT_EQ(l.avertissements, QStringList());
        } else {
            EXPECT_TRUE(l.operations.isEmpty());
            EXPECT_EQ(l.erreur, aucune);
            EXPECT_EQ(l.avertissements,
                (QStringList {u"ligne %1 : "_s.arg(ligneDate) + c.avertissement + c.valeur.trimmed(),
                    u"ligne %1 : opération ignorée : date absente ou illisible"_s.arg(ligneOperation)}));
        }
    }
}

// One operation as a reader should give it, neither ignored nor given an account yet.
struct OperationAttendue
{
    QString date;
    qint64 montant;
    bool debit;
    QString libelle;
    QString reference;
    QString cheque;
    qint64 ligne;
};

// The operations read are the ones expected, in order, field by field.
inline void VerifierOperations(
    const QList<OperationBancaire> &operations, const QList<OperationAttendue> &attendues)
{
    ASSERT_EQ(operations.size(), attendues.size());
    for (qsizetype i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(i);
        const OperationBancaire &op = operations[i];
        const OperationAttendue &a = attendues[i];
        EXPECT_EQ(op.DateOperation, a.date);
        EXPECT_EQ(op.MontantCts, a.montant);
        EXPECT_EQ(op.EstDebit, a.debit);
        EXPECT_EQ(op.Libelle, a.libelle);
        EXPECT_EQ(op.Reference, a.reference);
        EXPECT_EQ(op.NumeroCheque, a.cheque);
        EXPECT_EQ(op.LigneSource, a.ligne);
        EXPECT_FALSE(op.Ignoree);
        EXPECT_EQ(op.CompteAffecte, QString());
    }
}
