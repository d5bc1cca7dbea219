#include "storage/LotRepository.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr const char *kSqlReferenceExiste = "SELECT COUNT(*) AS n FROM lot_traitement WHERE reference = ?";

QString TexteDoublon(const QString &reference)
{
    return u"Un lot portant la référence "_s + reference + u" existe déjà."_s;
}

} // namespace

LotRepository::LotRepository(std::shared_ptr<Connexion> base)
    : RepositoryBase(std::move(base), u"LotRepository"_s)
{
}

QList<LigneEcriture> LotRepository::ChargerEcritures(qint64 lotId)
{
    EffacerErreur();
    QList<LigneEcriture> lignes;
    try {
        Requete q = mBase->Selectionner("SELECT * FROM ecriture_lot WHERE lot_id = ? ORDER BY ligne", lotId);
        while (q.Suivante()) {
            LigneEcriture l;
            l.Id = q.Entier("id");
            l.LotId = q.Entier("lot_id");
            l.Ligne = q.Entier("ligne");
            l.DateEcriture = q.Texte("date_ecriture");
            l.CodeJournal = q.Texte("code_journal");
            l.Compte = q.Texte("compte");
            l.Libelle = q.Texte("libelle");
            l.Piece = q.Texte("piece");
            l.DebitCts = q.Entier("debit_cts");
            l.CreditCts = q.Entier("credit_cts");
            l.Ventilee = q.Booleen("ventilee");
            lignes.append(l);
        }
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Lecture des écritures impossible : "_s, e);
    }
    return lignes;
}

bool LotRepository::Enregistrer(LotTraitement *lot, QList<LigneEcriture> &lignes)
{
    EffacerErreur();
    if (!lot)
        return Echec(u"Aucun lot à enregistrer."_s);
    if (const QString erreur = lot->Valider(); !erreur.isEmpty())
        return Echec(erreur);
    for (const LigneEcriture &ligne : std::as_const(lignes)) {
        if (const QString erreur = ligne.Valider(); !erreur.isEmpty())
            return Echec(u"Ligne "_s + QString::number(ligne.Ligne) + u" : "_s + erreur);
    }
    if (!lot->EstEquilibre())
        return Echec(u"Le lot est déséquilibré : écart de "_s + QString::number(lot->EcartCts())
            + u" centimes entre le total débit et le total crédit. "_s
            + u"Il serait rejeté à l'import dans Coala."_s);

    const QString reference = lot->Reference.trimmed();
    // A failed check does not stop the save: the unique constraint still guards the insert below, and its
    // refusal gets the same sentence.
    bool referencePrise = false;
    try {
        referencePrise = Compter(kSqlReferenceExiste, reference) > 0;
    } catch (const ErreurBaseDeDonnees &) {
    }
    if (referencePrise)
        return Echec(TexteDoublon(reference));

    try {
        EnTransaction([&] {
            lot->Id = mBase
                          ->Executer("INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, "
                                     "fichier_source, empreinte_source, format_source, avec_ventilation, "
                                     "sans_centralisation, nb_operations, nb_ventilees, total_debit_cts, "
                                     "total_credit_cts) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              reference, lot->DossierId, lot->JournalBanqueId, lot->FichierSource,
                              lot->EmpreinteSource, lot->FormatSource, lot->AvecVentilation,
                              lot->SansCentralisation, lot->NbOperations, lot->NbVentilees,
                              lot->TotalDebitCts, lot->TotalCreditCts)
                          .DernierId;
            // One compiled statement, bound again for each line.
            Requete insertion
                = mBase->Preparer("INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, "
                                  "code_journal, compte, libelle, piece, debit_cts, credit_cts, "
                                  "ventilee) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (LigneEcriture &ligne : lignes) {
                insertion
                    .LierTout(lot->Id, ligne.Ligne, ligne.DateEcriture, ligne.CodeJournal, ligne.Compte,
                        ligne.Libelle, ligne.Piece, ligne.DebitCts, ligne.CreditCts, ligne.Ventilee)
                    .Executer();
                ligne.LotId = lot->Id;
            }
        });
        return true;
    } catch (const ErreurBaseDeDonnees &e) {
        lot->Id = 0;
        NoterErreurEcriture(u"Enregistrement du lot impossible : "_s, TexteDoublon(reference), e);
        return false;
    }
}

