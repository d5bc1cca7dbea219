/*
 * Reads and updates the single settings row, id 1. Each method starts by clearing the last error.
 * It then reports failure through the base class: Echec for a refusal, NoterErreur for a caught
 * database error, and Ecrire for an update that may fail. Lire wraps a read in a temporary
 * repository, so a caller on another thread gets back both the row and the reason in one value.
 */
#include "storage/ParametreRepository.h"

#include "records/ValidationTexte.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;

ParametreRepository::ParametreRepository(std::shared_ptr<Connexion> base)
    : RepositoryBase(std::move(base), u"ParametreRepository"_s)
{
}

ParametreRepository::Lecture ParametreRepository::Lire(std::shared_ptr<Connexion> base)
{
    // Charger clears the error before reading, so the Erreur field is empty whenever the read
    // succeeds.
    ParametreRepository depot(std::move(base));
    Lecture lecture;
    lecture.Parametrage = depot.Charger();
    lecture.Erreur = depot.DerniereErreur();
    return lecture;
}

std::optional<Parametre> ParametreRepository::Charger()
{
    EffacerErreur();
    try {
        // The columns are read below by name, so the order of columns in the table does not
        // matter.
        Requete q = mBase->Selectionner("SELECT * FROM parametre WHERE id = 1");
        if (!q.Suivante()) {
            // The schema creates this row, so its absence is reported as a fault and not as empty
            // settings.
            Echec(u"La ligne de paramétrage est absente de la base."_s);
            return std::nullopt;
        }
        Parametre p;
        p.Id = q.Entier("id");
        p.RaisonSociale = q.Texte("raison_sociale");
        p.MotDePasseHash = q.Texte("mot_de_passe_hash");
        p.MotDePasseSel = q.Texte("mot_de_passe_sel");
        p.ModeReseau = q.Booleen("mode_reseau");
        p.RepertoireExport = q.Texte("repertoire_export");
        p.RetentionEcrituresMois = q.Entier("retention_ecritures_mois");
        p.ModifieLe = q.Texte("modifie_le");
        p.IgnorerAccents = q.Booleen("ignorer_accents");
        p.IgnorerMontantsNuls = q.Booleen("ignorer_montants_nuls");
        p.LibelleCentralisation = q.Texte("libelle_centralisation");
        p.AssistantTermine = q.Booleen("assistant_termine");
        return p;
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreur(u"Lecture du paramétrage impossible : "_s, e);
        return std::nullopt;
    }
}

bool ParametreRepository::Enregistrer(const Parametre *parametre)
{
    EffacerErreur();
    // Nothing is written when the record is refused; the reason recorded is the one Recevable
    // sets.
    if (!Recevable(parametre, u"Aucun paramétrage à enregistrer."_s))
        return false;

    QString libelle = parametre->LibelleCentralisation.trimmed();
    // For example, a label of "   " trims to empty and is stored as "Centralisation Banque".
    if (libelle.isEmpty())
        libelle = u"Centralisation Banque"_s;
    // datetime('now') is SQLite's UTC time. The password columns and assistant_termine are not in
    // this statement, so they keep their values.
    return Ecrire(u"Enregistrement du paramétrage impossible : "_s,
        "UPDATE parametre SET raison_sociale = ?, mode_reseau = ?, repertoire_export = ?, "
        "retention_ecritures_mois = ?, ignorer_accents = ?, ignorer_montants_nuls = ?, "
        "libelle_centralisation = ?, modifie_le = datetime('now') WHERE id = 1",
        parametre->RaisonSociale.trimmed(), parametre->ModeReseau, parametre->RepertoireExport.trimmed(),
        parametre->RetentionEcrituresMois, parametre->IgnorerAccents, parametre->IgnorerMontantsNuls,
        libelle);
}

bool ParametreRepository::EnregistrerMotDePasse(const QString &hash, const QString &sel)
{
    EffacerErreur();
    // A failed hashing hands over an empty hash: storing it would silently remove the password.
    if (ValidationTexte::EstVide(hash) || ValidationTexte::EstVide(sel))
        return Echec(u"Empreinte ou sel absent : le mot de passe n'a pas été modifié."_s);
    // The hash and salt are not trimmed, unlike the texts that Enregistrer stores.
    return Ecrire(u"Enregistrement du mot de passe impossible : "_s,
        "UPDATE parametre SET mot_de_passe_hash = ?, mot_de_passe_sel = ?, modifie_le = datetime('now') "
        "WHERE id = 1",
        hash, sel);
}

bool ParametreRepository::MarquerAssistantTermine()
{
    EffacerErreur();
    // No method resets this flag to 0.
    return Ecrire(u"Le marquage de l'assistant a échoué : "_s,
        "UPDATE parametre SET assistant_termine = 1, modifie_le = datetime('now') WHERE id = 1");
}

bool ParametreRepository::SupprimerMotDePasse()
{
    EffacerErreur();
    // This is the only path that stores empty hash and salt, since EnregistrerMotDePasse refuses
    // blank ones.
    return Ecrire(u"Suppression du mot de passe impossible : "_s,
        "UPDATE parametre SET mot_de_passe_hash = '', mot_de_passe_sel = '', "
        "modifie_le = datetime('now') WHERE id = 1");
}
