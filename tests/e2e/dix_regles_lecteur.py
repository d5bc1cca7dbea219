#!/usr/bin/env python3
"""Manual check, not run by CTest (it needs a quiet machine of its own and several minutes): what the desktop's
screen reader (Orca, as parcours.py starts it) says as rules are added at a user's pace on a loaded machine.

After the first-run wizard, ten rules added 2.5 s apart in the rules window, keyboard only, while two busy
processes per processor load the machine: each "Règle ajoutée" is said, with its keyword, and the reader never says
the window's title again after a notice.

Usage: dix_regles_lecteur.py <built quillmare executable> <project source folder>
Runs under `xvfb-run -a` like parcours.py; the rules are added as annonces_lecteur.py adds its four, in CTest.
Exits 77 when a tool is missing, 1 with what was not said, 0 when everything was.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import annonces_lecteur  # noqa: E402
import parcours  # noqa: E402


class DixRegles(annonces_lecteur.Annonces):

    def executer(self):
        principale = self.demarrer_avec_lecteur()
        self.etape = ("dix règles ajoutées à %.1f s d'intervalle, la machine chargée"
                      % annonces_lecteur.RYTHME_REGLES)
        self.regles_au_rythme(principale, annonces_lecteur.MOTS_CLES)
        self.finir(principale)


if __name__ == "__main__":
    sys.exit(parcours.main(DixRegles, "Dix règles dites par le lecteur d'écran.", __doc__))
