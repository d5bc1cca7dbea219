#include "outputs/ApercuEcritures.h"

#include "import/Montants.h"
#include "outputs/ExportEcritures.h"
#include "outputs/ExportFichiers.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList Entetes()
{
    return {
        u"Date"_s, u"Journal"_s, u"Compte"_s, u"Pièce"_s, u"Écriture"_s, u"Débit"_s, u"Crédit"_s, u"Mon."_s};
}

constexpr qsizetype kColonneLibelle = 4;

// The columns' widths in percent of the usable width (499 points). Each column but the label's is as wide as its
// title and its widest cell need, up to the width that holds what it may hold: a date (45.0 points in 9-point
// Helvetica) in 11 %; a journal code of up to 8 capitals or digits such as "BANQUE01" (48.0) in 11.5 %; an
// account of up to 9 digits (45.0) in 11 %; a piece in 10 %; an amount up to 999999999,99 (57.5) in 13.25 %; the
// bold title "Mon." (21.0) in 6 %. The label, the text that says what an entry is, gets what they leave, 24 % at
// the least: an empty "Pièce" column is only as wide as its title.
QList<double> Largeurs(const RapportPdf &rapport, const LignesLot &lignes, const std::atomic<bool> *arret)
{
    const QList<double> plafonds {11, 11.5, 11, 10, 24, 13.25, 13.25, 6};
    const QStringList entetes = Entetes();
    QList<double> largeurs(plafonds.size(), 0);
    for (qsizetype c = 0; c < entetes.size(); ++c)
        largeurs[c] = rapport.LargeurNecessaire(entetes.at(c), true);
    const auto tenir = [&](qsizetype c, const QString &texte) {
        largeurs[c] = std::max(largeurs[c], rapport.LargeurNecessaire(texte));
    };
    // The texts that repeat from one line to the next (the journal, often the account and the date) are measured
    // once; an amount's width grows with its number of digits and its sign, so the largest and the smallest
    // amounts of each side are the widest.
    QString journal;
    QString compte;
    QString date;
    qint64 debitMin = 0;
    qint64 debitMax = 0;
    qint64 creditMin = 0;
    qint64 creditMax = 0;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        // Stopped, the widths no longer matter: the filling stops at its first line.
        if (arret && i % 4096 == 0 && arret->load())
            break;
        const LigneEcriture &ligne = lignes[i];
        if (ligne.DateEcriture != date) {
            date = ligne.DateEcriture;
            tenir(0, ExportEcritures::DateFrancaise(date));
        }
        if (ligne.CodeJournal != journal) {
            journal = ligne.CodeJournal;
            tenir(1, journal);
        }
        if (ligne.Compte != compte) {
            compte = ligne.Compte;
            tenir(2, compte);
        }
        // A piece of 50 characters is far wider than its column: its first 50 units are enough to know.
        if (!ligne.Piece.isEmpty())
            tenir(3, ligne.Piece.left(50));
        debitMin = std::min(debitMin, ligne.DebitCts);
        debitMax = std::max(debitMax, ligne.DebitCts);
        creditMin = std::min(creditMin, ligne.CreditCts);
        creditMax = std::max(creditMax, ligne.CreditCts);
    }
    for (const qint64 montant : {debitMin, debitMax})
        tenir(5, Montants::FormaterMontant(montant));
    for (const qint64 montant : {creditMin, creditMax})
        tenir(6, Montants::FormaterMontant(montant));
    tenir(7, u"E"_s);

    double reste = 100;
    for (qsizetype c = 0; c < largeurs.size(); ++c) {
        if (c != kColonneLibelle) {
            largeurs[c] = std::min(largeurs[c], plafonds.at(c));
            reste -= largeurs[c];
        }
    }
    largeurs[kColonneLibelle] = reste;
    return largeurs;
}

} // namespace

namespace ApercuEcritures {

std::unique_ptr<RapportPdf> ConstruireApercu(const LotTraitement *lot, const LignesLot &lignes,
    const QString &raisonSociale, const QString &nomJournal, const std::atomic<bool> *arret)
{
    if (lot == nullptr || lignes.isEmpty())
        return nullptr;

    QString sousTitre = raisonSociale;
    if (!nomJournal.isEmpty())
        sousTitre += u"  -  "_s % nomJournal;
    sousTitre += u"  -  lot "_s % lot->Reference;

    auto rapport = std::make_unique<RapportPdf>(u"Aperçu des écritures"_s, sousTitre);
    rapport->DefinirColonnes(Entetes(), Largeurs(*rapport, lignes, arret));
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        if (arret && i % 4096 == 0 && arret->load())
            return nullptr;
        rapport->AjouterLigne(ExportEcritures::ChampsLigne(lignes[i]));
    }

    // The batch's stored totals are printed; the lines are not summed again.
    rapport->AjouterTotal(u"Total débit"_s, Montants::FormaterMontant(lot->TotalDebitCts));
    rapport->AjouterTotal(u"Total crédit"_s, Montants::FormaterMontant(lot->TotalCreditCts));
    if (!lot->EstEquilibre())
        rapport->AjouterTotal(u"*** LOT DÉSÉQUILIBRÉ, écart"_s, Montants::FormaterMontant(lot->EcartCts()));
    rapport->AjouterTotal(u"Opérations traitées"_s, ResumeVentilation(lot->NbOperations, lot->NbVentilees));
    return rapport;
}

QString NomFichierApercu(const LotTraitement *lot, const QString &raisonSociale)
{
    if (lot == nullptr)
        return u"apercu_ecritures.pdf"_s;
    return ExportFichiers::NomFichierExport(raisonSociale, lot->Reference, u"pdf"_s);
}

QString ResumeVentilation(qint64 nbOperations, qint64 nbVentilees)
{
    return QString::number(nbOperations) % u" dont "_s % QString::number(nbVentilees) % u" ventilées et "_s
        % QString::number(nbOperations - nbVentilees) % u" en compte d'attente"_s;
}

} // namespace ApercuEcritures
