#!/usr/bin/env python3
"""Manual check, not run by CTest (it needs a quiet machine of its own and several minutes): what the desktop's
screen reader (Orca, as parcours.py starts it) says as rules are added at a user's pace on a loaded machine.

After the first-run wizard, ten rules added 2.5 s apart in the rules window, keyboard only, while two busy
processes per processor load the machine: each "Règle ajoutée" is said, with its keyword, and the reader never says
the window's title again after a notice.

Usage: dix_regles_lecteur.py <built quillmare executable> <project source folder>
Runs under `xvfb-run -a` like parcours.py (whose helpers it uses). Exits 77 when a tool is missing, 1 with what was
not said, 0 when everything was.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import parcours  # noqa: E402

TITRE_PRINCIPALE = "^Quillmare [0-9.]+$"
REGLES = "^Règles de ventilation$"
# Keywords of letters alone, each said whole, none inside another.
DIX_REGLES = ["EAU", "GAZ", "TAXI", "PEAGE", "HOTEL", "POSTE", "BANQUE", "RADIO", "LIVRE", "TRAIN"]


class DixRegles(parcours.Parcours):

    def dix_regles(self, principale):
        self.focaliser(principale)
        self.ouvrir_menu("alt+b")
        self.touches("r")
        regles = self.fenetre(REGLES)
        self.attendre_lecteur()
        charge = self.charger_machine()
        try:
            marque = self.marque_paroles()
            for mot_cle in DIX_REGLES:
                debut = time.monotonic()
                self.taper(mot_cle)
                self.touches("Tab")
                self.taper("625100")
                self.touches("Return")
                time.sleep(max(0.0, 2.5 - (time.monotonic() - debut)))
            self.attendre(lambda: self.sql("SELECT COUNT(*) FROM ventilation_auto WHERE compte_affectation = "
                                           "'625100'") == str(len(DIX_REGLES)), "les dix règles enregistrées")
            for mot_cle in DIX_REGLES:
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
        self.attendre_fermeture(regles, REGLES)

    def executer(self):
        self.etape = "lecteur d'écran"
        self.lancer_lecteur()
        self.etape = "premier démarrage"
        self.lancer()
        self.etape = "assistant de premier lancement"
        self.assistant()
        principale = self.fenetre(TITRE_PRINCIPALE)
        self.etape = "dix règles ajoutées à 2,5 s d'intervalle, la machine chargée"
        self.dix_regles(principale)
        self.etape = "fin"
        self.quitter(principale)
        if self.ecarts_focus:
            self.echouer("\n".join(self.ecarts_focus))


if __name__ == "__main__":
    sys.exit(parcours.main(DixRegles, "Dix règles dites par le lecteur d'écran.", __doc__))
