#!/usr/bin/env python3
"""What the desktop's screen reader (Orca, as parcours.py starts it) says when a statement holds several accounts,
on a virtual X display, keyboard only.

After the first-run wizard, a statement of a current account and its deferred card is chosen on page 1; the
options page then asks which account to read:
1. The list takes the focus: its label ("Compte à lire") and its current account are said.
2. Down chooses the card: the card's account is said.
3. "Lancer le traitement" reads the card alone: the run's end says the card's total.

Usage: choix_compte.py <built quillmare executable> <project source folder>
Runs under `xvfb-run -a` like parcours.py (whose helpers it uses). Exits 77 when a tool is missing, 1 with the
failed step named, 0 when every step passed.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import parcours  # noqa: E402

BANQUE = "Compte bancaire …5678 : 2 opération(s) du 28/02/2024 au 29/02/2024"
CARTE = "Carte …4321 : 3 opération(s) du 03/02/2024 au 25/02/2024"


class ChoixCompte(parcours.Parcours):

    def __init__(self, executable, sources):
        super().__init__(executable, sources)
        # In place of the full walk's statement, under the same name.
        shutil.copy2(os.path.join(sources, "tests", "fixtures", "banques", "ofx_compte_et_carte.ofx"), self.releve)

    def liste_des_comptes(self, principale):
        self.focaliser(principale)
        marque = self.marque_paroles()
        # "Étape suivante" has the focus: the options page, whose count of the file finds two accounts.
        self.touches("Return")
        self.attendre_parole("la liste des comptes et son compte courant", marque,
                             lambda t: "Compte à lire" in t and BANQUE in t)
        self.attendre_lecteur()
        marque = self.marque_paroles()
        self.touches("Down")
        self.attendre_parole("le compte choisi", marque, lambda t: CARTE in t)

    def traitement_de_la_carte(self, principale):
        self.attendre_lecteur()
        marque = self.marque_paroles()
        # "Lancer le traitement" is the page's default button.
        self.touches("Return")
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM lot_traitement") == "1", "le lot enregistré")
        # The card's three purchases, 35,90 + 12,40 + 80,00, and nothing of the current account.
        self.attendre_parole("fin du traitement de la carte", marque,
                             lambda t: "Traitement terminé." in t and "Débit 128,30 Crédit 128,30" in t)

    def executer(self):
        principale = self.demarrer_avec_lecteur()
        self.etape = "choix du dossier, du journal et d'un relevé de deux comptes"
        self.choix(principale)
        self.etape = "liste des comptes du relevé dite, puis le compte choisi"
        self.liste_des_comptes(principale)
        self.etape = "traitement du compte choisi"
        self.traitement_de_la_carte(principale)
        self.finir(principale)


if __name__ == "__main__":
    sys.exit(parcours.main(ChoixCompte, "Choix du compte dit par le lecteur d'écran.", __doc__))
