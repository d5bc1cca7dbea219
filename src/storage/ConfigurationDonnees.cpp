/*
 * Reads and writes the keys of the [CHEMINS] section of an IniFile. Single-key setters go through
 * EnregistrerChemin and save at once. NommerDonnees changes several keys and saves them together.
 * CommencerDeplacement and DireSansNumero first compare paths with OutilsDonnees::MemeChemin and
 * write only when that changes something.
 */
#include "storage/ConfigurationDonnees.h"

#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "storage/IniFile.h"

using namespace Qt::Literals::StringLiterals;

namespace ConfigurationDonnees {

namespace {

const QString kBaseVide = u"NOUVELLE_BASE"_s;
const QString kDeplacement = u"DEPLACEMENT_DEMANDE"_s;
const QString kPrecedentes = u"DONNEES_PRECEDENTES"_s;
const QString kSansNumero = u"DONNEES_SANS_NUMERO"_s;

// The path under `cle` of the paths' section, written to the file at once (empty: the key forgotten).
void EnregistrerChemin(IniFile &ini, const QString &cle, const QString &chemin)
{
    ini.Ecrire(Section(), cle, chemin);
    ini.Enregistrer();
}

} // namespace

QString Section()
{
    return u"CHEMINS"_s;
}

QString CleDonnees()
{
    return u"DONNEES"_s;
}

QString Donnees(IniFile &ini)
{
    return ini.Lire(Section(), CleDonnees(), QString());
}

// Example: quitte empty, DONNEES "/a", chemin "/b" gives DONNEES_PRECEDENTES "/a". When chemin
// equals the folder left, DONNEES_PRECEDENTES keeps whatever it held.
void NommerDonnees(IniFile &ini, const QString &chemin, bool baseVideVoulue, const QString &quitte)
{
    // A move names the folder its database leaves: the ini may name another one (a folder saved earlier in the
    // same session, or none at all on a first start).
    const QString avant = quitte.trimmed().isEmpty() ? Donnees(ini) : quitte;
    if (!avant.trimmed().isEmpty() && avant != chemin)
        ini.Ecrire(Section(), kPrecedentes, avant);
    ini.Ecrire(Section(), CleDonnees(), chemin);
    // The key is written only when wanted or already set, so an absent key is never added empty.
    if (baseVideVoulue || !ini.Lire(Section(), kBaseVide).isEmpty())
        ini.Ecrire(Section(), kBaseVide, baseVideVoulue ? chemin : QString());
    if (!ini.Lire(Section(), kDeplacement).isEmpty())
        ini.Ecrire(Section(), kDeplacement, QString());
    ini.Enregistrer();
}

QString DonneesPrecedentes(IniFile &ini)
{
    return ini.Lire(Section(), kPrecedentes, QString());
}

void OublierDonneesPrecedentes(IniFile &ini)
{
    EnregistrerChemin(ini, kPrecedentes, QString());
}

QString BaseVideVoulue(IniFile &ini)
{
    return ini.Lire(Section(), kBaseVide, QString());
}

void OublierBaseVideVoulue(IniFile &ini)
{
    EnregistrerChemin(ini, kBaseVide, QString());
}

// With the note "/d" and dossier "/d": sansNumero true returns false and writes nothing; false
// clears the note and returns false. If the write fails, sansNumero is returned, so a true result
// comes back at each start.
bool DireSansNumero(IniFile &ini, const QString &dossier, bool sansNumero)
{
    try {
        const QString note = ini.Lire(Section(), kSansNumero, QString());
        const bool dit = !note.isEmpty() && OutilsDonnees::MemeChemin(note, dossier);
        if (dit == sansNumero)
            return false;
        EnregistrerChemin(ini, kSansNumero, sansNumero ? dossier : QString());
    } catch (const ErreurEntreeSortie &) {
        // Not noted: told again at the next start.
    }
    return sansNumero;
}

void CommencerDeplacement(IniFile &ini, const QString &dossierSource, const QString &cible)
{
    // A DONNEES naming another folder is put back to the source. That call also clears
    // NOUVELLE_BASE and leaves DONNEES_PRECEDENTES alone, because the folder left equals chemin.
    if (const QString configure = Donnees(ini);
        !configure.trimmed().isEmpty() && !OutilsDonnees::MemeChemin(configure, dossierSource)) {
        NommerDonnees(ini, dossierSource, false, dossierSource);
        return;
    }
    const QString voulue = BaseVideVoulue(ini);
    if (!voulue.isEmpty() && OutilsDonnees::MemeChemin(voulue, cible))
        OublierBaseVideVoulue(ini);
}

void NoterDeplacementDemande(IniFile &ini, const QString &chemin)
{
    EnregistrerChemin(ini, kDeplacement, chemin);
}

QString DeplacementDemande(IniFile &ini)
{
    return ini.Lire(Section(), kDeplacement, QString());
}

void OublierDeplacementDemande(IniFile &ini)
{
    EnregistrerChemin(ini, kDeplacement, QString());
}

} // namespace ConfigurationDonnees
