#!/usr/bin/env python3
"""What the desktop's screen reader (Orca, as parcours.py starts it) says of outcomes the windows only paint, on a
virtual X display, keyboard only.

After the first-run wizard and a statement chosen:
1. A file that is not a statement, chosen on page 0: its refusal is said ("Ce fichier n'est ni un relevé OFX ni
   un relevé QIF.").
2. "Lancer le traitement" pressed 1.5 s after page 1 is said, while another workstation holds the database for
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

TITRE_PRINCIPALE = "^Quillmare [0-9.]+$"
ATTENTE_DITE = "Le traitement démarrera dès qu'elles seront lues"
DUREE_VERROU = 30


class Annonces(parcours.Parcours):

    def refus_page0(self, principale):
        notes = os.path.join(self.sorties, "notes.txt")
        with open(notes, "w", encoding="utf-8") as f:
            f.write("Ceci n'est pas un relevé.\n")
        self.focaliser(principale)
        self.touches("ctrl+o")
        dialogue = self.fenetre("^Choisissez le relevé bancaire$")
        self.taper_chemin(notes)
        marque = self.marque_paroles()
        self.touches("Return")
        self.attendre_fermeture(dialogue, "^Choisissez le relevé bancaire$")
        self.attendre_parole("fichier refusé en page 0", marque,
                             lambda t: "Ce fichier n'est ni un relevé OFX ni un relevé QIF." in t, delai=15)
        # The statement chosen again.
        self.focaliser(principale)
        self.touches("ctrl+o")
        dialogue = self.fenetre("^Choisissez le relevé bancaire$")
        self.taper_chemin(self.releve)
        self.touches("Return")
        self.attendre_fermeture(dialogue, "^Choisissez le relevé bancaire$")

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
        self.etape = "lecteur d'écran"
        self.lancer_lecteur()
        self.etape = "premier démarrage"
        self.lancer()
        self.etape = "assistant de premier lancement"
        self.assistant()
        principale = self.fenetre(TITRE_PRINCIPALE)
        self.etape = "choix du dossier, du journal et du relevé"
        self.choix(principale)
        self.etape = "fichier qui n'est pas un relevé, refusé en page 0"
        self.refus_page0(principale)
        self.etape = "« Lancer le traitement » pendant que l'autre poste tient la base %d s" % DUREE_VERROU
        self.lancement_attendu(principale)
        self.etape = "fin"
        self.quitter(principale)
        if self.ecarts_focus:
            self.echouer("\n".join(self.ecarts_focus))


if __name__ == "__main__":
    sys.exit(parcours.main(Annonces, "Annonces dites par le lecteur d'écran.", __doc__))
