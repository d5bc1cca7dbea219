#include "outputs/ApercuEcritures.h"

#include "import/Montants.h"
#include "outputs/ExportEcritures.h"
#include "outputs/ExportFichiers.h"

using namespace Qt::Literals::StringLiterals;

namespace ApercuEcritures {

std::unique_ptr<RapportPdf> ConstruireApercu(const LotTraitement *lot, const QList<LigneEcriture> &lignes,
    const QString &raisonSociale, const QString &nomJournal, const std::atomic<bool> *arret)
{
    if (lot == nullptr || lignes.isEmpty())
        return nullptr;

    QString sousTitre = raisonSociale;
    if (!nomJournal.isEmpty())
        sousTitre += u"  -  "_s % nomJournal;
    sousTitre += u"  -  lot "_s % lot->Reference;

    // Widths in percent of the 499-point usable width, each leaving its 8 points of room. They were first
    // 9, 7, 10, 12, 38, 11, 11 and 2, which cut every date after its month, the title "Journal", the title "Mon."
    // and every currency. Now, in 9-point Helvetica widths: a date (45.0 points) in 11 %; a journal code of up to
    // 8 capitals or digits such as "BANQUE01" (48.0) in 11.5 %; an account of up to 9 digits (45.0) in 11 %; an
    // amount up to 999999999,99 (57.5) in 13.25 %; the bold title "Mon." (21.0) in 6 %. The piece and the label
    // share the rest, and the label is still cut to its column.
    auto rapport = std::make_unique<RapportPdf>(u"Aperçu des écritures"_s, sousTitre);
    rapport->DefinirColonnes(
        {u"Date"_s, u"Journal"_s, u"Compte"_s, u"Pièce"_s, u"Écriture"_s, u"Débit"_s, u"Crédit"_s, u"Mon."_s},
        {11, 11.5, 11, 10, 24, 13.25, 13.25, 6});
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
