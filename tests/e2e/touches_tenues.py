#!/usr/bin/env python3
"""Keys held down by a heavy hand, on a virtual X display whose server repeats them (as `xset r on` sets).

1. The first-run wizard: Return held 3 s on step 1 leaves the password step shown (never passed unseen); Return
   held 3 s on a filled step 4 leaves the summary shown, "Terminer" not pressed (nothing stored yet).
2. Return held 3 s on "Lancer le traitement": the batch is stored once and its results page stays; no statement
   dialog opens.
3. A client file's save refused while another workstation holds the database, the failure shown in a box over
   the "Nouveau dossier" dialog: Return held on the box closes it and saves nothing again; Escape held on it closes
   it alone, the dialog (with its typed name) and the "Dossiers clients" list stay.
4. A close (what Alt+F4 asks through the window manager) asked while the journal dialog checks its code under
   another workstation's lock, held past the check's busy wait: nothing is stored, and the dialog stays with the
   failure.
5. With the screen reader listening (Orca, as parcours.py starts it), which answers for every key before the
   program gets it: one of the reader's own commands, then Tab, Ctrl+O and a name typed at once on page 0: the
   name lands in the statement dialog's file field. Then Space held 2 s on "Ajouter" of the rules window: one rule
   is added, and the keyword field that gets the focus back is left empty.
6. SIGHUP during a rule's save under a 10 s lock, five times, at different moments of its wait: the program ends
   within 2.5 s each time (its wait for the lock stops at once; 4 s under the sanitizers).

Each key waits for the state it needs, read on the accessibility bus (verrou.py's Arbre), never for what the reader
says.

Usage: touches_tenues.py <built quillmare executable> <project source folder>
Runs under `xvfb-run -a` like parcours.py (whose helpers it uses). Exits 77 when a tool is missing (the
accessibility bus or Python's Atspi binding included), 1 with the failed step named, 0 when every step passed.
"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import parcours  # noqa: E402
import verrou  # noqa: E402

ASSISTANT = "^Bienvenue dans Quillmare$"
DOSSIERS = "^Dossiers clients$"
NOUVEAU_DOSSIER = "^Nouveau dossier$"
JOURNAUX = "^Journaux de banque$"
NOUVEAU_JOURNAL = "^Nouveau journal de banque$"
BOITE = "^Quillmare$"
RELEVE = "^Choisissez le relevé bancaire$"
# How long the program may take to end after SIGHUP, windows and process, a save waiting on a lock included: well
# within the 5 s busy wait that a wait on the lock would last (more under the sanitizers, which slow the end).
FIN_MAX = 4.0 if "ASAN_OPTIONS" in os.environ else 2.5


class Touches(verrou.Verrou):
    def tenir_touche(self, touche, duree=3):
        """`touche` held down `duree` seconds: the display repeats it meanwhile."""
        self.xdotool("keydown", touche)
        time.sleep(duree)
        self.xdotool("keyup", touche)
        # What the repeats would have done is done by now.
        time.sleep(1)

    def focus_present(self, nom):
        """Fails unless the control named `nom` has the focus now."""
        controles = self.arbre.controles()
        if not self.focus_sur(nom)(controles):
            self.echouer("le focus est sur %r au lieu de « %s »" % (self.focus(controles), nom))

    def aller_a(self, nom, essais=8):
        """Tab until the control named `nom` has the focus."""
        for _ in range(essais):
            if self.focus_sur(nom)(self.arbre.controles()):
                return
            self.touches("Tab")
            time.sleep(0.3)
        self.etat("focus sur « %s »" % nom, self.focus_sur(nom))

    def controle_vu(self, titre, nom):
        return any(c["nom"] == nom and re.search(titre, c["fenetre"] or "") for c in self.arbre.controles())

    @staticmethod
    def demander_fermeture(fenetre):
        """Asks the window to close as a window manager does on Alt+F4 (no manager runs here)."""
        from Xlib import X, display
        from Xlib.protocol import event
        ecran = display.Display()
        protocoles = ecran.intern_atom("WM_PROTOCOLS")
        fermer = ecran.intern_atom("WM_DELETE_WINDOW")
        cible = ecran.create_resource_object("window", int(fenetre))
        cible.send_event(event.ClientMessage(window=cible, client_type=protocoles,
                                             data=(32, [fermer, X.CurrentTime, 0, 0, 0])))
        ecran.flush()
        ecran.close()

    @staticmethod
    def repetition_du_serveur():
        """The server's own key repeat on (as `xset r on` sets it), as on a user's desktop."""
        from Xlib import X, display
        ecran = display.Display()
        ecran.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOn)
        if ecran.get_keyboard_control().global_auto_repeat != X.AutoRepeatModeOn:
            raise parcours.Echec("la répétition des touches du serveur X ne s'active pas")
        ecran.close()

    def liberer(self, tenue):
        tenue.stdin.write("\n")
        tenue.stdin.flush()
        tenue.wait(timeout=30)

    def assistant_tenu(self):
        assistant = self.fenetre(ASSISTANT)
        self.etat("étape 1", self.focus_sur("Répertoire où seront rangées les données du cabinet"))
        self.tenir_touche("Return")
        self.etat("étape 2 après Entrée tenue", self.focus_sur("Mot de passe d'administration (facultatif)"))
        self.focus_present("Mot de passe d'administration (facultatif)")
        self.touches("Return")
        self.etat("étape 3", self.focus_sur("Raison sociale du premier dossier client"))
        self.taper("SARL Test E2E")
        self.touches("Return")
        self.etat("étape 4", self.focus_sur("Nom du journal de banque"))
        self.taper("Banque Test")
        self.touches("Tab")
        self.taper("bq")
        self.touches("Tab", "ctrl+a")
        self.taper("512100")
        self.tenir_touche("Return")
        self.etat("récapitulatif après Entrée tenue", lambda controles: self.controle_vu(ASSISTANT, "Terminer"))
        if assistant not in self.fenetres(ASSISTANT):
            self.echouer("Entrée tenue sur l'étape 4 a pressé « Terminer »")
        if os.path.exists(self.base) and self.sql("SELECT COUNT(*) FROM dossier") not in ("", "0"):
            self.echouer("Entrée tenue sur l'étape 4 a enregistré la configuration")
        self.touches("Return")
        self.attendre_fermeture(assistant, ASSISTANT)

    def lancement_tenu(self, principale):
        self.choix(principale)
        self.touches("Return")
        self.etat("page 1 et son bouton « Lancer le traitement »", lambda controles: self.focus(controles) and any(
            c["role"] == "push button" and c["nom"] == "Lancer le traitement" for c in controles))
        self.tenir_touche("Return")
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM lot_traitement") == "1", "le lot enregistré")
        time.sleep(1)
        if self.fenetres(RELEVE):
            self.echouer("Entrée tenue sur « Lancer le traitement » a ouvert le choix du relevé")
        if self.sql("SELECT COUNT(*) FROM lot_traitement") != "1":
            self.echouer("Entrée tenue sur « Lancer le traitement » a lancé plusieurs traitements")
        self.etat("page des résultats", lambda controles: self.controle_vu(verrou.TITRE_PRINCIPALE,
                                                                          "Nouveau traitement"))

    def boite_sur_dossier(self, principale):
        self.focaliser(principale)
        self.ouvrir_menu("alt+b")
        self.touches("d")
        dossiers = self.fenetre(DOSSIERS)
        self.etat("liste des dossiers lue", self.page_lue(DOSSIERS, "SARL Test E2E"))
        self.aller_a("Nouveau")
        self.touches("Return")
        saisie = self.fenetre(NOUVEAU_DOSSIER)
        self.etat("focus sur la raison sociale", lambda controles: self.focus(controles) is not None)
        self.taper("SARL Neuve")
        compte = "SELECT COUNT(*) FROM dossier WHERE raison_sociale = 'SARL Neuve'"
        for touche in ("Return", "Escape"):
            self.focaliser(saisie)
            tenue = self.tenir_base()
            self.touches("Return")
            boite = self.fenetre(BOITE)
            self.liberer(tenue)
            self.tenir_touche(touche, 2)
            self.attendre(lambda: boite not in self.fenetres(BOITE), "fermeture de la boîte d'échec")
            time.sleep(1)
            if self.sql(compte) != "0":
                self.echouer("%s tenue sur la boîte d'échec a enregistré le dossier" % touche)
            if saisie not in self.fenetres(NOUVEAU_DOSSIER) or dossiers not in self.fenetres(DOSSIERS):
                self.echouer("%s tenue sur la boîte d'échec a fermé le dialogue ou la liste" % touche)
        self.focaliser(saisie)
        self.touches("Escape")
        self.attendre_fermeture(saisie, NOUVEAU_DOSSIER)
        self.focaliser(dossiers)
        self.touches("Escape")
        self.attendre_fermeture(dossiers, DOSSIERS)

    def fermeture_pendant_controle(self, principale):
        self.focaliser(principale)
        self.ouvrir_menu("alt+b")
        self.touches("j")
        journaux = self.fenetre(JOURNAUX)
        self.etat("liste des journaux lue", self.page_lue(JOURNAUX, "BQ"))
        # Its client-file menu has the focus: the client file the journal is for.
        self.etat("focus sur le menu des dossiers", lambda controles: self.focus(controles) is not None
                  and self.nom_lu(self.focus(controles)).startswith("Dossier"))
        self.touches("Down")
        time.sleep(1)
        self.aller_a("Nouveau")
        self.touches("Return")
        saisie = self.fenetre(NOUVEAU_JOURNAL)
        self.etat("focus dans le nouveau journal", lambda controles: self.focus(controles) is not None)
        self.taper("Banque Seconde")
        self.touches("Tab")
        self.taper("bs")
        tenue = self.tenir_base()
        self.touches("Return")
        time.sleep(2)
        self.demander_fermeture(saisie)
        # The lock goes once the check has given up (past the 5 s busy wait), before a write that followed it
        # would have: a journal stored then would be stored without its check, and the close done after it.
        time.sleep(5)
        self.liberer(tenue)
        boite = self.fenetre(BOITE)
        time.sleep(1)
        if self.sql("SELECT COUNT(*) FROM journal_banque WHERE code_journal = 'BS'") != "0":
            self.echouer("la fermeture pendant le contrôle du code a enregistré le journal")
        if saisie not in self.fenetres(NOUVEAU_JOURNAL):
            self.echouer("le dialogue fermé pendant un contrôle échoué n'est pas resté avec son échec")
        self.focaliser(boite)
        self.touches("Return")
        self.attendre(lambda: boite not in self.fenetres(BOITE), "fermeture de la boîte d'échec")
        self.focaliser(saisie)
        self.touches("Escape")
        self.attendre_fermeture(saisie, NOUVEAU_JOURNAL)
        self.focaliser(journaux)
        self.touches("Escape")
        self.attendre_fermeture(journaux, JOURNAUX)

    def champ_au_focus(self, texte):
        """A condition: the focused control is a field holding `texte`."""
        return lambda controles: any(c["focus"] and self.arbre.texte(c) == texte for c in controles)

    def nom_derriere_raccourci(self, principale):
        self.focaliser(principale)
        # KP_Enter, the reader's "where am I", is taken by the reader and never reaches the program. Typed apart:
        # the toolkit's bridge, when the reader answers for a key it takes later than the bridge waits (100 ms),
        # drops a key typed after it in its place.
        self.touches("KP_Enter")
        self.attendre_lecteur()
        self.xdotool("key", "--delay", "20", "Tab", "ctrl+o", "r", "e", "l")
        dialogue = self.fenetre(RELEVE)
        self.etat("« rel » dans le champ du fichier", self.champ_au_focus("rel"))
        # The first Escape may only close the list the field's completion shows.
        for _ in range(3):
            if dialogue not in self.fenetres(RELEVE):
                break
            self.focaliser(dialogue)
            self.touches("Escape")
            time.sleep(1)
        self.attendre_fermeture(dialogue, RELEVE)

    def espace_sur_ajouter(self, principale):
        self.focaliser(principale)
        self.ouvrir_menu("alt+b")
        self.touches("r")
        regles = self.fenetre("^Règles de ventilation$")
        self.etat("focus sur le mot-clé", self.focus_sur(verrou.MOT_CLE))
        self.taper("ESPACE")
        self.touches("Tab")
        self.etat("focus sur le compte", self.focus_sur(verrou.COMPTE))
        self.taper("658000")
        self.aller_a("Ajouter")
        self.tenir_touche("space", 2)
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM ventilation_auto WHERE declencheur = 'ESPACE'")
                      != "0", "la règle ajoutée")
        time.sleep(1)
        ajoutees = self.sql("SELECT COUNT(*) FROM ventilation_auto WHERE declencheur = 'ESPACE'")
        if ajoutees != "1":
            self.echouer("Espace tenue sur « Ajouter » a ajouté %s règles" % ajoutees)
        self.etat("focus sur le mot-clé vide", lambda controles: self.focus_sur(verrou.MOT_CLE)(controles)
                  and self.champ_au_focus("")(controles))
        self.focaliser(regles)
        self.touches("Escape")
        self.attendre_fermeture(regles, "^Règles de ventilation$")

    def raccrochages(self, principale, fois=5):
        self.quitter(principale)
        for i in range(fois):
            self.etape = "SIGHUP pendant l'enregistrement d'une règle sous verrou (%d/%d)" % (i + 1, fois)
            self.lancer()
            principale = self.fenetre(verrou.TITRE_PRINCIPALE)
            self.page0_lue(principale)
            self.ouvrir_menu("alt+b")
            self.touches("r")
            regles = self.fenetre("^Règles de ventilation$")
            self.etat("règles lues", self.page_lue("^Règles de ventilation$"))
            self.etat("focus sur le mot-clé", self.focus_sur(verrou.MOT_CLE))
            self.taper("HUP%d" % i)
            self.touches("Tab")
            self.etat("focus sur le compte", self.focus_sur(verrou.COMPTE))
            self.taper("658000")
            autre = self.tenir()
            self.touches("Return")
            # At a different moment of the save's wait each time.
            time.sleep(0.5 + 0.5 * i)
            self.processus.send_signal(signal.SIGHUP)
            debut = time.monotonic()
            # The end waits on no other workstation.
            try:
                self.processus.wait(timeout=FIN_MAX)
            except subprocess.TimeoutExpired:
                self.echouer("le programme vit encore %.1f s après SIGHUP" % FIN_MAX)
            self.processus = None
            if regles in self.fenetres("^Règles de ventilation$"):
                self.echouer("une fenêtre reste après la fin du programme")
            print("SIGHUP %d : fin en %.1f s" % (i + 1, time.monotonic() - debut), file=sys.stderr)
            # The other workstation goes too: its lock with it.
            autre.kill()
            autre.wait()

    def executer(self):
        self.arbre = verrou.Arbre.ouvrir(os.path.join(self.app, "quillmare"))
        if self.arbre is None:
            sys.exit(77)
        self.repetition_du_serveur()
        self.etape = "assistant : Entrée tenue sur les étapes 1 et 4"
        self.lancer()
        self.assistant_tenu()
        principale = self.fenetre(verrou.TITRE_PRINCIPALE)
        self.etape = "Entrée tenue sur « Lancer le traitement »"
        self.lancement_tenu(principale)
        self.etape = "Entrée et Échap tenues sur la boîte d'échec du nouveau dossier"
        self.boite_sur_dossier(principale)
        self.etape = "fermeture pendant le contrôle du code d'un nouveau journal"
        self.fermeture_pendant_controle(principale)
        self.etape = "lecteur d'écran"
        self.lancer_lecteur()
        self.etape = "Tab, Ctrl+O et un nom tapés d'un trait, le lecteur d'écran à l'écoute"
        self.nom_derriere_raccourci(principale)
        self.etape = "Espace tenue sur « Ajouter » des règles"
        self.espace_sur_ajouter(principale)
        self.arreter_lecteur()
        self.raccrochages(principale)


if __name__ == "__main__":
    sys.exit(parcours.main(Touches, "Touches tenues : parcours réussi.", __doc__))
