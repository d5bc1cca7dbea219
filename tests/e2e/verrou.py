#!/usr/bin/env python3
"""The application while another workstation holds the database, on a virtual X display.

Another process holds `BEGIN EXCLUSIVE` on the database for 10 s, past the program's 5 s busy wait:
1. Page 1 ("Étape suivante" by Return), then Return 1 s later on "Lancer le traitement": the run waits for the
   client file's rules to be read, and the batch stored ventilates the LOYER line to 613200 (never a batch made
   from the page's defaults, every line on the suspense account).
2. The journals window opened while the database is held, past the busy wait: its read gives up and is logged
   (asserted before the lock goes), is read again by itself once the lock goes (its resumption logged), none says
   that nothing was saved; closed, page 0's menus hold the client file and its journal without any reload asked
   (the keyboard alone chooses them and a second batch is stored).
3. The rules window opened while the database is held: once the lock goes, its client-file menu holds the client
   file without any action, and a rule typed then is stored for it.

Usage: verrou.py <built quillmare executable> <project source folder>
Runs under `xvfb-run -a` like parcours.py (whose helpers it uses). Exits 77 when a tool is missing, 1 with the
failed step named, 0 when every step passed.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import parcours  # noqa: E402

DUREE_VERROU = 10

TENIR = r"""
import sqlite3, sys, time
base = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)
base.execute("BEGIN EXCLUSIVE")
print("tenu", flush=True)
time.sleep(float(sys.argv[2]))
base.execute("COMMIT")
print("relache", flush=True)
"""


class Verrou(parcours.Parcours):
    def tenir(self):
        """Another process takes the database's exclusive lock for DUREE_VERROU seconds; answers it once held."""
        autre = subprocess.Popen([sys.executable, "-c", TENIR, self.base, str(DUREE_VERROU)],
                                 stdout=subprocess.PIPE, text=True)
        if autre.stdout.readline().strip() != "tenu":
            self.echouer("l'autre poste n'a pas pu prendre le verrou de la base")
        return autre

    def relacher(self, autre):
        if autre.stdout.readline().strip() != "relache" or autre.wait(timeout=30) != 0:
            self.echouer("l'autre poste n'a pas rendu le verrou de la base")

    def journal(self):
        chemin = os.path.join(os.path.dirname(self.base), "quillmare.log")
        with open(chemin, encoding="utf-8", errors="replace") as f:
            return f.read()

    def comptes_loyer(self):
        return self.sql("SELECT e.compte FROM ecriture_lot e WHERE e.libelle LIKE 'LOYER%' ORDER BY e.id")

    def lot_sous_verrou(self, principale, lots):
        """Page 1 by Return while the lock is held, Return 1 s later; the batch stored ventilates the LOYER line."""
        self.focaliser(principale)
        autre = self.tenir()
        self.touches("Return")
        time.sleep(1)
        self.touches("Return")
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM lot_traitement") == str(lots),
                      "le lot enregistré une fois le verrou rendu", delai=parcours.ATTENTE + DUREE_VERROU)
        self.relacher(autre)
        comptes = self.comptes_loyer().split("\n")
        if len(comptes) != lots or any(c != "613200" for c in comptes):
            self.echouer("ligne LOYER du lot lancé pendant la lecture de la page 1 : comptes %r au lieu de 613200"
                         % comptes)

    def executer(self):
        self.etape = "premier démarrage"
        self.lancer()
        self.etape = "assistant de premier lancement"
        self.assistant()
        principale = self.fenetre("^Quillmare [0-9.]+$")
        self.etape = "choix du dossier, du journal et du relevé"
        self.choix(principale)
        self.etape = "règle LOYER → 613200"
        self.regle(principale)

        self.etape = "page 1 puis « Lancer le traitement » pendant que l'autre poste tient la base"
        self.lot_sous_verrou(principale, 1)
        self.quitter(principale)

        self.etape = "page 0 relue pendant que l'autre poste tient la base"
        self.lancer()
        principale = self.fenetre("^Quillmare [0-9.]+$")
        time.sleep(2)
        debut_journal = len(self.journal())
        autre = self.tenir()
        # The journals window opened while the database is held: its read gives up past the busy wait, which is
        # asserted (logged) before the lock goes, so that the resumption checked next has a failure to follow.
        self.ouvrir_menu("alt+b")
        self.touches("j")
        journaux = self.fenetre("^Journaux de banque$")
        self.attendre(lambda: "occupée par un autre poste" in self.journal()[debut_journal:],
                      "une lecture échouée sous le verrou, dans le journal")
        self.relacher(autre)
        # Read again by itself once the lock has gone: its resumption is logged. Then closed, page 0 reads its
        # lists again.
        self.attendre(lambda: "Lecture de la base de données reprise." in self.journal()[debut_journal:],
                      "la reprise de la lecture échouée, dans le journal")
        # Escape again while the window stays: a key pressed while the window waits on its database is dropped
        # (never delivered late), as a user would press it again.
        fin = time.monotonic() + parcours.ATTENTE
        while journaux in self.fenetres("^Journaux de banque$") and time.monotonic() < fin:
            self.focaliser(journaux)
            self.touches("Escape")
            time.sleep(3)
        self.attendre_fermeture(journaux, "^Journaux de banque$")
        # None of it says that nothing was saved.
        nouveau = self.journal()[debut_journal:]
        if "rien n'a été enregistré" in nouveau:
            self.echouer("une lecture échouée dit que rien n'a été enregistré :\n%s" % nouveau)

        self.etape = "page 0 lue d'elle-même après le verrou : choix au clavier et second lot"
        # Nothing was asked again: the menus hold what the database holds.
        self.choix(principale)
        self.marquer_focus()
        self.touches("Return")
        time.sleep(1)
        self.touches("Return")
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM lot_traitement") == "2", "le second lot enregistré")
        if self.comptes_loyer().split("\n") != ["613200", "613200"]:
            self.echouer("second lot : comptes de la ligne LOYER %r" % self.comptes_loyer())

        self.etape = "fenêtre des règles ouverte pendant que l'autre poste tient la base"
        self.focaliser(principale)
        autre = self.tenir()
        self.ouvrir_menu("alt+b")
        self.touches("r")
        regles = self.fenetre("^Règles de ventilation$")
        self.relacher(autre)
        # Read again by itself: its client-file menu holds the client file chosen in the main window, and the rule
        # typed in the keyword field, which has the focus, goes to it.
        time.sleep(5)
        self.focaliser(regles)
        self.taper("FRAIS")
        self.touches("Tab")
        self.taper("627000")
        self.touches("Return")
        requete = ("SELECT d.raison_sociale FROM ventilation_auto v JOIN dossier d ON d.id = v.dossier_id "
                   "WHERE v.declencheur = 'FRAIS'")
        self.attendre(lambda: self.sql(requete), "la règle FRAIS enregistrée une fois le verrou rendu")
        if self.sql(requete) != "SARL Test E2E":
            self.echouer("règle FRAIS enregistrée pour %r" % self.sql(requete))
        self.touches("Escape")
        self.attendre_fermeture(regles, "^Règles de ventilation$")
        self.quitter(principale)


if __name__ == "__main__":
    sys.exit(parcours.main(Verrou, "Parcours sous verrou réussi.", __doc__))
