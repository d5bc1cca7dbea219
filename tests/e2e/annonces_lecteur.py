#!/usr/bin/env python3
"""What the desktop's screen reader (Orca, as parcours.py starts it) says of outcomes the windows only paint, on a
virtual X display, keyboard only.

After the first-run wizard:
1. Four rules added 2.5 s apart in the rules window while two busy processes per processor load the machine (the
   reader falls a second or two behind the program): each "Règle ajoutée" is said with its keyword, and the
   window's title and heading are never said again after a notice.
Then a statement chosen:
2. A file that is not a statement, chosen on page 0: its refusal is said ("Ce fichier n'est ni un relevé OFX ni
   un relevé QIF.").
3. "Lancer le traitement" pressed 1.5 s after page 1 is said, while another workstation holds the database for
   30 s: the wait is said within a few seconds, said again while it lasts, and once the lock goes, the run's end.

Usage: annonces_lecteur.py <built quillmare executable> <project source folder>
Runs under `xvfb-run -a` like parcours.py (whose helpers it uses). Exits 77 when a tool is missing, 1 with the
failed step named, 0 when every step passed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import parcours  # noqa: E402

ATTENTE_DITE = "Le traitement démarrera dès qu'elles seront lues"
DUREE_VERROU = 30
# Keywords of letters alone, each said whole, none inside another.
MOTS_CLES = ["EAU", "GAZ", "TAXI", "PEAGE", "HOTEL", "POSTE", "BANQUE", "RADIO", "LIVRE", "TRAIN"]
# Seconds from one rule's first key to the next one's.
RYTHME_REGLES = 2.5
COMPTE_REGLES = "625100"


class Annonces(parcours.Parcours):

    def regles_au_rythme(self, principale, mots_cles):
        """Rules added RYTHME_REGLES s apart in the rules window, keyboard only, beside two busy processes per
        processor: each "Règle ajoutée" is said with its keyword, and the window's title is never said again."""
        regles = self.ouvrir_regles(principale)
        self.attendre_lecteur()
        charge = self.charger_machine()
        try:
            marque = self.marque_paroles()
            for mot_cle in mots_cles:
                debut = time.monotonic()
                self.taper(mot_cle)
                self.touches("Tab")
                self.taper(COMPTE_REGLES)
                self.touches("Return")
                time.sleep(max(0.0, RYTHME_REGLES - (time.monotonic() - debut)))
            self.attendre(lambda: self.sql("SELECT COUNT(*) FROM ventilation_auto WHERE compte_affectation = '%s'"
                                           % COMPTE_REGLES) == str(len(mots_cles)),
                          "les %d règles enregistrées" % len(mots_cles))
            for mot_cle in mots_cles:
                self.attendre_parole("« Règle ajoutée » de %s" % mot_cle, marque,
                                     lambda t, m=mot_cle: "Règle ajoutée" in t and ": %s →" % m in t)
        finally:
            self.decharger_machine(charge)
        self.attendre_lecteur()
        titres = [t for _, t in self.paroles_depuis(marque) if "Règles de ventilation" in t]
        if titres:
            self.ecarts_focus.append("titre des règles redit après une annonce : %s" % " | ".join(titres))
        self.focaliser(regles)
        self.touches("Escape")
        self.attendre_fermeture(regles, parcours.TITRE_REGLES)

    def refus_page0(self, principale):
        notes = os.path.join(self.sorties, "notes.txt")
        with open(notes, "w", encoding="utf-8") as f:
            f.write("Ceci n'est pas un relevé.\n")
        self.focaliser(principale)
        marque = self.choisir_releve(notes, self.marque_paroles)
        self.attendre_parole("fichier refusé en page 0", marque,
                             lambda t: "Ce fichier n'est ni un relevé OFX ni un relevé QIF." in t, delai=15)
        # The statement chosen again.
        self.focaliser(principale)
        self.choisir_releve(self.releve)

    def lancement_attendu(self, principale):
        self.focaliser(principale)
        self.attendre_lecteur()
        tenue = self.tenir_base()
        debut = time.monotonic()
        marque = self.marque_paroles()
        self.touches("Return")
        self.attendre_parole("page des options sous verrou", marque, lambda t: "Ventiler les écritures" in t)
        time.sleep(1.5)
        marque = self.marque_paroles()
        presse = time.time()
        self.touches("Return")
        dite = self.attendre_parole("attente dite", marque, lambda t: ATTENTE_DITE in t, delai=10)
        if dite is not None and dite[0] > presse + 3:
            self.ecarts_focus.append("attente dite %.1f s après « Lancer le traitement » (au plus 3 s)"
                                     % (dite[0] - presse))
        # Said again while it lasts.
        self.attendre(lambda: sum(1 for _, t in self.paroles_depuis(marque) if ATTENTE_DITE in t) >= 2,
                      "attente redite", delai=DUREE_VERROU)
        reste = DUREE_VERROU - (time.monotonic() - debut)
        if reste > 0:
            time.sleep(reste)
        tenue.stdin.write("\n")
        tenue.stdin.flush()
        tenue.wait(timeout=30)
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM lot_traitement") == "1", "le lot enregistré")
        self.attendre_parole("fin du traitement après l'attente", marque,
                             lambda t: "Traitement terminé." in t, delai=15)

    def executer(self):
        principale = self.demarrer_avec_lecteur()
        self.etape = "quatre règles ajoutées à %.1f s d'intervalle, la machine chargée" % RYTHME_REGLES
        self.regles_au_rythme(principale, MOTS_CLES[:4])
        self.etape = "choix du dossier, du journal et du relevé"
        self.choix(principale)
        self.etape = "fichier qui n'est pas un relevé, refusé en page 0"
        self.refus_page0(principale)
        self.etape = "« Lancer le traitement » pendant que l'autre poste tient la base %d s" % DUREE_VERROU
        self.lancement_attendu(principale)
        self.finir(principale)


if __name__ == "__main__":
    sys.exit(parcours.main(Annonces, "Annonces dites par le lecteur d'écran.", __doc__))
