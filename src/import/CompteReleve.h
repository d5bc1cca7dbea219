#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// One account whose statement a file holds (an OFX file may hold several: a current account, its deferred card,
// a savings account), as a reader found it: enough for a user to tell it from the others.
struct CompteReleve
{
    // Names the account for the reader (ChoisirCompte): its kind and its number as the file writes them.
    QString Cle;
    // The account's number as the file writes it (ACCTID); empty when the file gives none.
    QString Numero;
    // A card's statement (OFX CCSTMTRS) rather than a bank account's.
    bool Carte = false;
    // The operations read for it, and the first and last of their dates (YYYY-MM-DD).
    qsizetype NbOperations = 0;
    QString Debut;
    QString Fin;

    // "…1234": the number's last four characters only, as a statement shows it to someone beside the user.
    QString NumeroMasque() const;
    // "Compte bancaire …1234 : 12 opération(s) du 01/03/2024 au 31/03/2024".
    QString Libelle() const;
};

// The accounts a reader meets in a file, in file order, the one whose statement it is reading, and the one chosen
// to be read.
class ComptesReleve
{
public:
    // Forgets the accounts met (not the choice).
    void Vider();
    // A statement of that kind begins; its account is not known until Nommer.
    void Commencer(bool carte);
    // The account of the statement being read: the one of that kind and number met before, or a new one.
    void Nommer(QStringView numero);
    // The index of the account being read, one without a number made when none was named.
    qsizetype Courant();
    // True when an account was chosen and the one at that index is another.
    bool HorsChoix(qsizetype compte) const { return !mChoisi.isEmpty() && mComptes[compte].Cle != mChoisi; }
    const CompteReleve &operator[](qsizetype compte) const { return mComptes[compte]; }
    // Counts an operation of that date for the account at that index.
    void Noter(qsizetype compte, const QString &date);
    // The accounts that had operations, in file order.
    QList<CompteReleve> Lus() const;
    void Choisir(const QString &cle) { mChoisi = cle; }

private:
    QList<CompteReleve> mComptes;
    qsizetype mCourant = -1;
    bool mCarte = false;
    QString mChoisi;
};