QList<LotTraitement> LotRepository::ListerParDossier(qint64 dossierId, qint64 maximum)
{
    EffacerErreur();
    QList<LotTraitement> lots;
    try {
        Requete q = mBase->Selectionner(
            "SELECT * FROM lot_traitement WHERE dossier_id = ? ORDER BY traite_le DESC, id DESC LIMIT ?",
            dossierId, maximum);
        while (q.Suivante())
            lots.append(Mapper(q));
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Lecture des traitements impossible : "_s, e);
    }
    return lots;
}

qint64 LotRepository::PurgerEcrituresAnciennes(qint64 mois)
{
    EffacerErreur();
    if (mois < 1)
        return 0;
    // The plural is the date function's word, whatever the number.
    const QString decalage = u"-"_s + QString::number(mois) + u" months"_s;
    try {
        return mBase
            ->Executer("DELETE FROM ecriture_lot WHERE lot_id IN "
                       "(SELECT id FROM lot_traitement WHERE traite_le < datetime('now', ?))",
                decalage)
            .LignesModifiees;
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Purge des écritures impossible : "_s, e);
        return -1;
    }
}

qint64 LotRepository::PurgerEcrituresAnciennes(
    qint64 mois, qint64 tranche, const std::function<void()> &entreTranches)
{
    EffacerErreur();
    if (mois < 1)
        return 0;
    const QString decalage = u"-"_s + QString::number(mois) + u" months"_s;
    qint64 total = 0;
    try {
        // The limit is taken once, so that every slice deletes from the same batches.
        QString avant;
        {
            auto limite = mBase->Selectionner("SELECT datetime('now', ?) AS limite", decalage);
            if (!limite.Suivante())
                return 0;
            avant = limite.Texte("limite");
        }
        for (;;) {
            const qint64 supprimees
                = mBase
                      ->Executer(
                          "DELETE FROM ecriture_lot WHERE id IN (SELECT e.id FROM ecriture_lot e "
                          "WHERE e.lot_id IN (SELECT id FROM lot_traitement WHERE traite_le < ?) LIMIT ?)",
                          avant, std::max<qint64>(tranche, 1))
                      .LignesModifiees;
            total += supprimees;
            if (supprimees < std::max<qint64>(tranche, 1))
                return total;
            if (entreTranches)
                entreTranches();
        }
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Purge des écritures impossible : "_s, e);
        return -1;
    }
}

bool LotRepository::ReferenceExiste(const QString &reference)
{
    EffacerErreur();
    try {
        return Compter(kSqlReferenceExiste, reference.trimmed()) > 0;
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Contrôle de la référence impossible : "_s, e);
        return false;
    }
}

LotTraitement LotRepository::Mapper(const Requete &ligne)
{
    LotTraitement lot;
    lot.Id = ligne.Entier("id");
    lot.Reference = ligne.Texte("reference");
    lot.DossierId = ligne.Entier("dossier_id");
    lot.JournalBanqueId = ligne.Entier("journal_banque_id");
    lot.FichierSource = ligne.Texte("fichier_source");
    lot.EmpreinteSource = ligne.Texte("empreinte_source");
    lot.FormatSource = ligne.Texte("format_source");
    lot.AvecVentilation = ligne.Booleen("avec_ventilation");
    lot.SansCentralisation = ligne.Booleen("sans_centralisation");
    lot.NbOperations = ligne.Entier("nb_operations");
    lot.NbVentilees = ligne.Entier("nb_ventilees");
    lot.TotalDebitCts = ligne.Entier("total_debit_cts");
    lot.TotalCreditCts = ligne.Entier("total_credit_cts");
    lot.TraiteLe = ligne.Texte("traite_le");
    return lot;
}
