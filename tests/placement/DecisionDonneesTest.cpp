#include "placement/DecisionDonnees.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace DecisionDonnees;

namespace {

const QString A = u"/partage/A"_s;                          // where the data was
const QString B = u"/partage/B"_s;                          // where a move takes it
const QString U = u"/home/poste/MARBELOT/QUILLMARE/DATA"_s; // the usual folder

// File identities, each with a content of its own as this version's notes record it: the database of A, the checked
// copy of the move (the database of B once it is named), a second move's copy, a database created anew.
const IdentiteFichier kBaseA {1, 10, 4096, "a"};
const IdentiteFichier kCopie {1, 20, 4096, "c"};
const IdentiteFichier kAutreCopie {1, 21, 4096, "c2"};
const IdentiteFichier kNeuve {1, 99, 4096, "n"};
const IdentiteFichier kEcartee = kBaseA; // the set-aside source keeps the file of the database it was

// The same file as an earlier version's note describes it: by its inode alone.
IdentiteFichier SansContenu(IdentiteFichier identite)
{
    identite.Taille = -1;
    identite.Empreinte.clear();
    return identite;
}

// The same file once its content changed in place (worked in, or overwritten).
IdentiteFichier Modifiee(IdentiteFichier identite, const QByteArray &contenu = "autre")
{
    identite.Empreinte = contenu;
    return identite;
}

EtatDossier Dossier(const QString &chemin)
{
    EtatDossier etat;
    etat.Chemin = chemin;
    etat.Accessible = true;
    return etat;
}

// A with its database.
EtatDossier AVivant()
{
    EtatDossier a = Dossier(A);
    a.Base = kBaseA;
    return a;
}

// A once move "m1" into B has set its source aside.
EtatDossier AEcarte(const QString &identifiant = u"m1"_s)
{
    EtatDossier a = Dossier(A);
    a.SourceEcartee = kEcartee;
    a.Marque = Note {identifiant, B, {}, kBaseA};
    return a;
}

// B holding the checked copy of move "m1" from A and its receipt.
EtatDossier BCopie(IdentiteFichier copie = kCopie, IdentiteFichier decrite = kCopie)
{
    EtatDossier b = Dossier(B);
    b.Copie = copie;
    b.Recu = Note {u"m1"_s, {}, A, decrite};
    return b;
}

// B whose database is the copy of move "m1", its receipt still there.
EtatDossier BArrivee(IdentiteFichier base = kCopie)
{
    EtatDossier b = Dossier(B);
    b.Base = base;
    b.Recu = Note {u"m1"_s, {}, A, kCopie};
    return b;
}

// The move lock of a folder held by workstation W1 moving its database into B.
EtatDossier EnCours(EtatDossier etat)
{
    etat.EnCours = DeplacementEnCours {u"W1"_s, B, {}};
    return etat;
}

// An identity whose note records the content: `contenu` stands for the digest.
IdentiteFichier AvecContenu(IdentiteFichier identite, const QByteArray &contenu)
{
    identite.Taille = 4096;
    identite.Empreinte = contenu;
    return identite;
}

QString NomQuestion(Question question)
{
    switch (question) {
    case Question::DeplacementEnCours:
        return u"EnCours"_s;
    case Question::Aucune:
        return u"-"_s;
    case Question::Suivre:
        return u"Suivre"_s;
    case Question::SuivreIntrouvable:
        return u"SuivreIntrouvable"_s;
    case Question::Introuvable:
        return u"Introuvable"_s;
    case Question::SansBase:
        return u"SansBase"_s;
    case Question::CopieDuCabinet:
        return u"CopieDuCabinet"_s;
    }
    return {};
}

QString NomGenre(Genre genre)
{
    switch (genre) {
    case Genre::SourceEcartee:
        return u"source"_s;
    case Genre::Copie:
        return u"copie"_s;
    case Genre::Marque:
        return u"marque"_s;
    case Genre::Recu:
        return u"recu"_s;
    }
    return {};
}

QString NomActe(Acte acte)
{
    switch (acte) {
    case Acte::Retirer:
        return {};
    case Acte::Reprendre:
        return u"reprendre:"_s;
    case Acte::Remettre:
        return u"remettre:"_s;
    case Acte::Ecarter:
        return u"ecarter:"_s;
    case Acte::Rendre:
        return u"rendre:"_s;
    case Acte::Deblayer:
        return u"deblayer:"_s;
    case Acte::Delaisser:
        return u"delaisser:"_s;
    }
    return {};
}

QString Court(const QString &chemin)
{
    return chemin == A ? u"A"_s : chemin == B ? u"B"_s : chemin == U ? u"U"_s : chemin;
}

// The plan in one line: question [where the data is] [+creation] [+remettre] | folder [reprendre] [creer] |
// removals (kind@folder).
QString Resume(const Plan &plan)
{
    QString texte = NomQuestion(plan.Demande);
    if (!plan.FichierDonnees.isEmpty())
        texte += u' ' + Court(plan.DossierDonnees) + u'/' + plan.FichierDonnees;
    if (plan.Creation)
        texte += u" +creation"_s;
    if (plan.Remettre)
        texte += u" +remettre"_s;
    if (plan.Utiliser)
        texte += u" +utiliser"_s;
    if (plan.Revenir)
        texte += u" +revenir:"_s + Court(plan.DossierVivant);
    if (!plan.BaseDementie.isEmpty())
        texte += u" dementie:"_s + Court(plan.BaseDementie);
    texte += u" | "_s + Court(plan.Dossier);
    if (plan.Reprendre)
        texte += u" reprendre"_s;
    if (plan.Creer)
        texte += u" creer"_s;
    if (plan.NoterDossier)
        texte += u" noter"_s;
    QStringList retraits;
    for (const Retrait &retrait : plan.Retraits)
        retraits << NomActe(retrait.Faire) + NomGenre(retrait.Quoi) + u'@' + Court(retrait.Dossier);
    texte += u" | "_s + (retraits.isEmpty() ? u"-"_s : retraits.join(u' '));
    return texte;
}

struct Ligne
{
    const char *Nom;
    Instantane Etat;
    const char *Attendu;
};

Instantane Configure(
    EtatDossier dossier, EtatDossier precedent = {}, EtatDossier origine = {}, EtatDossier suivi = {})
{
    Instantane instantane;
    instantane.Dossier = std::move(dossier);
    instantane.Precedent = std::move(precedent);
    instantane.Origine = std::move(origine);
    instantane.Suivi = std::move(suivi);
    return instantane;
}

Instantane Voulue(Instantane instantane)
{
    instantane.BaseVideVoulue = true;
    return instantane;
}

Instantane SansIni(Instantane instantane)
{
    instantane.IniPresent = false;
    instantane.DossierChoisi = true;
    return instantane;
}

template <typename F> EtatDossier Avec(EtatDossier etat, F modifier)
{
    modifier(etat);
    return etat;
}

// Every way the folders and the ini can stand at a start, with the plan each must give. The rows marked "was:"
// lost, hid or split the firm's data with the start-up this decision replaces, which did what is said there.
TEST(DecisionDonnees, UnPlanParEtat)
{
    const EtatDossier uMarque = Avec(Dossier(U), [](EtatDossier &u) {
        u.Marque = Note {u"m1"_s, B, {}, kBaseA};
    });
    const EtatDossier aMarque = Avec(AVivant(), [](EtatDossier &a) {
        a.Marque = Note {u"m1"_s, B, {}, kBaseA};
    });
    const Ligne lignes[] = {
        // The ordinary starts.
        {"base_configuree", Configure(AVivant()), "- | A | -"},
        {"premier_demarrage", SansIni(Configure(Dossier(U))), "- | U creer | -"},
        {"premier_demarrage_base_existante",
            SansIni(Configure(Avec(Dossier(U), [](auto &u) { u.Base = kBaseA; }))), "- | U | -"},
        {"dossier_configure_absent", Configure(Avec(Dossier(B), [](auto &b) { b.Accessible = false; })),
            "Introuvable +creation | B | -"},
        {"dossier_configure_vide", Configure(Dossier(B)), "SansBase +creation | B | -"},
        {"base_vide_voulue", Voulue(Configure(Dossier(B))), "- | B creer | -"},

        // A lost quillmare.ini after the data moved from the usual folder into B (was: an empty database created
        // in U, the marker removed, the data hidden).
        {"sans_ini_marque_vers_B",
            SansIni(Configure(uMarque, {}, {}, Avec(Dossier(B), [](auto &b) { b.Base = kCopie; }))),
            "Suivre B/quillmare.sqlite | U | -"},
        {"sans_ini_marque_vers_B_absent", SansIni(Configure(uMarque, {}, {}, Dossier(B))),
            "SuivreIntrouvable | U | -"},
        // A copy left in the usual folder: nothing is created over it (was: created); a receipt alone there
        // describes nothing and goes with the creation.
        {"sans_ini_copie_dans_U",
            SansIni(Configure(Avec(Dossier(U),
                                  [](auto &u) {
                                      u.Copie = kCopie;
                                      u.Recu = Note {u"m1"_s, {}, A, kCopie};
                                  }),
                {}, AVivant())),
            "SansBase U/quillmare.sqlite.copie-verifiee +revenir:A | U | -"},
        {"sans_ini_recu_seul_dans_U",
            SansIni(Configure(Avec(Dossier(U),
                [](auto &u) {
                    u.Recu = Note {u"m1"_s, {}, A, kCopie};
                }))),
            "- | U creer | recu@U"},

        // The configured folder's marker: follow it.
        {"marque_vers_base", Configure(AEcarte(), {}, {}, BArrivee()), "Suivre B/quillmare.sqlite | A | -"},
        {"marque_vers_copie", Configure(AEcarte(), {}, {}, BCopie()),
            "Suivre B/quillmare.sqlite.copie-verifiee | A | -"},
        {"marque_vers_rien", Configure(AEcarte(), {}, {}, Dossier(B)), "SuivreIntrouvable | A | -"},

        // A move into the configured folder that stopped: its copy takes the database's name only when this very
        // move set its source aside (was: any checked copy, even with its source live).
        {"reprise_source_ecartee", Configure(BCopie(), AEcarte(), AEcarte()), "- | B reprendre | source@A"},
        {"reprise_source_disparue", Configure(BCopie(), {}, Dossier(A)), "- | B reprendre | recu@B"},
        {"copie_verifiee_source_vivante", Configure(BCopie(), AVivant(), AVivant()),
            "SansBase B/quillmare.sqlite.copie-verifiee +revenir:A | B | -"},
        {"copie_verifiee_source_marquee_pas_ecartee", Configure(BCopie(), aMarque, aMarque),
            "SansBase B/quillmare.sqlite.copie-verifiee +revenir:A | B | -"},
        {"copie_verifiee_origine_inaccessible",
            Configure(BCopie(), {}, Avec(Dossier(A), [](auto &a) { a.Accessible = false; })),
            "SansBase B/quillmare.sqlite.copie-verifiee | B | -"},
        {"copie_verifiee_source_ecartee_par_un_autre_deplacement", Configure(BCopie(), {}, AEcarte(u"m2"_s)),
            "SansBase B/quillmare.sqlite.copie-verifiee | B | -"},
        {"copie_verifiee_recu_ancienne_version_source_ecartee",
            Configure(BCopie(kCopie, {}), AEcarte(), AEcarte()), "- | B reprendre | -"},
        // An empty database wished in B ("Plus tard") while the move into B waits (was: created for the source
        // set aside, then the question did not say where the data was).
        {"base_vide_voulue_copie_en_attente", Voulue(Configure(BCopie(), AEcarte(), AEcarte())),
            "- | B reprendre | source@A"},
        {"base_vide_voulue_source_ecartee_vers_B", Voulue(Configure(Dossier(B), AEcarte())),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre | B | -"},
        // A receipt whose copy never came goes with the creation it refused (was: "Créer une base vide" offered,
        // refused, and the same question again, for ever).
        {"base_vide_voulue_recu_seul",
            Voulue(Configure(Avec(Dossier(B),
                [](auto &b) {
                    b.Recu = Note {u"m1"_s, {}, A, kCopie};
                }))),
            "- | B creer | recu@B"},
        {"base_vide_voulue_marque",
            Voulue(Configure(Avec(Dossier(B),
                                 [](auto &b) {
                                     b.Marque = Note {u"m3"_s, A, {}, kCopie};
                                 }),
                {}, {}, AVivant())),
            "Suivre A/quillmare.sqlite | B | -"},
        // The source set aside in the configured folder itself, without its marker.
        {"source_ecartee_sans_marque",
            Configure(Avec(Dossier(A), [](auto &a) { a.SourceEcartee = kEcartee; })),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre | A | -"},

        // The set-aside source of the folder before goes only with a receipt bound to the database itself (was: a
        // receipt with the move's identity, whatever database it stood beside).
        {"source_ecartee_preuve", Configure(BArrivee(), AEcarte(), Dossier(A)), "- | B | source@A"},
        // A database beside the receipt that the receipt does not describe is not the firm's: never opened, the
        // source the move set aside is named and may come back (was: opened as the firm's).
        {"source_ecartee_base_recreee", Configure(BArrivee(kNeuve), AEcarte(), Dossier(A)),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre dementie:B | B | -"},
        {"source_ecartee_autre_identifiant", Configure(BArrivee(), AEcarte(u"m2"_s), Dossier(A)),
            "- | B | recu@B"},
        {"source_ecartee_sans_recu", Configure(Avec(BArrivee(), [](auto &b) { b.Recu.reset(); }), AEcarte()),
            "- | B | -"},
        {"source_ecartee_marque_ancienne_version",
            Configure(BArrivee(), Avec(AEcarte(), [](auto &a) { a.Marque->Identifiant.clear(); })),
            "- | B | recu@B"},
        {"source_ecartee_vers_un_autre_dossier",
            Configure(BArrivee(), Avec(AEcarte(), [](auto &a) { a.Marque->Vers = u"/partage/C"_s; })),
            "- | B | recu@B"},

        // A marker beside a database goes only when that database is the file it says was moved (was: whenever its
        // lock was free, even beside a database this start had just created).
        {"marque_perimee_meme_fichier", Configure(aMarque), "- | A | marque@A"},
        // A database made beside the marker since (the previous version's empty one): never opened, the marker
        // followed (was: opened as the firm's, the data in B never named).
        {"marque_base_recreee", Configure(Avec(aMarque, [](auto &a) { a.Base = kNeuve; })),
            "SuivreIntrouvable | A | -"},
        // An earlier version's marker beside a live database proves nothing: set aside once, under a name that
        // says so (was: kept, and logged at every start).
        {"marque_ancienne_version",
            Configure(Avec(aMarque,
                [](auto &a) {
                    a.Marque = Note {{}, B, {}, {}};
                })),
            "- | A | ecarter:marque@A"},
        {"marque_source_encore_ecartee",
            Configure(Avec(aMarque, [](auto &a) { a.SourceEcartee = kEcartee; })), "- | A | -"},
        // The data came back from B by the move back of the marker's move: the source it set out from bore that
        // move's identifier.
        {"marque_base_revenue_par_un_autre_deplacement",
            Configure(Avec(aMarque,
                [](auto &a) {
                    a.Base = kAutreCopie;
                    a.Recu = Note {u"m9"_s, {}, B, kAutreCopie};
                    a.Recu->Retour = u"m1"_s;
                })),
            "- | A | marque@A recu@A"},
        // A database that another move brought in: the marker of the move out of A stays.
        {"marque_gardee_base_apportee_par_un_autre_deplacement",
            Configure(Avec(aMarque,
                [](auto &a) {
                    a.Base = kAutreCopie;
                    a.Recu = Note {u"m9"_s, {}, B, kAutreCopie};
                    a.Recu->Retour = u"m7"_s;
                })),
            "- | A | -"},

        // A checked copy beside a database.
        {"copie_meme_fichier_que_la_base", Configure(Avec(BArrivee(), [](auto &b) { b.Copie = kCopie; })),
            "- | B | copie@B"},
        {"copie_superflue_source_vivante",
            Configure(Avec(BCopie(), [](auto &b) { b.Base = kNeuve; }), {}, AVivant()),
            "SansBase B/quillmare.sqlite.copie-verifiee +revenir:A | B | -"},
        {"copie_gardee_source_ecartee",
            Configure(Avec(BCopie(), [](auto &b) { b.Base = kNeuve; }), {}, AEcarte()),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre dementie:B | B | -"},
        // An earlier version's copy and receipt (no file named) whose source is still live: set aside, never left to
        // refuse every move into the folder (was: kept for ever); one whose source that move set aside stays.
        {"copie_ancienne_version_source_vivante",
            Configure(Avec(BCopie(kCopie, {}), [](auto &b) { b.Base = kNeuve; }), {}, AVivant()),
            "- | B | ecarter:copie@B"},
        {"copie_ancienne_version_source_ecartee",
            Configure(Avec(BCopie(kCopie, {}), [](auto &b) { b.Base = kNeuve; }), {}, AEcarte()),
            "- | B | -"},
        {"copie_gardee_sans_provenance",
            Configure(Avec(BCopie(),
                [](auto &b) {
                    b.Base = kNeuve;
                    b.Recu.reset();
                })),
            "- | B | -"},

        // Two workstations. The second names B (it followed, or saved B) while the mover was killed after the
        // copy's check, its source still live in A: the copy is not the database (was: made the database, two
        // live databases).
        {"deux_postes_second_nomme_B_copie_verifiee", Configure(BCopie(), {}, AVivant()),
            "SansBase B/quillmare.sqlite.copie-verifiee +revenir:A | B | -"},
        // A second move into B: its copy under the name of the first one's, the receipt the first one's (was:
        // made the database, and the first move removed its source on the strength of the receipt).
        {"deux_postes_second_deplacement_copie_d_un_autre",
            Configure(BCopie(kAutreCopie, kCopie), {}, AEcarte()),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre | B | -"},
        {"deux_postes_second_deplacement_base_d_un_autre",
            Configure(BArrivee(kAutreCopie), AEcarte(), Dossier(A)),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre dementie:B | B | -"},

        // A start while W1's move from A into B is at work, at each of its steps: nothing of the move is finished,
        // put back or removed; a database whole in place opens, anywhere else the user waits for the move (was:
        // the stale marker removed, the copy finished under the move, or the marker followed to a copy not yet
        // named).
        {"en_cours_avant_la_copie", Configure(EnCours(AVivant())), "- | A | -"},
        {"en_cours_copie_verifiee_poste_sur_B", Configure(BCopie(), EnCours(AVivant()), EnCours(AVivant())),
            "EnCours | B | -"},
        {"en_cours_marque_ecrite", Configure(EnCours(aMarque), {}, {}, BCopie()), "- | A | -"},
        {"en_cours_source_ecartee_poste_sur_A", Configure(EnCours(AEcarte()), {}, {}, BCopie()),
            "EnCours | A | -"},
        {"en_cours_source_ecartee_poste_sur_B", Configure(BCopie(), EnCours(AEcarte()), EnCours(AEcarte())),
            "EnCours | B | -"},
        {"en_cours_copie_nommee_poste_sur_A", Configure(EnCours(AEcarte()), {}, {}, BArrivee()),
            "EnCours | A | -"},
        {"en_cours_copie_nommee_poste_sur_B", Configure(BArrivee(), EnCours(AEcarte()), EnCours(AEcarte())),
            "- | B | -"},
        // "Plus tard" on the second workstation: B wished empty while the copy is being written into it.
        {"en_cours_base_vide_voulue_dans_la_cible", Voulue(Configure(Dossier(B), EnCours(AVivant()))),
            "EnCours | B | -"},
        {"en_cours_vers_un_autre_dossier_ignore",
            Voulue(Configure(
                Dossier(B), Avec(EnCours(AVivant()), [](auto &a) { a.EnCours->Vers = u"/partage/C"_s; }))),
            "- | B creer | -"},

        // Proofs by content. A database overwritten in place keeps its inode but not the content its receipt
        // records: the source set aside stays (was: removed, the only whole copy), and the database is not opened
        // (was: opened as the firm's).
        {"base_ecrasee_sur_place",
            Configure(Avec(BArrivee(AvecContenu(kCopie, "autre")),
                          [](auto &b) { b.Recu->Fichier = AvecContenu(kCopie, "donnees"); }),
                AEcarte(), Dossier(A)),
            "SansBase A/quillmare.sqlite.avant-deplacement dementie:B | B | -"},
        // A share whose inode numbers differ between workstations: the content decides (was: every proof failed,
        // the source set aside stayed for ever and a copy whose source had gone could not be finished).
        {"inode_different_contenu_identique",
            Configure(Avec(BArrivee(AvecContenu(kNeuve, "donnees")),
                          [](auto &b) { b.Recu->Fichier = AvecContenu(kCopie, "donnees"); }),
                AEcarte(), Dossier(A)),
            "- | B | source@A"},
        {"reprise_inode_different_contenu_identique",
            Configure(BCopie(AvecContenu(kNeuve, "donnees"), AvecContenu(kCopie, "donnees")), {}, Dossier(A)),
            "- | B reprendre | recu@B"},
        // Nothing proves the copy and its source has gone: the user may use it, told it is unproven.
        {"copie_non_prouvee_source_disparue",
            Configure(BCopie(AvecContenu(kNeuve, "autre"), AvecContenu(kCopie, "donnees")), {}, Dossier(A)),
            "SansBase B/quillmare.sqlite.copie-verifiee +utiliser | B | -"},
        {"copie_non_prouvee_source_vivante",
            Configure(BCopie(AvecContenu(kNeuve, "autre"), AvecContenu(kCopie, "donnees")), {}, AVivant()),
            "SansBase B/quillmare.sqlite.copie-verifiee +revenir:A | B | -"},

        // Earlier versions' notes record no content: an inode alone proves no removal. The move killed, then the
        // target's database overwritten in place (same inode): the set-aside source stays (was: removed, the only
        // whole copy).
        {"recu_ancienne_version_cible_ecrasee_sur_place",
            Configure(
                Avec(BArrivee(Modifiee(kCopie)), [](auto &b) { b.Recu->Fichier = SansContenu(kCopie); }),
                AEcarte(), Dossier(A)),
            "- | B | -"},
        {"marque_ancienne_version_meme_inode",
            Configure(Avec(aMarque, [](auto &a) { a.Marque->Fichier = SansContenu(kBaseA); })),
            "- | A | ecarter:marque@A"},
        {"copie_recu_ancienne_version_source_vivante",
            Configure(
                Avec(BCopie(kCopie, SansContenu(kCopie)), [](auto &b) { b.Base = kNeuve; }), {}, AVivant()),
            "- | B | ecarter:copie@B"},

        // A copy that no receipt ties to a source folder is never offered for use: its source may be live (was:
        // "Utiliser la copie non prouvée", a second live database).
        {"copie_sans_recu_source_vivante", Configure(Avec(BCopie(), [](auto &b) { b.Recu.reset(); })),
            "SansBase B/quillmare.sqlite.copie-verifiee | B | -"},
        {"copie_recu_sans_provenance_source_vivante",
            Configure(Avec(BCopie(), [](auto &b) { b.Recu->De.clear(); })),
            "SansBase B/quillmare.sqlite.copie-verifiee | B | -"},
        // The copy waits in B while its source is live in A: the question names A and offers to go back to it.
        {"copie_verifiee_source_vivante_nommee", Configure(BCopie(), {}, AVivant()),
            "SansBase B/quillmare.sqlite.copie-verifiee +revenir:A | B | -"},
        // A move undone by the previous version after this workstation had followed it into B: B holds nothing, A
        // the data (was: "Créer une base vide" offered, A never named).
        {"deplacement_defait_par_la_version_precedente", Configure(Dossier(B), AVivant()),
            "SansBase +revenir:A | B | -"},
        {"deplacement_defait_recu_seul_dans_B",
            Configure(Avec(Dossier(B),
                          [](auto &b) {
                              b.Recu = Note {u"m1"_s, {}, A, kCopie};
                          }),
                AVivant(), AVivant()),
            "SansBase +revenir:A | B | -"},
        // The marker leads to a database that its receipt shows is not the move's copy (another file, another
        // content): it is never offered to follow; the source the move set aside is (was: "Utiliser le nouvel
        // emplacement" towards another firm's data).
        {"suivre_base_dementie", Configure(AEcarte(), {}, {}, BArrivee(kNeuve)),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre dementie:B | A | -"},
        {"suivre_base_dementie_sans_source",
            Configure(Avec(AEcarte(), [](auto &a) { a.SourceEcartee.reset(); }), {}, {}, BArrivee(kNeuve)),
            "SuivreIntrouvable dementie:B | A | -"},
        // The copy's own file under B's name, of another content than its receipt records, the receipt still there:
        // written in place by another program, or worked in by a workstation that kept the receipt, which nothing
        // tells apart. Never followed, and the source is not put back on the start's word (was: followed).
        {"suivre_base_travaillee_depuis", Configure(AEcarte(), {}, {}, BArrivee(Modifiee(kCopie))),
            "SansBase A/quillmare.sqlite.avant-deplacement dementie:B | A | -"},

        // Beside a move's traces a database is the firm's only when they prove it, whatever it is.
        {"marque_base_vide_a_cote_de_la_marque",
            Configure(Avec(aMarque, [](auto &a) { a.Base = kNeuve; }), {}, {},
                Avec(Dossier(B), [](auto &b) { b.Base = kCopie; })),
            "Suivre B/quillmare.sqlite | A | -"},
        {"source_ecartee_base_vide_a_cote",
            Configure(Avec(AEcarte(), [](auto &a) { a.Base = kNeuve; }), {}, {}, BCopie()),
            "Suivre B/quillmare.sqlite.copie-verifiee | A | -"},
        {"source_ecartee_sans_marque_base_a_cote",
            Configure(Avec(Dossier(A),
                [](auto &a) {
                    a.SourceEcartee = kEcartee;
                    a.Base = kNeuve;
                })),
            "SansBase A/quillmare.sqlite.avant-deplacement | A | -"},
        // A move killed once its marker was written, its source never set aside: the firm worked on in that very
        // file (same inode, another content), which is still its database while the target holds only the copy;
        // the same inode beside a database in the target is a new file that took a freed inode number.
        {"marque_ecrite_source_travaillee_depuis",
            Configure(Avec(aMarque, [](auto &a) { a.Base = Modifiee(kBaseA); }), {}, {}, BCopie()),
            "- | A | -"},
        {"marque_inode_repris_apres_le_deplacement",
            Configure(Avec(aMarque, [](auto &a) { a.Base = Modifiee(kBaseA); }), {}, {},
                Avec(Dossier(B), [](auto &b) { b.Base = kCopie; })),
            "Suivre B/quillmare.sqlite | A | -"},
        // B's database replaced by another firm's, the move undone since (its source back in A): never opened, A
        // named (was: opened as the firm's).
        {"recu_base_etrangere_source_remise", Configure(BArrivee(kNeuve), {}, AVivant()),
            "SansBase +revenir:A | B | -"},
        // Only this workstation's quillmare.ini names B (no folder before): the source is found through the receipt.
        {"recu_base_etrangere_source_par_l_origine", Configure(BArrivee(kNeuve), {}, AEcarte()),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre dementie:B | B | -"},
        // The receipt proves its copy: it goes, with the source when that goes too, so that the firm's first write
        // never makes the database look like another program's.
        {"recu_prouve_source_par_l_origine", Configure(BArrivee(), {}, AEcarte()), "- | B | source@A"},
        {"recu_prouve_sans_source", Configure(BArrivee(), {}, Dossier(A)), "- | B | recu@B"},
    };
    for (const Ligne &ligne : lignes) {
        SCOPED_TRACE(ligne.Nom);
        const Plan plan = Decider(ligne.Etat);
        EXPECT_EQ(Resume(plan).toStdString(), ligne.Attendu);
        // Nothing is created where a whole copy of the data was seen, and a plan that asks carries nothing out.
        if (plan.Creer) {
            EtatDossier cree = ligne.Etat.Dossier;
            for (const Retrait &retrait : plan.Retraits) {
                if (retrait.Quoi == Genre::Recu)
                    cree.Recu.reset();
            }
            EXPECT_TRUE(RaisonNePasCreer(cree, ligne.Etat.Precedent).isEmpty());
        }
        if (plan.Demande != Question::Aucune) {
            EXPECT_TRUE(plan.Retraits.isEmpty() && !plan.Creer && !plan.Reprendre);
        }
        // A move at work: nothing of it is carried out.
        if (plan.EnCours) {
            EXPECT_TRUE(plan.Retraits.isEmpty() && !plan.Creer && !plan.Reprendre);
        }
        // A database that the traces do not prove is named as the file under the database's name that stays.
        if (ligne.Etat.Dossier.Base && TraceDeDeplacement(ligne.Etat.Dossier)
            && !BaseProuvee(ligne.Etat.Dossier) && !MarqueTientBase(ligne.Etat.Dossier, ligne.Etat.Suivi)) {
            EXPECT_EQ(plan.NonBase, ligne.Etat.Dossier.Chemin);
        }
        // Each act is allowed again by the rule the executor asks, on the same snapshot (once the copy that the
        // plan finishes has become the database, and the markers the plan removes before are gone).
        QStringList marquesRetirees;
        for (const Retrait &retrait : plan.Reprendre ? QList<Retrait>() : plan.Retraits) {
            EtatDossier dossier = retrait.Dossier == ligne.Etat.Dossier.Chemin ? ligne.Etat.Dossier
                : retrait.Dossier == ligne.Etat.Precedent.Chemin               ? ligne.Etat.Precedent
                                                                               : ligne.Etat.Origine;
            if (marquesRetirees.contains(retrait.Dossier))
                dossier.Marque.reset();
            if (retrait.Quoi == Genre::Marque)
                marquesRetirees << retrait.Dossier;
            const EtatDossier &reference = retrait.Reference == ligne.Etat.Dossier.Chemin ? ligne.Etat.Dossier
                : retrait.Reference == ligne.Etat.Origine.Chemin                          ? ligne.Etat.Origine
                : retrait.Reference == ligne.Etat.Suivi.Chemin                            ? ligne.Etat.Suivi
                                                                                          : EtatDossier {};
            EXPECT_EQ(RaisonRefuser(retrait, dossier, reference).toStdString(), "")
                << NomGenre(retrait.Quoi).toStdString();
        }
    }
}

// What the database files say of themselves: the firm "F" (another firm "G"), the generation, and the identifier of
// the move that made or last set out from the file. A note records the firm and generation of the file it describes,
// and its own identifier, which that file bears.
IdentiteFichier Dit(quint64 noeud, const char *firme, qint64 generation, const char *deplacement)
{
    IdentiteFichier identite {1, noeud};
    identite.Firme = QString::fromLatin1(firme);
    identite.Generation = generation;
    identite.Deplacement = QString::fromLatin1(deplacement);
    return identite;
}

Note NoteDe(const char *identifiant, const QString &vers, const QString &de, IdentiteFichier decrit)
{
    decrit.Deplacement = QString::fromLatin1(identifiant);
    return Note {QString::fromLatin1(identifiant), vers, de, decrit};
}

// A file is the firm's live database only by the trace of the move that made it. A copy of the firm's database that
// no trace names (put back by hand, a backup restored, a second firm started from a copy of the first's folder) is
// never opened, followed or let remove a trace: the start asks, naming the file and the folder the traces point to.
// Every row marked "was:" opened it, followed it or removed a trace with the landed rule.
TEST(DecisionDonnees, SeuleLaTraceDeSonDeplacementRendUneBaseVivante)
{
    // Move "m1" took F's database (generation 0, inode 10) from A into B (the copy: generation 1, inode 20).
    const IdentiteFichier source = Dit(10, "F", 0, "m1");
    const IdentiteFichier copie = Dit(20, "F", 1, "m1");
    const Note marque = NoteDe("m1", B, {}, source);
    const Note recu = NoteDe("m1", {}, A, copie);
    // B once the move ended and its start removed the receipt; with the receipt still there.
    const EtatDossier bVivant = Avec(Dossier(B), [&](EtatDossier &b) { b.Base = copie; });
    const EtatDossier bRecu = Avec(bVivant, [&](EtatDossier &b) { b.Recu = recu; });
    // A once the move ended: its marker alone; then a file put under the database's name.
    const auto aAvec = [&](const std::optional<IdentiteFichier> &base) {
        return Avec(Dossier(A), [&](EtatDossier &a) {
            a.Marque = marque;
            a.Base = base;
        });
    };
    const struct
    {
        const char *Nom;
        Instantane Etat;
        const char *Attendu;
        const char
            *NonBase; // the folder named as holding a file under the database's name that is not its own
    } lignes[] = {
        // B's database copied by hand into A after a save in B (was: opened, A's marker removed).
        {"copie_de_b_remise_dans_a", Configure(aAvec(Dit(30, "F", 1, "m1")), {}, {}, bVivant),
            "Suivre B/quillmare.sqlite | A | -", "A"},
        // A backup of B taken after the move restored into A, B's receipt still there (was: the same).
        {"sauvegarde_de_b_restauree_dans_a", Configure(aAvec(Dit(31, "F", 1, "m1")), {}, {}, bRecu),
            "Suivre B/quillmare.sqlite | A | -", "A"},
        // A's source copied back by hand once the move ended: it bears the move's identifier at the marker's
        // generation, but B holds the data (was: opened, the marker removed).
        {"source_remise_a_la_main_apres_le_deplacement",
            Configure(aAvec(Dit(32, "F", 0, "m1")), {}, {}, bVivant), "Suivre B/quillmare.sqlite | A | -",
            "A"},
        // The move stopped before the data left (B holds its checked copy only): A's file is still the source.
        {"source_en_place_deplacement_arrete",
            Configure(aAvec(source), {}, {},
                Avec(Dossier(B),
                    [&](EtatDossier &b) {
                        b.Copie = copie;
                        b.Recu = recu;
                    })),
            "- | A | marque@A", ""},
        // A move back from B ("m2", generation 2) proves itself by its own receipt: the old marker goes, then the
        // receipt.
        {"retour_prouve_par_son_recu",
            Configure(Avec(aAvec(Dit(40, "F", 2, "m2")),
                          [&](EtatDossier &a) {
                              a.Recu = NoteDe("m2", {}, B, Dit(40, "F", 2, "m2"));
                              a.Recu->Retour = u"m1"_s;
                          }),
                {}, {}, bVivant),
            "- | A | marque@A recu@A", ""},
        // Moved into A by the program: a second firm started from a copy of B's folder (the same identity, from
        // C), or another firm's database. Neither is the move back of "m1": A's marker stays, and the start is asked
        // to follow it to B (was: opened, A's marker removed).
        {"meme_identite_apportee_d_ailleurs",
            Configure(Avec(aAvec(Dit(41, "F", 2, "m5")),
                          [&](EtatDossier &a) {
                              a.Recu = NoteDe("m5", {}, u"/partage/C"_s, Dit(41, "F", 2, "m5"));
                              a.Recu->Retour = u"m1"_s;
                          }),
                {}, {}, bVivant),
            "Suivre B/quillmare.sqlite | A | -", "A"},
        {"autre_firme_apportee",
            Configure(Avec(aAvec(Dit(42, "G", 1, "m6")),
                          [&](EtatDossier &a) {
                              a.Recu = NoteDe("m6", {}, u"/partage/C"_s, Dit(42, "G", 1, "m6"));
                          }),
                {}, {}, bVivant),
            "Suivre B/quillmare.sqlite | A | -", "A"},
        // The data came back to A by another way (A to B, B to C, C back to A): the markers lead back to A, the
        // last of them is the move whose receipt proves A's database; it is opened, A's marker stays.
        {"retour_par_une_chaine_de_deplacements",
            [&] {
                Instantane etat = Configure(Avec(aAvec(Dit(43, "F", 3, "m3")), [&](EtatDossier &a) {
                    a.Recu = NoteDe("m3", {}, u"/partage/C"_s, Dit(43, "F", 3, "m3"));
                }));
                etat.Suivi = etat.Dossier;
                etat.MarqueSuivie = NoteDe("m3", A, {}, Dit(50, "F", 2, "m3"));
                return etat;
            }(),
            "- | A | -", ""},
        // A move killed once its receipt was written and its source set aside; a second firm started from a copy of
        // the first's folder (same identity, same generation, none of this move's identifier) put under B's name.
        // Neither start opens it; the source set aside stays and is offered back (was: B opened as the firm's, A's
        // set-aside source and B's receipt removed).
        {"seconde_firme_sous_le_nom_de_la_cible_depuis_b",
            Configure(Avec(Dossier(B),
                          [&](EtatDossier &b) {
                              b.Base = Dit(50, "F", 1, "m0");
                              b.Recu = recu;
                          }),
                Avec(Dossier(A),
                    [&](EtatDossier &a) {
                        a.SourceEcartee = source;
                        a.Marque = marque;
                    })),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre dementie:B | B | -", "B"},
        {"seconde_firme_sous_le_nom_de_la_cible_depuis_a",
            Configure(Avec(Dossier(A),
                          [&](EtatDossier &a) {
                              a.SourceEcartee = source;
                              a.Marque = marque;
                          }),
                {}, {},
                Avec(Dossier(B),
                    [&](EtatDossier &b) {
                        b.Base = Dit(50, "F", 1, "m0");
                        b.Recu = recu;
                    })),
            "SansBase A/quillmare.sqlite.avant-deplacement +remettre dementie:B | A | -", ""},
        // Following a marker checks the identity of the file it leads to: another firm's database under B's name,
        // or B's after its identity was deleted and given again (was: followed and opened).
        {"autre_firme_suivie_depuis_la_marque",
            Configure(aAvec(std::nullopt), {}, {},
                Avec(Dossier(B), [](EtatDossier &b) { b.Base = Dit(60, "G", 0, ""); })),
            "SuivreIntrouvable dementie:B | A | -", ""},
        // Or an older state of the firm (a backup of A from before the move) under B's name.
        {"sauvegarde_ancienne_suivie_depuis_la_marque",
            Configure(aAvec(std::nullopt), {}, {},
                Avec(Dossier(B), [](EtatDossier &b) { b.Base = Dit(61, "F", 0, ""); })),
            "SuivreIntrouvable dementie:B | A | -", ""},
        // B's own database is followed; so is a later generation of the firm there (moved on and back since).
        {"base_de_la_marque_suivie", Configure(aAvec(std::nullopt), {}, {}, bVivant),
            "Suivre B/quillmare.sqlite | A | -", ""},
        {"base_plus_recente_suivie",
            Configure(aAvec(std::nullopt), {}, {},
                Avec(Dossier(B), [](EtatDossier &b) { b.Base = Dit(62, "F", 3, "m3"); })),
            "Suivre B/quillmare.sqlite | A | -", ""},
    };
    for (const auto &ligne : lignes) {
        SCOPED_TRACE(ligne.Nom);
        const Plan plan = Decider(ligne.Etat);
        EXPECT_EQ(Resume(plan).toStdString(), ligne.Attendu);
        EXPECT_EQ(Court(plan.NonBase).toStdString(), ligne.NonBase);
        if (!plan.NonBase.isEmpty()) {
            EXPECT_EQ(plan.NatureNonBase, Nature::Quillmare);
            EXPECT_FALSE(plan.BaseVue);
        }
        // Each act is allowed again by the rule the executor asks on the folder as it is seen then, once the acts
        // before it are done.
        EtatDossier ici = SansBaseNonProuvee(ligne.Etat.Dossier);
        for (const Retrait &retrait : plan.Retraits) {
            const EtatDossier &reference
                = retrait.Reference == ligne.Etat.Suivi.Chemin ? ligne.Etat.Suivi : EtatDossier {};
            EXPECT_EQ(RaisonRefuser(retrait, ici, reference).toStdString(), "")
                << NomGenre(retrait.Quoi).toStdString();
            if (retrait.Quoi == Genre::Marque)
                ici.Marque.reset();
            if (retrait.Quoi == Genre::Recu)
                ici.Recu.reset();
        }
    }
}

// The firm's database records the folder it lives in (inode 100 for A, 200 for B). A copy of the whole folder holds
// the same identity elsewhere: where no move's trace explains it, the start asks once whether it is the same firm or
// a second one (was: opened as the firm's, two firms under one identity). A database that records no folder records
// its own, asking nothing.
TEST(DecisionDonnees, CopieDuDossierDuCabinetDemandeeUneFois)
{
    const auto dans = [](EtatDossier etat, quint64 noeud, std::optional<IdentiteFichier> base) {
        etat.Noeud = noeud;
        etat.Base = base;
        return etat;
    };
    const auto situee = [](IdentiteFichier identite, quint64 dossier) {
        identite.Dossier = dossier;
        return identite;
    };
    const auto renumerote = [](EtatDossier etat) {
        etat.NoeudAncien = 100;
        return etat;
    };
    const auto venue = [](IdentiteFichier identite, const QString &chemin) {
        identite.CheminDossier = chemin;
        return identite;
    };
    const IdentiteFichier f = Dit(10, "F", 0, "");
    const IdentiteFichier copie = Dit(20, "F", 1, "m1");
    const struct
    {
        const char *Nom;
        Instantane Etat;
        const char *Attendu;
    } lignes[] = {
        {"base_dans_son_dossier", Configure(dans(Dossier(A), 100, situee(f, 100))), "- | A | -"},
        {"copie_du_dossier_de_a_dans_b", Configure(dans(Dossier(B), 200, situee(f, 100))),
            "CopieDuCabinet | B | -"},
        // The copy of a move records its target; an earlier version's records no folder.
        {"copie_d_un_deplacement", Configure(dans(Dossier(B), 200, situee(copie, 200))), "- | B | -"},
        {"aucun_dossier_note", Configure(dans(Dossier(A), 100, f)), "- | A noter | -"},
        // A copy whose receipt proves it (an earlier version's move kept the source's folder): no question.
        {"recu_qui_prouve_la_copie",
            Configure(Avec(dans(Dossier(B), 200, situee(copie, 100)),
                [&](EtatDossier &b) { b.Recu = NoteDe("m1", {}, A, copie); })),
            "- | B noter | recu@B"},
        // A database without the firm's identity gets one at the start (with its folder).
        {"sans_identite", Configure(dans(Dossier(A), 100, kBaseA)), "- | A | -"},
        // A move at work decides: nothing is asked.
        {"deplacement_en_cours", Configure(EnCours(dans(Dossier(B), 200, situee(f, 100)))), "- | B | -"},
        // Seen last in a folder that keeps no numbers (FAT, a share without the server's): its path tells.
        {"copie_d_un_dossier_sans_numeros", Configure(dans(Dossier(B), 200, venue(f, A))),
            "CopieDuCabinet | B | -"},
        {"dossier_sans_numeros_devenu_numerote", Configure(dans(Dossier(B), 200, venue(f, B))),
            "- | B noter | -"},
        // A root numbered by the previous version: the same folder at the recorded path is numbered again; a copy
        // elsewhere whose old number collides is still asked about.
        {"racine_numerotee_autrement", Configure(renumerote(dans(Dossier(A), 300, venue(situee(f, 100), A)))),
            "- | A noter | -"},
        {"copie_sur_une_racine_de_meme_numero",
            Configure(renumerote(dans(Dossier(B), 300, venue(situee(f, 100), A)))), "CopieDuCabinet | B | -"},
    };
    for (const auto &ligne : lignes) {
        SCOPED_TRACE(ligne.Nom);
        const Plan plan = Decider(ligne.Etat);
        EXPECT_EQ(Resume(plan).toStdString(), ligne.Attendu);
        if (plan.Demande == Question::CopieDuCabinet) {
            EXPECT_EQ(plan.DossierDonnees, ligne.Etat.Dossier.Chemin);
            ASSERT_TRUE(plan.BaseVue);
            EXPECT_EQ(plan.BaseVue->Noeud, ligne.Etat.Dossier.Base->Noeud);
        }
    }
}

// A copy whose database records its folder's number but not its path (the previous version wrote no path): the
// question names the folder the start knows under that number, or whose marker sent the data here; none else.
TEST(DecisionDonnees, CopieDuCabinetNommeSonDossierDOrigine)
{
    IdentiteFichier f = Dit(10, "F", 0, "");
    f.Dossier = 100;
    EtatDossier b = Dossier(B);
    b.Noeud = 200;
    b.Base = f;
    const auto numerote = [](EtatDossier etat, quint64 noeud) {
        etat.Noeud = noeud;
        return etat;
    };
    EtatDossier marque = numerote(Dossier(A), 300);
    marque.Marque = NoteDe("", B, {}, {});
    const struct
    {
        const char *Nom;
        Instantane Etat;
        QString Origine;
    } lignes[] = {
        {"precedent_de_ce_numero", Configure(b, numerote(Dossier(A), 100)), A},
        {"origine_de_ce_numero", Configure(b, {}, numerote(Dossier(A), 100)), A},
        {"precedent_dont_la_marque_mene_ici", Configure(b, marque), A},
        {"precedent_d_un_autre_numero", Configure(b, numerote(Dossier(A), 300)), QString()},
        {"aucun_autre_dossier", Configure(b), QString()},
    };
    for (const auto &ligne : lignes) {
        SCOPED_TRACE(ligne.Nom);
        const Plan plan = Decider(ligne.Etat);
        ASSERT_EQ(plan.Demande, Question::CopieDuCabinet);
        ASSERT_TRUE(plan.BaseVue);
        EXPECT_EQ(plan.BaseVue->CheminDossier, ligne.Origine);
    }
}

// "Même cabinet" sets the old folder's database aside only while the marker beside it describes that very file and
// the copy it names bears that marker's move at a later generation of the same firm.
TEST(DecisionDonnees, BaseDUnDossierRecopieMiseDeCoteSelonSaMarque)
{
    const IdentiteFichier ancienne = Dit(10, "F", 0, "");
    const auto etat = [&](const char *marque, const IdentiteFichier &decrit, bool ecartee) {
        EtatDossier a = Dossier(A);
        a.NonBase = ancienne;
        a.NatureNonBase = Nature::Quillmare;
        a.Marque = NoteDe(marque, B, {}, decrit);
        if (ecartee)
            a.SourceEcartee = Dit(11, "F", 0, "");
        return a;
    };
    EtatDossier b = Dossier(B);
    b.Base = Dit(20, "F", 1, "m1");
    EtatDossier autreCopie = Dossier(B);
    autreCopie.Base = Dit(20, "F", 1, "m2");
    const struct
    {
        const char *Nom;
        EtatDossier Ancien, Copie;
        bool Permis;
    } cas[] = {
        {"marque_et_copie_du_meme_geste", etat("m1", ancienne, false), b, true},
        {"copie_d_un_autre_geste", etat("m1", ancienne, false), autreCopie, false},
        {"marque_d_un_autre_fichier", etat("m1", Dit(12, "F", 0, ""), false), b, false},
        {"marque_d_une_autre_generation", etat("m1", Dit(10, "F", 1, ""), false), b, false},
        {"source_deja_mise_de_cote", etat("m1", ancienne, true), b, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        const Retrait acte {Acte::Delaisser, false, A, B, Genre::SourceEcartee, ancienne, {}, {}};
        EXPECT_EQ(RaisonRefuser(acte, c.Ancien, c.Copie).isEmpty(), c.Permis)
            << RaisonRefuser(acte, c.Ancien, c.Copie).toStdString();
    }
}

// Firm X moved from A to B; A then holds firm Y's database and the receipt of Y's move: the question still says
// where X's data went, but following it is never the default answer. X's own workstation (no other firm's trace in
// A) is offered to follow as before.
TEST(DecisionDonnees, MarqueDUnAutreCabinetJamaisSuivieParDefaut)
{
    const IdentiteFichier x = Dit(10, "X", 0, "mx");
    const IdentiteFichier y = Dit(30, "Y", 1, "my");
    EtatDossier b = Dossier(B);
    b.Base = Dit(20, "X", 1, "mx");
    for (const bool autre : {false, true}) {
        SCOPED_TRACE(autre);
        EtatDossier a = Dossier(A);
        a.Marque = NoteDe("mx", B, {}, x);
        if (autre) {
            a.NonBase = y;
            a.NatureNonBase = Nature::Quillmare;
            a.Recu = NoteDe("my", {}, u"/partage/Y"_s, y);
        }
        Instantane etat = Configure(a, {}, {}, b);
        etat.MarqueSuivie = a.Marque;
        const Plan plan = Decider(etat);
        EXPECT_EQ(plan.Demande, Question::Suivre);
        EXPECT_EQ(plan.DossierDonnees, B);
        EXPECT_EQ(plan.AutreCabinet, autre);
    }
}

// Each kept file is said once in the plan's log, with the reason.
TEST(DecisionDonnees, CeQuiResteEstDitUneFois)
{
    const Plan plan = Decider(Configure(BArrivee(), AEcarte(u"m2"_s), Dossier(A)));
    ASSERT_EQ(plan.Journal.size(), 1);
    EXPECT_TRUE(plan.Journal[0].Avertissement);
    EXPECT_EQ(plan.Journal[0].Texte.toStdString(),
        "Base d'origine laissée par un déplacement interrompu non retirée : "
        "/partage/A/quillmare.sqlite.avant-deplacement (rien ne prouve que la base de destination soit issue "
        "de "
        "ce déplacement).");

    // An earlier version's receipt: the source stays, and the log says that nothing proves the content.
    const Plan ancien = Decider(Configure(
        Avec(BArrivee(), [](auto &b) { b.Recu->Fichier = SansContenu(kCopie); }), AEcarte(), Dossier(A)));
    EXPECT_TRUE(ancien.Retraits.isEmpty());
    ASSERT_EQ(ancien.Journal.size(), 1);
    EXPECT_EQ(ancien.Journal[0].Texte.toStdString(),
        "Base d'origine laissée par un déplacement interrompu non retirée : "
        "/partage/A/quillmare.sqlite.avant-deplacement (la provenance de la base de destination, écrite par "
        "une "
        "version antérieure, ne dit pas son contenu : rien ne prouve que cette base soit le fichier que ce "
        "déplacement y a copié).");
}

TEST(DecisionDonnees, IdentiteLueCommeEcrite)
{
    EXPECT_EQ(IdentiteFichier::DepuisTexte(kCopie.Texte()), kCopie);
    for (const QString &texte : {u""_s, u"12"_s, u"a:b"_s, u"1:2:3"_s})
        EXPECT_FALSE(IdentiteFichier::DepuisTexte(texte).Connue()) << texte.toStdString();
}

} // namespace
