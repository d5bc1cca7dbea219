#!/usr/bin/env python3
"""The whole application driven as a user would, on a virtual X display.

First start in an empty home folder -> first-run wizard (client file and journal) -> the chosen journal deleted
through the "Bases" menu: one Return back on the choice page does not quit, and the journal is created again from
"Créer un journal" -> a keyword rule typed as the rules window opens and added by Enter in its account field,
through the "Bases" menu -> an OFX statement processed, from the choice page by Return alone ->
the clipboard text checked byte for byte -> F1 with no program to open the manual: its message box said whole, then
the run's log, the run's end not said again -> the XLSX export read with openpyxl -> the preview saved as PDF and read
with pdftotext -> "Nouveau traitement": Return there opens the file dialog and never quits, and the statement is
processed again by Return alone -> quit: the entries are handed to the desktop's clipboard manager
(gestionnaire_presse_papiers.py stands in for it) and still on the clipboard after the program has ended -> restart:
both batches are still stored -> an administration password applied by Enter in the settings -> a run of 600,000
operations with two busy processes per processor, its end said -> Return held 2 s
after a rule and after "Tout supprimer": its repeats act on nothing. No update site is set: the log has no update
line.

The walk also listens to the accessibility bus as a screen reader does (ecoute_accessibilite.py): at each page
change and at each window's opening and closing, exactly one focus change is reported, on a control that is on
screen and named as the user sees it beside it ("Dossier client", "Mot-clé recherché dans le libellé"…). Every
difference is listed at the end and fails the walk. Without the bus (no dbus-run-session, no at-spi2-core, or no
Atspi binding for Python) these checks are skipped with a message and the rest of the walk runs.

Usage: parcours.py <built quillmare executable> <project source folder>
Re-runs itself under `xvfb-run -a` when it is not yet on its own display. Exits 77 (skipped) when a tool is
missing, 1 with the failed step named on the standard error, 0 when every step passed.
"""

import ast
import glob
import json
import re
import select
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ATTENTE = 60.0  # seconds; generous for the sanitizer build
# Once a focus change is reported, the quiet time after which no other one belongs to the same step.
CALME_FOCUS = 2.5
MOT_DE_PASSE = "Secret-E2E-2024"
OUTILS = ["xvfb-run", "xdotool", "xclip", "sqlite3", "pdftotext", "orca", "openbox"]
# A long run, said ended by the screen reader within this delay of the batch's storing (seconds), on a machine
# loaded by two busy processes per processor, where the program and the reader each get about a third of a
# processor: 3.3 to 4.7 s measured there.
DELAI_FIN_DITE = 10.0
NB_OPERATIONS_LONG = 600000

# The statement tests/fixtures/pipeline_releve.ofx (pipeline_releve.qif's twin, one label written with "&amp;"),
# journal "BQ" on account 512100, with one rule LOYER -> 613200: the clipboard text is the entry lines, TAB between
# fields, CR LF after each line.
PRESSE_PAPIERS = (
    "05/01/2024\tBQ\t613200\t\tLOYER GARAGE JANVIER\t1200,00\t0,00\tE\r\n"
    "05/01/2024\tBQ\t471000\t\tCB CARREFOUR MARKET 04/01\t45,20\t0,00\tE\r\n"
    "31/01/2024\tBQ\t471000\t\tFRAIS TENUE DE COMPTE\t12,00\t0,00\tE\r\n"
    "31/01/2024\tBQ\t512100\t\tCentralisation Banque\t0,00\t1257,20\tE\r\n"
    "12/02/2024\tBQ\t471000\t0001234\tCHEQUE\t350,00\t0,00\tE\r\n"
    "15/02/2024\tBQ\t471000\t\tVIR SEPA RECU /DE SARL DURAND & FILS FACTURE 2024-017\t0,00\t2500,00\tE\r\n"
    "15/02/2024\tBQ\t471000\t\tCB CAFE DE LA GARE 14/02\t8,50\t0,00\tE\r\n"
    "28/02/2024\tBQ\t471000\t\tPRLV SEPA ÉLECTRICITÉ DE FRANCE ECH/240228\t89,90\t0,00\tE\r\n"
    "28/02/2024\tBQ\t512100\t\tCentralisation Banque\t2500,00\t0,00\tE\r\n"
    "28/02/2024\tBQ\t512100\t\tCentralisation Banque\t0,00\t448,40\tE\r\n"
).encode("utf-8")

# How a screen reader says the main window's client-file menu while it shows no client file.
AUCUN_DOSSIER = "Dossier client : — Choisissez un dossier —"
# After the wizard, page 0 has chosen the client file it created: the focus is on the journal still to choose.
AUCUN_JOURNAL = "Journal de banque : — Choisissez un journal —"

ENTETES_XLSX = ("Date", "Journal", "Compte", "Pièce", "Écriture", "Débit", "Crédit", "Monnaie")

# The titles of the windows the walks meet most.
TITRE_PRINCIPALE = "^Quillmare [0-9.]+$"
TITRE_RELEVE = "^Choisissez le relevé bancaire$"
TITRE_REGLES = "^Règles de ventilation$"


class Echec(Exception):
    pass


class Parcours:
    def __init__(self, executable, sources):
        self.sources = sources
        self.racine = tempfile.mkdtemp(prefix="quillmare-e2e-")
        self.home = os.path.join(self.racine, "home")
        self.app = os.path.join(self.racine, "app")
        self.sorties = os.path.join(self.racine, "sorties")
        for dossier in (self.home, self.app, self.sorties):
            os.makedirs(dossier)
        # The executable with the files it reads from its own folder.
        dossier_exe = os.path.dirname(os.path.abspath(executable))
        shutil.copy2(executable, os.path.join(self.app, "quillmare"))
        for nom in ("ImportCOALA.png", "Quillmare - Manuel utilisateur.pdf"):
            if os.path.exists(os.path.join(dossier_exe, nom)):
                shutil.copy2(os.path.join(dossier_exe, nom), self.app)
        self.releve = os.path.join(self.sorties, "releve.ofx")
        shutil.copy2(os.path.join(sources, "tests", "fixtures", "pipeline_releve.ofx"), self.releve)
        self.base = os.path.join(self.home, "MARBELOT", "QUILLMARE", "DATA", "quillmare.sqlite")
        self.processus = None
        self.gestionnaire = None
        self.ecoute = None
        self.lecteur = None
        self.journal_lecteur = None
        self.lancements_lecteur = 0
        self.lu_lecteur = 0
        self.reste_lecteur = ""
        # What the screen reader said, in order: (its time on this machine's clock, the utterance).
        self.paroles = []
        self.gestionnaire_fenetres = None
        # Where the utterances of the main window's first opening start.
        self.marque_principale = 0
        # The window last given the keyboard focus by the walk.
        self.fenetre_focalisee = None
        self.ecarts_focus = []
        self.changements = []
        self.etape = "préparation"

    # --- tools -------------------------------------------------------------------------------------------

    def echouer(self, message):
        raise Echec(message)

    def xdotool(self, *arguments, delai=ATTENTE, quoi=None):
        try:
            r = subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=delai)
        except subprocess.TimeoutExpired:
            self.echouer("%s : toujours pas au bout de %d s" % (quoi or "xdotool " + " ".join(arguments), delai))
        return r

    def touches(self, *touches):
        self.xdotool("key", "--delay", "40", *touches)

    def ouvrir_menu(self, touche):
        """Opens a menu of the menu bar by its Alt shortcut and waits until its list is on screen: a letter sent
        before the list has taken the keyboard would reach the window beneath instead."""
        def visibles():
            return set(self.xdotool("search", "--onlyvisible", "--class", ".").stdout.split())
        avant = visibles()
        # A window that has just appeared may not take its shortcuts yet (a program started again, slowed by the
        # screen reader's questions): the shortcut is sent again every few seconds until the menu is there.
        # Before each new try the window is given the keyboard focus again (under a window manager, the manager
        # is asked to activate it): a shortcut sent to a window without the focus is heard by no one.
        fin = time.monotonic() + ATTENTE
        while True:
            self.touches(touche)
            try:
                self.attendre(lambda: visibles() - avant, "ouverture du menu par %s" % touche, delai=5)
                return
            except Echec:
                if time.monotonic() > fin:
                    raise
            if self.fenetre_focalisee is not None:
                self.reactiver(self.fenetre_focalisee)

    def taper(self, texte):
        self.xdotool("type", "--delay", "30", texte)

    def taper_chemin(self, chemin):
        """Types a path in a file dialog, then waits two seconds before the Return that closes it, as a user who
        reads the name typed: no waiting for the reader to catch up. The dialog's close must be said whatever the
        reader's lag."""
        self.taper(chemin)
        time.sleep(2)

    def attendre(self, condition, quoi, delai=ATTENTE):
        fin = time.monotonic() + delai
        while True:
            resultat = condition()
            if resultat:
                return resultat
            if time.monotonic() > fin:
                self.echouer("%s : toujours pas au bout de %d s" % (quoi, delai))
            if self.processus is not None and self.processus.poll() is not None:
                self.echouer("%s : le programme s'est arrêté (code %s)" % (quoi, self.processus.returncode))
            time.sleep(0.2)

    def fenetres(self, titre):
        r = self.xdotool("search", "--onlyvisible", "--name", titre)
        return [ligne for ligne in r.stdout.split() if ligne.strip()]

    def fenetre(self, titre, nouvelle_que=()):
        """Waits for a visible window whose title matches, gives it the keyboard focus and answers its id."""
        r = self.xdotool("search", "--sync", "--onlyvisible", "--name", titre, quoi="fenêtre « %s »" % titre)
        ids = [i for i in r.stdout.split() if i not in nouvelle_que]
        if not ids:
            ids = self.attendre(lambda: [i for i in self.fenetres(titre) if i not in nouvelle_que],
                                "fenêtre « %s »" % titre)
        fenetre = ids[-1]
        self.focaliser(fenetre)
        return fenetre

    def focaliser(self, fenetre):
        # No window manager here: the focus goes where it is put, and nowhere when a modal window closes.
        self.fenetre_focalisee = fenetre
        self.xdotool("windowfocus", "--sync", fenetre)

    def reactiver(self, fenetre):
        """Gives the window the keyboard focus again. Under a window manager, the manager is asked to activate it
        first: a focus put by X alone is taken back by a manager that thinks another window active."""
        if self.gestionnaire_fenetres is not None and self.gestionnaire_fenetres.poll() is None:
            self.xdotool("windowactivate", fenetre)
            time.sleep(0.5)
        self.xdotool("windowfocus", "--sync", fenetre)

    def attendre_fermeture(self, fenetre, titre):
        self.attendre(lambda: fenetre not in self.fenetres(titre), "fermeture de « %s »" % titre)
        self.attendre_lecteur()

    def attendre_lecteur(self, calme=1.5, delai=ATTENTE):
        """Waits until the screen reader has been quiet for `calme` seconds. A file dialog sends it thousands of
        events as a path is typed; while it works through them it answers the keys the program hands it late,
        and the program delivers them only then."""
        if self.journal_lecteur is None or self.lecteur is None:
            return
        fin = time.monotonic() + delai
        taille = -1
        while time.monotonic() < fin:
            try:
                nouvelle = os.path.getsize(self.journal_lecteur)
            except OSError:
                return
            if nouvelle == taille:
                return
            taille = nouvelle
            time.sleep(calme)

    def sql(self, requete):
        if not os.path.exists(self.base):
            return ""
        r = subprocess.run(["sqlite3", "-batch", self.base, requete], capture_output=True, text=True, timeout=30)
        return r.stdout.strip() if r.returncode == 0 else ""

    def presse_papiers(self):
        try:
            r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            return b""
        return r.stdout if r.returncode == 0 else b""

    def lancer_gestionnaire(self):
        """Starts the stand-in clipboard manager and waits until it owns CLIPBOARD_MANAGER."""
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gestionnaire_presse_papiers.py")
        # Unbuffered: each line is read as soon as it is written, and none waits in a buffer unseen by select().
        self.gestionnaire = subprocess.Popen([sys.executable, script], stdout=subprocess.PIPE, bufsize=0,
                                             stderr=open(os.path.join(self.racine, "gestionnaire.log"), "ab"))
        self.sorties_gestionnaire = []
        ligne = self.ligne_gestionnaire(ATTENTE)
        if ligne != "PRET":
            self.echouer("le gestionnaire de presse-papiers ne démarre pas : %r" % ligne)

    def ligne_gestionnaire(self, delai):
        """The next line written by the stand-in clipboard manager, or None after the delay."""
        pret, _, _ = select.select([self.gestionnaire.stdout], [], [], delai)
        if not pret:
            return None
        ligne = self.gestionnaire.stdout.readline().decode("utf-8").strip()
        self.sorties_gestionnaire.append(ligne)
        return ligne

    def lancer_ecoute(self):
        """Starts the listener of the accessibility bus. Answers False, after saying why, when there is no bus."""
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            print("Contrôles d'accessibilité ignorés : pas de bus de session D-Bus (dbus-run-session absent).",
                  file=sys.stderr)
            return False
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ecoute_accessibilite.py")
        self.ecoute = subprocess.Popen([sys.executable, script], stdout=subprocess.PIPE, bufsize=0,
                                       stderr=open(os.path.join(self.racine, "ecoute.log"), "ab"))
        pret, _, _ = select.select([self.ecoute.stdout], [], [], ATTENTE)
        ligne = self.ecoute.stdout.readline().decode("utf-8").strip() if pret else ""
        if ligne == "PRET":
            return True
        print("Contrôles d'accessibilité ignorés : %s." % (ligne[len("ABSENT "):] if ligne.startswith("ABSENT ")
              else "l'écoute du bus d'accessibilité ne répond pas"), file=sys.stderr)
        self.ecoute.kill()
        self.ecoute.wait()
        self.ecoute = None
        return False

    def evenement_bus(self, delai):
        """The next report read on the bus within the delay (a focus change, a change of name or of
        description), or None (always None when the bus is not listened to)."""
        if self.ecoute is None:
            return None
        pret, _, _ = select.select([self.ecoute.stdout], [], [], max(delai, 0))
        ligne = self.ecoute.stdout.readline().decode("utf-8") if pret else ""
        return json.loads(ligne) if ligne else None

    def evenement_focus(self, delai):
        """The next focus change reported within the delay, or None. The other reports read meanwhile are kept, in
        order, in self.changements."""
        fin = time.monotonic() + delai
        while True:
            evenement = self.evenement_bus(fin - time.monotonic())
            if evenement is None or evenement.get("evenement", "focus") == "focus":
                return evenement
            self.changements.append(evenement)

    def marquer_focus(self):
        """Forgets what was reported so far: the next check counts what follows."""
        while self.evenement_bus(CALME_FOCUS) is not None:
            pass
        self.changements = []

    # --- the screen reader ---------------------------------------------------------------------------------

    def lancer_lecteur(self):
        """Starts the desktop's screen reader, Orca, on the walk's accessibility bus (lecteur_orca.py), with its
        settings in the walk's folder and a log of its own, and waits until it listens."""
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lecteur_orca.py")
        maison = os.path.join(self.racine, "orca")
        env = dict(os.environ, HOME=maison, XDG_CONFIG_HOME=os.path.join(maison, "config"),
                   XDG_DATA_HOME=os.path.join(maison, "donnees"), XDG_CACHE_HOME=os.path.join(maison, "cache"),
                   GSETTINGS_BACKEND="memory")
        os.makedirs(maison, exist_ok=True)
        # Orca's own start may fail on a loaded machine (its hang check, a toolkit error) before it listens to
        # anything: that is the reader's fault, not the program's, so it is started again, up to three times.
        for essai in range(3):
            self.lancements_lecteur += 1
            self.journal_lecteur = os.path.join(self.racine, "orca-%d.log" % self.lancements_lecteur)
            self.lu_lecteur = 0
            self.reste_lecteur = ""
            self.lecteur = subprocess.Popen([sys.executable, script, self.journal_lecteur,
                                             os.path.join(maison, "orca")],
                                            env=env, stdout=subprocess.DEVNULL,
                                            stderr=open(os.path.join(self.racine, "orca-erreurs.log"), "ab"))

            def pret():
                if self.lecteur.poll() is not None:
                    return "arrêté"
                try:
                    with open(self.journal_lecteur, encoding="utf-8", errors="replace") as f:
                        return "ORCA: Starting ATSPI registry." in f.read()
                except OSError:
                    return False
            if self.attendre(pret, "démarrage du lecteur d'écran") is True:
                return
            print("Le lecteur d'écran s'est arrêté au démarrage (code %s, voir %s)%s"
                  % (self.lecteur.returncode, self.journal_lecteur, " ; nouvel essai" if essai < 2 else ""),
                  file=sys.stderr)
        self.echouer("le lecteur d'écran s'est arrêté au démarrage trois fois (code %s, voir %s)"
                     % (self.lecteur.returncode, self.journal_lecteur))

    def arreter_lecteur(self):
        """Ends the screen reader, what it said kept. Orca 43 may hang for good once the only application it
        follows has ended (it then holds every key the next program sends it): it is ended before the program
        quits, and started again beside the next one."""
        if self.lecteur is None:
            return
        if self.lecteur.poll() is None:
            self.lecteur.terminate()
            try:
                self.lecteur.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.lecteur.kill()
                self.lecteur.wait()
        self.lecteur = None
        self.lire_paroles(tout=True)

    def lire_paroles(self, tout=False):
        """Adds to self.paroles what the reader has said since the last reading: its log's `SPEECH OUTPUT` lines,
        with their time. An utterance's own line breaks go on lines indented by 18 spaces; the last entry is kept
        until the next one starts, since it may not be whole yet, unless `tout` (the reader has ended)."""
        if self.journal_lecteur is None:
            return
        try:
            with open(self.journal_lecteur, "rb") as f:
                f.seek(self.lu_lecteur)
                brut = f.read()
        except OSError:
            return
        self.lu_lecteur += len(brut)
        texte = self.reste_lecteur + brut.decode("utf-8", "replace")
        entrees = re.split(r"\n(?! {18})", texte)
        self.reste_lecteur = "" if tout else entrees.pop()
        for entree in entrees:
            # The utterance, then the voice it was said with when it is not the default one.
            m = re.match(r"(\d\d):(\d\d):(\d\d)\.(\d+) - SPEECH OUTPUT: '(.*?)'\s*(\[?\{.*\}\]?)?\s*$", entree,
                         re.S)
            if m:
                h, mi, se, us = (int(g) for g in m.groups()[:4])
                moment = time.mktime(time.localtime()[:3] + (h, mi, se, 0, 0, -1)) + us / 1e6
                self.paroles.append((moment, m.group(5).replace("\n" + " " * 18, "\n")))

    def marque_paroles(self):
        """Where the next check of utterances starts."""
        self.lire_paroles()
        return len(self.paroles)

    def paroles_depuis(self, marque):
        self.lire_paroles()
        return self.paroles[marque:]

    def attendre_parole(self, quoi, marque, condition, delai=ATTENTE):
        """Waits until what the reader says after `marque` meets `condition`: one utterance, or the utterances
        said since then, in order, joined by a space (a control is said in a few utterances: its label and role,
        then its value). Answers the time of the utterance that completed it and the text that met it; a failure
        is kept for the end of the walk, with what was said."""
        fin = time.monotonic() + delai
        while True:
            dites = self.paroles_depuis(marque)
            for n, (moment, texte) in enumerate(dites):
                ensemble = " ".join(t for _, t in dites[:n + 1])
                if condition(texte) or condition(ensemble):
                    return moment, texte if condition(texte) else ensemble
            if time.monotonic() > fin:
                break
            time.sleep(0.2)
        self.ecarts_focus.append("lecteur d'écran, %s : rien de tel dit ; dit : %s" % (
            quoi, " | ".join(t for _, t in self.paroles_depuis(marque)) or "rien"))
        return None

    def compter_paroles(self, quoi, marque, condition, attendu=1):
        """Once the reader has been quiet for a while, exactly `attendu` utterances since `marque` meet
        `condition`; a difference is kept for the end of the walk."""
        vues = -1
        while True:
            time.sleep(CALME_FOCUS)
            dites = self.paroles_depuis(marque)
            if len(dites) == vues:
                break
            vues = len(dites)
        nombre = sum(1 for _, t in dites if condition(t))
        if nombre != attendu:
            self.ecarts_focus.append("lecteur d'écran, %s : dit %d fois au lieu de %d ; dit : %s" % (
                quoi, nombre, attendu, " | ".join(t for _, t in dites) or "rien"))

    def verifier_secret(self, quoi, marque):
        """Since `marque`, the reader said no character of the password: no utterance is one of its characters,
        and none holds four of them in a row. A difference is kept for the end of the walk."""
        dites = [t for _, t in self.paroles_depuis(marque)]
        morceaux = {MOT_DE_PASSE[i:i + 4].lower() for i in range(len(MOT_DE_PASSE) - 3)}
        fautives = [t for t in dites if t.strip() in MOT_DE_PASSE or any(m in t.lower() for m in morceaux)]
        fautives = [t for t in fautives if t.strip()]
        if fautives:
            self.ecarts_focus.append("lecteur d'écran, %s : des caractères du mot de passe dits : %s" % (
                quoi, " | ".join(fautives)))

    def lancer_gestionnaire_fenetres(self):
        """Starts a window manager (Openbox) and waits until it manages the screen."""
        from Xlib import X, display
        ecran = display.Display()
        racine = ecran.screen().root
        propriete = ecran.intern_atom("_NET_SUPPORTING_WM_CHECK")
        maison = os.path.join(self.racine, "openbox")
        os.makedirs(maison, exist_ok=True)
        self.gestionnaire_fenetres = subprocess.Popen(
            ["openbox", "--sm-disable"], env=dict(os.environ, HOME=maison), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.racine, "openbox.log"), "ab"))
        self.attendre(lambda: racine.get_full_property(propriete, X.AnyPropertyType) is not None,
                      "démarrage du gestionnaire de fenêtres")
        ecran.close()
        # Its first placements and focus done.
        time.sleep(1)

    def arreter_gestionnaire_fenetres(self):
        if self.gestionnaire_fenetres is not None and self.gestionnaire_fenetres.poll() is None:
            self.gestionnaire_fenetres.terminate()
            self.gestionnaire_fenetres.wait()
        self.gestionnaire_fenetres = None

    @staticmethod
    def nom_lu(evenement):
        """What a screen reader says to tell the control: its label, then its name when it is not the label's text
        (a menu is named by its choice), as "label : name"."""
        libelle = (evenement.get("libelle") or "").strip().rstrip(":").strip()
        nom = evenement.get("nom") or ""
        return libelle if libelle and nom in ("", libelle) else ("%s : %s" % (libelle, nom) if libelle else nom)

    def attendre_changement(self, quoi, condition, delai=ATTENTE):
        """Waits for a change of name or of description that meets `condition` (the ones already read included)
        and answers it; a failure is kept for the end of the walk. Always None without the bus."""
        if self.ecoute is None:
            return None
        fin = time.monotonic() + delai
        while True:
            for evenement in self.changements:
                if condition(evenement):
                    return evenement
            if time.monotonic() > fin:
                break
            evenement = self.evenement_bus(min(1.0, fin - time.monotonic()))
            if evenement is not None and evenement.get("evenement") != "focus":
                self.changements.append(evenement)
        self.ecarts_focus.append("%s : rien de tel sur le bus ; reçu %s" % (quoi, ", ".join(
            "%s « %s » %r" % (e["evenement"], self.nom_lu(e), e.get("description", "")) for e in self.changements)
            or "aucun changement"))
        return None

    def verifier_focus(self, quoi, nom, geste=(), un_seul=True):
        """After a page change or a window's opening or closing: exactly one focus change is reported, on a control
        on screen named `nom`. `geste` names, in order, the controls that the user's own gesture focuses before
        that (the button clicked, the menu item chosen and the control the menu gives the focus back to as it
        closes, before its command runs): they are left out. A control is named as a screen reader says it
        (nom_lu: "Dossier client : SARL Test E2E" for a menu); `nom` None takes any name. With `un_seul` false, the step's changes must end on
        that control, all of them named, however many they are. A difference is kept for the end of the walk."""
        if self.ecoute is None:
            return
        evenements = []
        evenement = self.evenement_focus(ATTENTE)
        # The step is over once the bus has stayed quiet for a while. A notification given the reader's focus (what
        # a window only paints, said where the focus stays) is no control's focus change.
        while evenement is not None:
            if evenement["role"] != "notification":
                evenements.append(evenement)
            evenement = self.evenement_focus(CALME_FOCUS)
        decrits = ["« %s » (%s%s)" % (self.nom_lu(e), e["role"], "" if e["visible"] else ", hors de l'écran")
                   for e in evenements]
        if os.environ.get("QUILLMARE_E2E_RELEVE_FOCUS") == "1":
            print("Focus, %s : %s" % (quoi, ", ".join(decrits) if decrits else "aucun"), file=sys.stderr)
        restants = list(evenements)
        for controle in geste:
            if len(restants) > 1 and self.nom_lu(restants[0]) == controle:
                restants.pop(0)
        juste = (restants and (nom is None or self.nom_lu(restants[-1]) == nom)
                 and all(e["visible"] and e["nom"] for e in restants)
                 and (len(restants) == 1 or not un_seul))
        if not juste:
            self.ecarts_focus.append("%s : attendu %s « %s » ; reçu %s" % (
                quoi, "un seul changement de focus, sur" if un_seul else "le focus, après des contrôles nommés, sur",
                nom or "un contrôle nommé", ", ".join(decrits) if decrits else "aucun"))

    # The programs that open a file with the desktop's choice of application.
    OUVREURS = ("xdg-open", "gio", "gnome-open", "gvfs-open", "kde-open", "kde-open5", "kfmclient", "mate-open",
                "exo-open", "open")

    def chemin_sans_ouvreur(self):
        """The search path of the walk's program, without a program that opens files (as on a workstation with no
        PDF reader, where opening the manual fails): the folders of PATH that hold none, and a folder of the walk
        with links to every other program of the folders that hold one."""
        dossiers = [d for d in os.environ.get("PATH", os.defpath).split(os.pathsep) if d]
        avec = [d for d in dossiers if any(os.path.exists(os.path.join(d, o)) for o in self.OUVREURS)]
        if not avec:
            return os.pathsep.join(dossiers)
        liens = os.path.join(self.racine, "programmes")
        if not os.path.isdir(liens):
            os.makedirs(liens)
            for dossier in reversed(avec):
                for nom in os.listdir(dossier):
                    if nom not in self.OUVREURS:
                        cible = os.path.join(liens, nom)
                        if os.path.lexists(cible):
                            os.remove(cible)
                        os.symlink(os.path.join(dossier, nom), cible)
        return os.pathsep.join(d if d not in avec else liens for d in dossiers if d not in avec[1:])

    def lancer(self):
        env = dict(os.environ)
        env["HOME"] = self.home
        env["QT_QPA_PLATFORM"] = "xcb"
        # The toolkit speaks to the accessibility bus as soon as it starts, as with a screen reader running.
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["LC_ALL"] = "C.UTF-8"
        env["PATH"] = self.chemin_sans_ouvreur()
        for variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_STYLE_OVERRIDE"):
            env.pop(variable, None)
        if "ASAN_OPTIONS" in env:
            # The program's behaviour is checked here, not the leaks at exit of the libraries under it.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        self.journal_programme = open(os.path.join(self.racine, "programme.log"), "ab")
        self.processus = subprocess.Popen([os.path.join(self.app, "quillmare")], cwd=self.sorties, env=env,
                                          stdout=self.journal_programme, stderr=subprocess.STDOUT)

    def quitter(self, principale):
        self.arreter_lecteur()
        # A window that has just appeared may not take its shortcuts yet (a slow sanitizer build still running
        # its opening): the shortcut is sent again every few seconds until the program has ended.
        fin = time.monotonic() + ATTENTE
        code = None
        while code is None:
            self.focaliser(principale)
            self.touches("ctrl+q")
            try:
                code = self.processus.wait(timeout=5)
            except subprocess.TimeoutExpired:
                if time.monotonic() > fin:
                    self.echouer("le programme ne s'est pas arrêté après « Quitter »")
        self.processus = None
        if code != 0:
            self.echouer("le programme s'est arrêté avec le code %d" % code)

    # --- steps -------------------------------------------------------------------------------------------

    def assistant(self):
        marque = self.marque_paroles()
        assistant = self.fenetre("^Bienvenue dans Quillmare$")
        self.verifier_focus("ouverture de l'assistant", "Répertoire où seront rangées les données du cabinet")
        self.compter_paroles("étape 1 de l'assistant", marque, lambda t: "Étape 1 sur 5" in t)
        # Each step puts the focus on its first field (the recapitulation, without one, on itself), where the step
        # is said once.
        # Step 1, data folder: the one proposed (the usual one, in the home folder). Step 2: no password.
        marque = self.marque_paroles()
        self.touches("Return")
        self.verifier_focus("assistant, étape du mot de passe", "Mot de passe d'administration (facultatif)")
        self.compter_paroles("étape 2 de l'assistant", marque, lambda t: "Étape 2 sur 5" in t)
        marque = self.marque_paroles()
        self.touches("Return")
        self.verifier_focus("assistant, étape du dossier", "Raison sociale du premier dossier client")
        self.compter_paroles("étape 3 de l'assistant", marque, lambda t: "Étape 3 sur 5" in t)
        # Step 3: the first client file, refused without its name, the field keeping the focus; then typed (the
        # waiting account keeps 471000).
        marque = self.marque_paroles()
        self.touches("Return")
        self.attendre_parole("refus de l'assistant sans raison sociale", marque,
                             lambda t: "La raison sociale est obligatoire." in t)
        self.taper("SARL Test E2E")
        # A filled field is read whole as the focus lands on it, the caret at its end: the waiting account, then
        # the firm's name again.
        marque = self.marque_paroles()
        self.touches("Tab")
        self.attendre_parole("compte d'attente rempli, au focus", marque,
                             lambda t: re.search(r"(^|\s)471000(\W|$)", t) is not None)
        marque = self.marque_paroles()
        self.touches("shift+Tab")
        self.attendre_parole("raison sociale tapée, au focus", marque,
                             lambda t: re.search(r"SARL Test E2E(\W|$)", t) is not None)
        self.marquer_focus()
        marque = self.marque_paroles()
        self.touches("Return")
        self.verifier_focus("assistant, étape du journal", "Nom du journal de banque")
        self.compter_paroles("étape 4 de l'assistant", marque, lambda t: "Étape 4 sur 5" in t)
        # Step 4: its bank journal; the code is typed in lower case and stored in upper case.
        self.taper("Banque Test")
        self.touches("Tab")
        self.taper("bq")
        self.touches("Tab", "ctrl+a")
        self.taper("512100")
        # Step 5, the recapitulation, then "Terminer".
        self.marquer_focus()
        marque = self.marque_paroles()
        self.touches("Return")
        self.verifier_focus("assistant, récapitulatif", None)
        self.compter_paroles("étape 5 de l'assistant", marque, lambda t: "Étape 5 sur 5" in t)
        # The recapitulation itself is said with its step, each value as stored.
        self.attendre_parole("valeurs du récapitulatif", marque, lambda t: all(
            v in t for v in ("Étape 5 sur 5", "SARL Test E2E", "471000", "Banque Test", "BQ", "512100")))
        marque = self.marque_paroles()
        # The main window opens as the wizard closes, said from then on.
        self.marque_principale = marque
        self.touches("Return")
        self.attendre_fermeture(assistant, "^Bienvenue dans Quillmare$")
        self.attendre_parole("issue de « Terminer »", marque, lambda t: "La configuration est enregistrée : dossier "
                             "« SARL Test E2E », journal « Banque Test »." in t)
        lignes = self.sql("SELECT d.raison_sociale || '|' || d.compte_attente || '|' || j.code_journal || '|' "
                          "|| j.compte_banque FROM dossier d JOIN journal_banque j ON j.dossier_id = d.id")
        if lignes != "SARL Test E2E|471000|BQ|512100":
            self.echouer("dossier et journal enregistrés : %r" % lignes)

    def parametres(self, principale):
        self.focaliser(principale)
        # "Options", on the bottom row of the first page.
        geometrie = self.xdotool("getwindowgeometry", "--shell", principale).stdout
        hauteur = int(dict(l.split("=") for l in geometrie.split())["HEIGHT"])
        self.marquer_focus()
        self.xdotool("mousemove", "--window", principale, "234", str(hauteur - 21), "click", "1")
        parametres = self.fenetre("^Paramètres$")
        self.verifier_focus("ouverture des paramètres", "Raison sociale du cabinet", geste=("Options",))
        # The firm's name has the focus; Tab to the new password, Tab to its confirmation: Enter there applies
        # the password at once, and the window stays open.
        # Typed, its last character removed and typed again, then all of it selected and removed and typed again:
        # the reader says none of its characters.
        # Each field typed into once the reader has said it, as its user does: a key typed while the reader still
        # has the firm's name as its focus is echoed by the reader itself, as any key.
        marque = self.marque_paroles()
        self.touches("Tab")
        self.attendre_parole("Tab vers le nouveau mot de passe", marque, lambda t: "Nouveau mot de passe" in t)
        self.taper(MOT_DE_PASSE)
        self.touches("BackSpace")
        self.taper(MOT_DE_PASSE[-1])
        self.touches("ctrl+a", "BackSpace")
        self.taper(MOT_DE_PASSE)
        vers_confirmation = self.marque_paroles()
        self.touches("Tab")
        self.attendre_parole("Tab vers la confirmation du mot de passe", vers_confirmation,
                             lambda t: "Confirmation" in t)
        self.taper(MOT_DE_PASSE)
        self.attendre_lecteur()
        self.verifier_secret("mot de passe tapé, corrigé et confirmé dans les paramètres", marque)
        self.touches("Return")
        self.attendre(lambda: self.sql("SELECT length(mot_de_passe_hash) || '|' || length(mot_de_passe_sel) "
                                       "FROM parametre") == "64|32", "le mot de passe appliqué par Entrée")
        if parametres not in self.fenetres("^Paramètres$"):
            self.echouer("Entrée dans la confirmation du mot de passe a fermé les paramètres")
        self.marquer_focus()
        self.touches("Escape")
        self.attendre_fermeture(parametres, "^Paramètres$")
        self.focaliser(principale)
        self.verifier_focus("fermeture des paramètres par Échap", AUCUN_DOSSIER)
        # Opened again, now through the password asked first, and closed by "Fermer" (clicked, bottom right): one
        # focus change too, on the same control.
        self.xdotool("mousemove", "--window", principale, "234", str(hauteur - 21), "click", "1")
        marque = self.marque_paroles()
        acces = self.fenetre("^Accès aux paramètres$")
        # Typed once the reader has said the prompt, as its user does: a key typed before the reader knows where
        # the focus is would be echoed as any key.
        self.attendre_parole("ouverture de l'accès aux paramètres", marque, lambda t: "Accès aux paramètres" in t)
        self.attendre_lecteur()
        marque = self.marque_paroles()
        self.taper(MOT_DE_PASSE)
        self.attendre_lecteur()
        self.verifier_secret("mot de passe tapé pour l'accès aux paramètres", marque)
        self.touches("Return")
        self.attendre_fermeture(acces, "^Accès aux paramètres$")
        parametres = self.fenetre("^Paramètres$")
        self.marquer_focus()
        self.xdotool("mousemove", "--window", parametres, "914", "627", "click", "1")
        self.attendre_fermeture(parametres, "^Paramètres$")
        self.focaliser(principale)
        self.verifier_focus("fermeture des paramètres par « Fermer »", AUCUN_DOSSIER, geste=("Fermer",))

    def a_propos(self, principale):
        """"À propos de Quillmare" in the "Aide" menu: the box opens on its button and closes by Return."""
        self.focaliser(principale)
        self.ouvrir_menu("alt+a")
        avant = self.fenetres("^Quillmare$")
        self.marquer_focus()
        self.touches("p")
        boite = self.fenetre("^Quillmare$", nouvelle_que=avant)
        self.verifier_focus("ouverture de la boîte « À propos »", "OK",
                            geste=("À propos de Quillmare", AUCUN_DOSSIER))
        self.touches("Return")
        self.attendre_fermeture(boite, "^Quillmare$")
        self.focaliser(principale)
        self.verifier_focus("fermeture de la boîte « À propos »", AUCUN_DOSSIER)

    def choisir_au_menu(self, touche, nom):
        """Presses `touche` on the focused menu until the bus reports its choice named `nom`, again every few
        seconds: a menu still being filled (a client file's journals read as it is chosen, slowly on a loaded
        machine) takes the key as a menu with nothing to choose. Three tries at the most: a menu that already shows
        that choice reports nothing, and what the menu holds is checked by the steps that follow. Without the bus
        the key is pressed once."""
        for _ in range(3 if self.ecoute is not None else 1):
            self.touches(touche)
            essai = time.monotonic() + 5
            while self.ecoute is not None and time.monotonic() < essai:
                evenement = self.evenement_bus(essai - time.monotonic())
                if evenement is not None and nom in (evenement.get("nom") or ""):
                    return

    def demarrer(self):
        """The program's first start and its wizard; answers the main window."""
        self.etape = "premier démarrage"
        self.lancer()
        self.etape = "assistant de premier lancement"
        self.assistant()
        self.etape = "fenêtre principale"
        return self.fenetre(TITRE_PRINCIPALE)

    def demarrer_avec_lecteur(self):
        """The screen reader started, then the program as demarrer() starts it; answers the main window."""
        self.etape = "lecteur d'écran"
        self.lancer_lecteur()
        return self.demarrer()

    def finir(self, principale):
        """The program quit; then every difference kept along the walk fails it."""
        self.etape = "fin"
        self.quitter(principale)
        if self.ecarts_focus:
            self.echouer("\n".join(self.ecarts_focus))

    def choisir_releve(self, chemin, avant_retour=lambda: None):
        """Ctrl+O, the statement's path typed in the file dialog, and Return; waits until the dialog has closed.
        `avant_retour` runs just before Return (what follows the Return marked there); answers what it answers."""
        self.touches("ctrl+o")
        dialogue = self.fenetre(TITRE_RELEVE)
        self.taper_chemin(chemin)
        resultat = avant_retour()
        self.touches("Return")
        self.attendre_fermeture(dialogue, TITRE_RELEVE)
        return resultat

    def ouvrir_regles(self, principale, marquer=False, focaliser=True):
        """Alt+B R from the main window (given the focus first when `focaliser`): the rules window, answered; the
        bus's reports marked before R when `marquer`."""
        if focaliser:
            self.focaliser(principale)
        self.ouvrir_menu("alt+b")
        if marquer:
            self.marquer_focus()
        self.touches("r")
        return self.fenetre(TITRE_REGLES)

    def choix(self, principale):
        self.focaliser(principale)
        # The client file the wizard created is chosen and the journal list has the focus: its first journal.
        self.choisir_au_menu("Down", "Banque Test")

        def marquer():
            self.marquer_focus()
            return self.marque_paroles()
        marque = self.choisir_releve(self.releve, marquer)
        # The window is active again by itself, its focus said by the reader.
        self.verifier_focus("fermeture du choix du relevé", "Étape suivante")
        self.attendre_parole("fermeture du choix du relevé", marque, lambda t: "Étape suivante" in t)
        self.focaliser(principale)

    def vider_bus(self):
        """Forgets the reports of the bus read so far, without waiting for it to fall quiet."""
        while self.evenement_bus(0) is not None:
            pass
        self.changements = []

    def dialogues_du_releve(self, principale, fois=10):
        """The statement's file dialog, `fois` times in a row under a window manager, at a listening user's pace:
        Ctrl+O, the statement's name typed a key every 0.3 s, Return; every other time a menu of the menu bar
        opened and closed by Escape first. Each time the window is active again at the accessibility bus, not only
        for the window manager (which already counts it active and gives it no new activation): the reader says
        the control that has the focus, "Étape suivante", and Tab is said ("Quitter")."""
        nom = os.path.basename(self.releve)
        self.lancer_gestionnaire_fenetres()
        try:
            self.reactiver(principale)
            for n in range(fois):
                quoi = "choix du relevé n° %d%s" % (n + 1, ", après un menu fermé par Échap" if n % 2 else "")
                if n % 2:
                    self.ouvrir_menu("alt+f")
                    time.sleep(0.5)
                    self.touches("Escape")
                    time.sleep(0.5)
                avant = self.fenetres(TITRE_RELEVE)
                self.touches("ctrl+o")
                dialogue = self.attendre(
                    lambda: [i for i in self.fenetres(TITRE_RELEVE) if i not in avant],
                    "ouverture du choix du relevé (%s)" % quoi)[-1]
                # The dialog said, its name field ready for the name.
                self.attendre_lecteur(calme=0.5)
                self.xdotool("type", "--delay", "300", nom)
                time.sleep(0.5)
                marque = self.marque_paroles()
                self.touches("Return")
                self.attendre(lambda: dialogue not in self.fenetres(TITRE_RELEVE),
                              "fermeture du choix du relevé (%s)" % quoi)
                if self.attendre_parole("fermeture du %s" % quoi, marque, lambda t: "Étape suivante" in t,
                                        delai=15) is None:
                    continue
                marque = self.marque_paroles()
                self.touches("Tab")
                self.attendre_parole("Tab après le %s" % quoi, marque, lambda t: "Quitter" in t, delai=15)
                self.vider_bus()
            # Back on "Étape suivante", where the walk goes on.
            marque = self.marque_paroles()
            self.touches("shift+Tab")
            self.attendre_parole("Maj+Tab après les choix du relevé", marque, lambda t: "Étape suivante" in t,
                                 delai=15)
            self.marquer_focus()
        finally:
            self.arreter_gestionnaire_fenetres()
        self.focaliser(principale)

    def suppression_journal(self, principale):
        """The chosen journal deleted in "Bases" > "Journaux de banque…", the window closed by Escape: back on the
        choice page one Return does not end the program. The journal is then created again from the choice
        page."""
        self.focaliser(principale)
        self.ouvrir_menu("alt+b")
        self.marquer_focus()
        self.touches("j")
        journaux = self.fenetre("^Journaux de banque$")
        self.verifier_focus("ouverture des journaux", "Dossier : Tous les dossiers",
                            geste=("Journaux de banque…", "Étape suivante"))
        # The only row of the list (below its header), then "Supprimer", both clicked.
        self.xdotool("mousemove", "--window", journaux, "200", "162", "click", "1")
        self.xdotool("mousemove", "--window", journaux, "382", "527", "click", "1")
        question = self.fenetre("^Quillmare$")
        # "Annuler" is the default; Tab goes to the question's other button, "Supprimer".
        self.touches("Tab", "Return")
        self.attendre_fermeture(question, "^Quillmare$")
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM journal_banque") == "0", "le journal supprimé")
        self.focaliser(journaux)
        self.marquer_focus()
        self.touches("Escape")
        self.attendre_fermeture(journaux, "^Journaux de banque$")
        self.focaliser(principale)
        self.verifier_focus("fermeture des journaux, journal choisi supprimé",
                            "Journal de banque : — Choisissez un journal —")
        self.touches("Return")
        time.sleep(2)
        if self.processus.poll() is not None:
            self.echouer("une Entrée après la suppression du journal choisi a quitté le programme (code %s)"
                         % self.processus.returncode)
        if principale not in self.fenetres(TITRE_PRINCIPALE):
            self.echouer("une Entrée après la suppression du journal choisi a fermé la fenêtre principale")
        # The client file stays chosen and its journal is gone: the focus is on the journal list, and "Créer un
        # journal" is the next stop.
        self.touches("Tab")
        self.marquer_focus()
        self.touches("Return")
        saisie = self.fenetre("^Nouveau journal de banque$")
        self.verifier_focus("ouverture du nouveau journal", "Nom du journal")
        self.taper("Banque Test")
        self.touches("Tab")
        self.taper("bq")
        self.touches("Tab", "ctrl+a")
        self.taper("512100")
        self.marquer_focus()
        self.touches("Return")
        self.attendre_fermeture(saisie, "^Nouveau journal de banque$")
        self.focaliser(principale)
        self.verifier_focus("fermeture du nouveau journal", "Créer un journal")
        self.attendre(lambda: self.sql("SELECT code_journal || '|' || compte_banque FROM journal_banque")
                      == "BQ|512100", "le journal créé de nouveau")

    def regle(self, principale):
        regles = self.ouvrir_regles(principale, marquer=True)
        self.verifier_focus("ouverture des règles", "Mot-clé recherché dans le libellé",
                            geste=("Règles de ventilation…", "Créer un journal"))
        # The window opens on the client file chosen in the main window, with the focus in its keyword field; Tab
        # leads to the account, and Enter in the account field adds the rule as "Ajouter" would, leaving the
        # window open with empty fields.
        self.taper("LOYER")
        self.touches("Tab")
        self.taper("613200")
        marque = self.marque_paroles()
        self.touches("Return")
        self.attendre(lambda: self.sql("SELECT declencheur || '|' || compte_affectation FROM ventilation_auto")
                      == "LOYER|613200", "la règle LOYER → 613200 ajoutée par Entrée")
        # The rule stored is said as the list shows it.
        self.attendre_parole("règle enregistrée", marque, lambda t: "Règle ajoutée, rang 1 : LOYER → 613200." in t)
        if regles not in self.fenetres(TITRE_REGLES):
            self.echouer("Entrée dans le champ du compte a fermé la fenêtre des règles")
        # The rule clicked in the list (its first row), then "Modifier" (bottom left): the focus goes to the
        # keyword, filled, and the reader says it; Enter there stores the rule as it is, said as modified.
        self.xdotool("mousemove", "--window", regles, "200", "237", "click", "1")
        time.sleep(1)
        marque = self.marque_paroles()
        self.xdotool("mousemove", "--window", regles, "86", "657", "click", "1")
        self.attendre_parole("« Modifier », le mot-clé au focus", marque,
                             lambda t: "Mot-clé recherché dans le libellé" in t)
        marque = self.marque_paroles()
        self.touches("Return")
        self.attendre_parole("règle modifiée", marque, lambda t: "Règle modifiée, rang 1 : LOYER → 613200." in t)
        # The keyword field has the focus again, empty: Enter now closes the window.
        self.marquer_focus()
        self.touches("Return")
        self.attendre_fermeture(regles, TITRE_REGLES)
        self.focaliser(principale)
        self.verifier_focus("fermeture des règles", "Étape suivante")

    def regle_du_dossier_choisi(self, principale):
        """Page 0 on a client file that is not the first; Alt+B R: the rules window opens on that client file with
        the focus in its keyword field, and "GAZ" Tab "606100" Return stores the rule in that client file and
        nowhere else. Shift+Tab leads to the client-file menu; Down there, the menu closed, is heard on the bus with
        the new client file and the menu's label."""
        self.focaliser(principale)
        # The client-file menu has the focus: Down, Down, the second client file in the order of names, said by
        # the screen reader as it comes.
        self.marquer_focus()
        marque = self.marque_paroles()
        self.touches("Down", "Down")
        self.attendre_changement("Bas sur le menu des dossiers de la fenêtre principale",
                                 lambda e: e["evenement"] == "nom" and e["nom"] == "Cafe du Port")
        self.attendre_parole("Bas sur le menu fermé des dossiers", marque, lambda t: t.strip() == "Cafe du Port")
        # Away and back: the menu is said by its label and the client file it shows. Shift+Tab follows once the
        # reader has said where Tab led, as a listening user's does: a reader that meets a focus gone away and come
        # back within one of its passes keeps the control it had and says nothing new.
        marque = self.marque_paroles()
        self.touches("Tab")
        self.attendre_parole("Tab depuis le menu des dossiers", marque, lambda t: "Créer un dossier" in t)
        self.attendre_lecteur()
        marque = self.marque_paroles()
        self.touches("shift+Tab")
        self.attendre_parole("retour au menu des dossiers", marque,
                             lambda t: "Dossier client" in t and "Cafe du Port" in t)
        regles = self.ouvrir_regles(principale, marquer=True, focaliser=False)
        self.verifier_focus("ouverture des règles sur « Cafe du Port »", "Mot-clé recherché dans le libellé",
                            geste=("Règles de ventilation…", "Dossier client : Cafe du Port"))
        self.taper("GAZ")
        # Away and back: the keyword typed is read whole (once the account field was said: a reader skips a focus
        # already left).
        marque = self.marque_paroles()
        self.touches("Tab")
        self.attendre_parole("compte d'affectation, au focus", marque, lambda t: "Compte d'affectation" in t)
        marque = self.marque_paroles()
        self.touches("shift+Tab")
        self.attendre_parole("mot-clé tapé, au focus", marque, lambda t: re.search(r"GAZ(\W|$)", t) is not None)
        self.touches("Tab")
        self.taper("606100")
        # A reader flooded by late events drops some of them (Orca prunes its queue), the rule's word among them:
        # it is let catch up with the typed account first.
        self.attendre_lecteur()
        marque = self.marque_paroles()
        self.touches("Return")
        requete = ("SELECT d.raison_sociale FROM ventilation_auto v JOIN dossier d ON d.id = v.dossier_id "
                   "WHERE v.declencheur = 'GAZ'")
        self.attendre(lambda: self.sql(requete), "la règle GAZ → 606100 enregistrée")
        if self.sql(requete) != "Cafe du Port":
            self.echouer("la règle tapée à l'ouverture des règles est allée à : %r" % self.sql(requete))
        # The window takes keys again once its save is over, which it says; a key pressed during the save is
        # dropped, as a user who waits for that word never meets. The reader is let catch up with the keys first.
        self.attendre_parole("règle GAZ enregistrée, dite", marque,
                             lambda t: "Règle ajoutée" in t and "GAZ" in t)
        self.attendre_lecteur()
        # An account without its keyword: Return in the empty keyword field, which keeps the focus, is refused,
        # and the refusal is said.
        self.touches("Tab")
        self.taper("606100")
        self.touches("shift+Tab")
        self.attendre_lecteur()
        marque = self.marque_paroles()
        self.touches("Return")
        self.attendre_parole("refus d'un mot-clé vide", marque,
                             lambda t: "Saisissez le mot-clé recherché dans le libellé." in t)
        # Shift+Tab: the menu, said by its label and the client file it shows; Down on it, closed.
        self.marquer_focus()
        marque = self.marque_paroles()
        self.touches("shift+Tab")
        self.verifier_focus("retour au menu des dossiers des règles", "Dossier : Cafe du Port")
        self.attendre_parole("retour au menu des dossiers des règles", marque,
                             lambda t: "Dossier" in t and "Cafe du Port" in t)
        marque = self.marque_paroles()
        self.touches("Down")
        self.attendre_changement("Bas sur le menu fermé des dossiers des règles",
                                 lambda e: e["evenement"] == "nom" and self.nom_lu(e) == "Dossier : SARL Test E2E")
        self.attendre_parole("Bas sur le menu fermé des dossiers des règles", marque,
                             lambda t: t.strip() == "SARL Test E2E")
        self.marquer_focus()
        self.touches("Escape")
        self.attendre_fermeture(regles, TITRE_REGLES)
        self.focaliser(principale)
        self.verifier_focus("fermeture des règles par Échap", None)

    def tenir_entree(self):
        """Return held down 2 s, as a heavy hand does: the display repeats it meanwhile."""
        self.xdotool("keydown", "Return")
        time.sleep(2)
        self.xdotool("keyup", "Return")

    def entree_tenue_dans_les_regles(self, principale):
        """Return held 2 s on a typed rule, then on "Tout supprimer": its repeats act on nothing the press did not
        start. The rule is stored once and the window stays open, its keyword field empty and focused (the next
        rule typed there is stored as typed); the purge's box stays until a new Return closes it, and the rules
        window stays open."""
        def regles_stockees():
            return self.sql("SELECT declencheur || '|' || compte_affectation FROM ventilation_auto "
                            "WHERE declencheur IN ('EAU', 'FIOUL') ORDER BY id")
        regles = self.ouvrir_regles(principale)
        self.attendre_lecteur()
        self.taper("EAU")
        self.touches("Tab")
        self.taper("606110")
        self.tenir_entree()
        self.attendre(lambda: regles_stockees() == "EAU|606110", "la règle EAU enregistrée par Entrée tenue")
        self.taper("FIOUL")
        self.touches("Tab")
        self.taper("606120")
        self.touches("Return")
        self.attendre(lambda: "FIOUL" in regles_stockees(), "la règle tapée après Entrée tenue")
        if regles_stockees() != "EAU|606110\nFIOUL|606120":
            self.echouer("règles après Entrée tenue : %r" % regles_stockees())
        if regles not in self.fenetres(TITRE_REGLES):
            self.echouer("Entrée tenue après une règle a fermé la fenêtre des règles")
        # "Supprimer TOUTES les règles" (bottom row, third button), then "Tout supprimer" in its question, one Tab
        # away from "Annuler", its default.
        self.xdotool("mousemove", "--window", regles, "462", "657", "click", "1")
        question = self.fenetre("^Quillmare$")
        self.marquer_focus()
        self.touches("Tab")
        focus = self.evenement_focus(ATTENTE)
        if focus is not None and self.nom_lu(focus) != "Tout supprimer":
            self.echouer("Tab dans la question de la purge mène à « %s »" % self.nom_lu(focus))
        self.tenir_entree()
        self.attendre(lambda: regles_stockees() == "", "la purge par Entrée tenue")
        boite = self.fenetre("^Quillmare$", nouvelle_que=(question,))
        self.attendre_lecteur()
        if boite not in self.fenetres("^Quillmare$") or regles not in self.fenetres(TITRE_REGLES):
            self.echouer("Entrée tenue sur « Tout supprimer » a fermé la boîte de la purge ou les règles")
        self.touches("Return")
        self.attendre(lambda: boite not in self.fenetres("^Quillmare$"), "fermeture de la boîte de la purge")
        self.attendre_lecteur()
        if regles not in self.fenetres(TITRE_REGLES):
            self.echouer("Entrée sur la boîte de la purge a fermé la fenêtre des règles")
        self.focaliser(regles)
        self.touches("Escape")
        self.attendre_fermeture(regles, TITRE_REGLES)

    def premiere_regle_depuis_les_options(self, principale):
        """The options page of a client file without rules ("Atelier Martin"): "Ventiler les écritures" is not
        offered. Alt+B R, the client file's first rule typed, the rules window closed by a click on "Fermer" under
        a window manager: the focus comes back once, on "Ventiler les écritures", now offered. Escape then leads
        back to the choice page, "Cafe du Port" chosen again and the focus on its journal menu, where the next
        steps start."""
        self.focaliser(principale)
        # From the journal menu of "Cafe du Port": the client-file menu and its first client file (below the menu's
        # invitation), then its journal, all on the closed menus; then the statement.
        self.touches("shift+Tab", "shift+Tab", "Home", "Down")
        time.sleep(1)
        self.touches("Tab", "Tab", "Down")
        time.sleep(1)
        self.choisir_releve(self.releve, self.marquer_focus)
        # The file dialog closed on a name typed and Return, without a window manager: the main window takes the
        # activation back by itself, its focus said.
        self.verifier_focus("relevé choisi pour « Atelier Martin », la fenêtre principale active sans aide",
                            "Étape suivante")
        self.focaliser(principale)
        self.marquer_focus()
        self.touches("Return")
        self.verifier_focus("page des options sans règle", "Envoyer dans Excel")
        self.lancer_gestionnaire_fenetres()
        regles = self.ouvrir_regles(principale, marquer=True)
        self.verifier_focus("ouverture des règles depuis les options", "Mot-clé recherché dans le libellé",
                            geste=("Règles de ventilation…", "Envoyer dans Excel"))
        self.taper("EDF")
        self.touches("Tab")
        self.taper("606100")
        self.touches("Return")
        requete = ("SELECT d.raison_sociale FROM ventilation_auto v JOIN dossier d ON d.id = v.dossier_id "
                   "WHERE v.declencheur = 'EDF'")
        self.attendre(lambda: self.sql(requete) == "Atelier Martin", "la première règle d'« Atelier Martin »")
        # "Fermer", bottom right of the window.
        self.marquer_focus()
        self.xdotool("mousemove", "--window", regles, "924", "657", "click", "1")
        self.attendre_fermeture(regles, TITRE_REGLES)
        self.focaliser(principale)
        self.verifier_focus("fermeture des règles par « Fermer » après la première règle, page des options",
                            "Ventiler les écritures", geste=("Fermer",))
        self.arreter_gestionnaire_fenetres()
        self.focaliser(principale)
        self.touches("Escape")
        time.sleep(1)
        # Back on "Étape suivante": up to the client-file menu, "Cafe du Port", then its journal menu.
        self.touches(*(["shift+Tab"] * 6))
        self.touches("Down")
        time.sleep(1)
        self.touches("Tab", "Tab")
        time.sleep(1)
        self.marquer_focus()

    def molette_journaux(self, principale):
        """In the journals window, the focus in "Recherche": three wheel notches over the client-file filter change
        nothing, neither the filter's choice nor the focus."""
        self.focaliser(principale)
        self.ouvrir_menu("alt+b")
        self.marquer_focus()
        self.touches("j")
        journaux = self.fenetre("^Journaux de banque$")
        self.marquer_focus()
        self.touches("Tab")
        self.verifier_focus("« Recherche » des journaux", "Recherche")
        # The filter lies at (96, 54), 246 × 30, in the window.
        self.xdotool("mousemove", "--window", journaux, "219", "69")
        self.xdotool("click", "--repeat", "3", "--delay", "200", "5")
        changements = []
        while True:
            evenement = self.evenement_bus(CALME_FOCUS)
            if evenement is None:
                break
            changements.append(evenement)
        if changements:
            self.ecarts_focus.append("molette sur le filtre des journaux, « Recherche » ayant le focus : attendu "
                                     "aucun changement ; reçu %s" % ", ".join(
                                         "%s « %s »" % (e["evenement"], self.nom_lu(e)) for e in changements))
        self.focaliser(journaux)
        self.touches("Escape")
        self.attendre_fermeture(journaux, "^Journaux de banque$")
        self.focaliser(principale)
        self.marquer_focus()

    def ecrire_releve_long(self, chemin):
        """A QIF statement of NB_OPERATIONS_LONG operations over 2024, with varied labels and amounts."""
        libelles = ["CB CARREFOUR MARKET", "PRLV SEPA EDF", "VIR SEPA RECU /DE SARL DURAND", "CHEQUE",
                    "FRAIS TENUE DE COMPTE", "CB CAFE DE LA GARE", "RETRAIT DAB", "LOYER GARAGE"]
        with open(chemin, "w", encoding="utf-8", newline="\r\n") as f:
            f.write("!Type:Bank\n")
            for i in range(NB_OPERATIONS_LONG):
                jour, mois = 1 + i % 28, 1 + (i * 12 // NB_OPERATIONS_LONG)
                montant = (i * 7919) % 100000 + 1
                f.write("D%02d/%02d/2024\nT%s%d,%02d\nP%s %d\n^\n" % (
                    jour, mois, "-" if i % 3 else "", montant // 100, montant % 100, libelles[i % len(libelles)], i))

    def charger_machine(self):
        """Starts two busy processes per processor, as a loaded office machine has; answers them, for
        decharger_machine."""
        return [subprocess.Popen(["yes"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for _ in range(2 * len(os.sched_getaffinity(0)))]

    @staticmethod
    def decharger_machine(charge):
        for processus in charge:
            processus.kill()
        for processus in charge:
            processus.wait()

    def traitement_long(self, principale):
        """A run of NB_OPERATIONS_LONG operations on "SARL Test E2E", on a machine loaded by two busy processes per
        processor from its start to its end said: the screen reader says it ended, with its outcome, within
        DELAI_FIN_DITE seconds of the batch's storing, and does not say it ended before."""
        releve = os.path.join(self.sorties, "releve_long.qif")
        self.ecrire_releve_long(releve)
        lots = int(self.sql("SELECT COUNT(*) FROM lot_traitement") or "0")
        self.focaliser(principale)
        # The journal menu has the focus ("Cafe du Port" has no journal): back to the client-file menu, its last
        # client file, then the journal menu and its last journal, all on the closed menus.
        self.touches("shift+Tab", "shift+Tab", "End")
        time.sleep(1)
        self.touches("Tab", "Tab", "End")
        time.sleep(1)
        marque = self.choisir_releve(releve, self.marque_paroles)
        self.focaliser(principale)
        # Once the statement is read, "Étape suivante" has the focus: the options, then "Lancer le traitement" by
        # Return once the page has counted the operations (until then Return does nothing).
        if self.attendre_parole("relevé long lu", marque, lambda t: "Étape suivante" in t, delai=ATTENTE * 3) is None:
            self.echouer("le relevé long n'est pas prêt à traiter")
        self.touches("Return")
        time.sleep(2)
        charge = self.charger_machine()
        try:
            self.traitement_long_charge(lots)
        finally:
            self.decharger_machine(charge)

    def traitement_long_charge(self, lots):
        """The long run started from its options page and its end said, the machine loaded."""
        marque = self.marque_paroles()
        self.vider_bus()
        fin = time.monotonic() + ATTENTE * 3
        journal_focalise = False

        def lance():
            """The run has started once its log has the focus: seen on the bus at once, or heard from the reader,
            which a loaded machine can leave seconds behind (or make skip the log's focus for the bar's
            progress), or known by its stored batch."""
            nonlocal journal_focalise
            evenement = self.evenement_bus(0)
            while evenement is not None:
                if (evenement.get("evenement", "focus") == "focus"
                        and "Journal du traitement" in self.nom_lu(evenement)):
                    journal_focalise = True
                evenement = self.evenement_bus(0)
            return (journal_focalise
                    or any("Journal du traitement" in t for _, t in self.paroles_depuis(marque)))
        # Return again only while the run has not started: on the run's log, Return is "Nouveau traitement".
        while not lance() and self.sql("SELECT COUNT(*) FROM lot_traitement") == str(lots):
            if time.monotonic() > fin:
                self.echouer("le traitement long ne démarre pas ; dit : %s"
                             % " | ".join(t for _, t in self.paroles_depuis(marque)))
            self.touches("Return")
            attente = time.monotonic() + 5
            while time.monotonic() < attente and not lance():
                time.sleep(0.2)
        print("Traitement long lancé : %s" % ("son journal focalisé sur le bus" if journal_focalise else
                                             "dit par le lecteur ou son lot enregistré"), file=sys.stderr)
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM lot_traitement") == str(lots + 1),
                      "le lot du traitement long enregistré", delai=ATTENTE * 5)
        enregistre = time.time()
        dite = self.attendre_parole("fin du traitement long", marque,
                                    lambda t: "Traitement terminé" in t and "Lot équilibré" in t)
        if dite is None:
            return
        print("Traitement long : %d opérations, charge %.0f, fin dite %.1f s après l'enregistrement du lot : %s"
              % (NB_OPERATIONS_LONG, os.getloadavg()[0], dite[0] - enregistre, dite[1]), file=sys.stderr)
        if dite[0] > enregistre + DELAI_FIN_DITE:
            self.ecarts_focus.append("lecteur d'écran : fin du traitement long dite %.1f s après l'enregistrement "
                                     "du lot (au plus %.0f s)" % (dite[0] - enregistre, DELAI_FIN_DITE))
        avant = [t for moment, t in self.paroles_depuis(marque) if moment < enregistre and "terminé" in t]
        if avant:
            self.ecarts_focus.append("lecteur d'écran : traitement long dit terminé avant la fin : %s" % avant)

    def apercu_long(self, principale):
        """In the preview of the long run, each move says the new row, the fields of its own line: PageDown three
        times from the first line (each further on), Ctrl+End (the last line), Up (the one before), PageDown (the last
        again), Ctrl+Home (the first)."""
        lot = self.sql("SELECT MAX(id) FROM lot_traitement")
        total = int(self.sql("SELECT COUNT(*) FROM ecriture_lot WHERE lot_id = %s" % lot) or "0")
        if total == 0:
            self.echouer("le lot du traitement long n'a pas de lignes")

        def lignes(debut, nombre):
            """The account, label and amount of `nombre` lines from the line `debut` (from 0), as the preview
            shows them."""
            r = self.sql("SELECT compte, libelle, debit_cts + credit_cts FROM ecriture_lot WHERE lot_id = %s "
                         "ORDER BY ligne LIMIT %d OFFSET %d" % (lot, nombre, debut))
            champs = []
            for ligne in r.split("\n"):
                compte, libelle, montant = ligne.split("|")
                champs.append((compte, libelle, "%d,%02d" % (int(montant) // 100, int(montant) % 100)))
            return champs

        def rangee(quoi, touche, debut, nombre=1):
            """Presses `touche` and answers the line, among `nombre` from `debut`, whose row the reader said."""
            candidates = lignes(debut, nombre)

            def dite(t):
                return next((debut + i for i, c in enumerate(candidates) if all(x in t for x in c)), None)
            marque = self.marque_paroles()
            self.touches(touche)
            resultat = self.attendre_parole(quoi, marque, lambda t: dite(t) is not None, delai=15)
            return dite(resultat[1]) if resultat else None

        self.focaliser(principale)
        # The run's end leaves the focus on its log: Tab to the preview, on its first line.
        marque = self.marque_paroles()
        self.touches("Tab")
        self.attendre_parole("aperçu atteint par Tab", marque, lambda t: "Aperçu des écritures produites" in t,
                             delai=15)
        ligne = 0
        for n in range(3):
            suivante = rangee("aperçu, Page suivante n° %d" % (n + 1), "Next", ligne + 1, 60)
            if suivante is None:
                break
            ligne = suivante
        rangee("aperçu, Ctrl+Fin", "ctrl+End", total - 1)
        rangee("aperçu, Haut à la fin", "Up", total - 2)
        rangee("aperçu, Page suivante jusqu'à la dernière ligne", "Next", total - 1)
        rangee("aperçu, Ctrl+Début", "ctrl+Home", 0)

    def tenir_base(self):
        """Another workstation that holds the database's exclusive lock until told to let go (a line on its
        input); answers the process once it holds it."""
        tenue = subprocess.Popen([sys.executable, "-c", TENIR_BASE, self.base], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)
        if tenue.stdout.readline().strip() != "tenu":
            self.echouer("la base n'a pas pu être tenue par un autre poste")
        return tenue

    def lancement_sous_verrou(self, tenue, marque):
        """"Lancer le traitement" was pressed while the options page still reads the client file's rules under
        another workstation's lock: the reader says that the run waits for them; the lock then goes, and the run
        starts (its end is asserted by the caller)."""
        self.attendre_parole("traitement demandé pendant la lecture des règles", marque,
                             lambda t: "Le traitement démarrera dès qu'elles seront lues" in t, delai=15)
        tenue.stdin.write("\n")
        tenue.stdin.flush()
        tenue.wait(timeout=30)

    def traitement(self, principale, lots=1, sous_verrou=False):
        self.focaliser(principale)
        # The statement was chosen last: the focus is on "Étape suivante". Return there shows the options, with
        # the focus on their first check box; once the options page has counted the statement's operations on
        # its worker, Return from there presses "Lancer le traitement".
        tenue = self.tenir_base() if sous_verrou else None
        self.marquer_focus()
        marque = self.marque_paroles()
        self.touches("Return")
        if tenue is not None:
            # Pressed as soon as the page is said, while its read of the rules waits for the lock.
            self.attendre_parole("page des options sous verrou", marque, lambda t: "Ventiler les écritures" in t)
            marque = self.marque_paroles()
            self.touches("Return")
            self.verifier_focus("page des options", "Ventiler les écritures")
            self.lancement_sous_verrou(tenue, marque)
        else:
            self.verifier_focus("page des options", "Ventiler les écritures")
            time.sleep(1)
            marque = self.marque_paroles()
            self.touches("Return")
        # The log, named "Journal du traitement", or already by the run's end when this short run ends before the
        # bus is asked for the log's name.
        self.verifier_focus("lancement du traitement", None)
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM lot_traitement") == str(lots), "le lot enregistré")
        # The run's end is said to a screen reader through the log that has the focus: its outcome, the batch
        # balanced and stored, the totals.
        def fin_dite(texte):
            return ("Traitement terminé. Lot équilibré. Lot " in texte
                    and " enregistré. 10 ligne(s) Débit 4205,60 Crédit 4205,60." in texte)
        self.attendre_changement("fin du traitement annoncée sur le bus",
                                 lambda e: e["evenement"] == "nom" and fin_dite(e["nom"]))
        self.attendre_parole("fin du traitement", marque, fin_dite)
        # The text is complete once it has as many lines as expected; then it must be the same, byte for byte.
        fin = time.monotonic() + ATTENTE
        texte = b""
        while time.monotonic() < fin:
            texte = self.presse_papiers()
            if texte.endswith(b"\r\n") and texte.count(b"\r\n") >= PRESSE_PAPIERS.count(b"\r\n"):
                break
            time.sleep(0.2)
        if texte != PRESSE_PAPIERS:
            self.echouer("texte du presse-papiers différent de l'attendu\n--- attendu\n%r\n--- obtenu\n%r"
                         % (PRESSE_PAPIERS, texte))
        lignes = self.sql("SELECT COUNT(*) FROM ecriture_lot")
        if lignes != str(10 * lots):
            self.echouer("lignes d'écriture enregistrées : %r au lieu de %d" % (lignes, 10 * lots))

    def manuel_sans_lecteur_pdf(self, principale):
        """F1 on the run's log, no program on this machine to open a PDF (the walk's program has no launcher on its
        path): the message box is said whole as it opens, its text then its button; once it is closed by Return,
        the log that has the focus is said, and the run's end, said before, is not said again."""
        manuel = os.path.join(self.app, "Quillmare - Manuel utilisateur.pdf")
        if not os.path.exists(manuel):
            with open(manuel, "wb") as f:
                f.write(b"%PDF-1.4\n%%EOF\n")
        self.focaliser(principale)
        self.attendre_lecteur()
        avant = self.fenetres("^Quillmare$")
        marque = self.marque_paroles()
        self.touches("F1")
        boite = self.fenetre("^Quillmare$", nouvelle_que=avant)
        self.attendre_parole("boîte du manuel sans lecteur de PDF, son texte puis son bouton", marque,
                             lambda t: re.search("Le manuel n'a pas pu être ouvert.*Aucun lecteur de PDF ne semble "
                                                 "installé.*OK", t, re.S) is not None, delai=15)
        self.attendre_lecteur()
        marque = self.marque_paroles()
        self.touches("Return")
        self.attendre_fermeture(boite, "^Quillmare$")
        self.focaliser(principale)
        self.attendre_parole("focus après la boîte du manuel", marque, lambda t: "Journal du traitement" in t,
                             delai=15)
        self.compter_paroles("fin du traitement redite après la boîte du manuel", marque,
                             lambda t: "Traitement terminé" in t, attendu=0)
        self.marquer_focus()

    def retour_sans_sortie(self, quoi):
        """Return on the choice page after "Nouveau traitement": the focus is on "Parcourir…", so the file dialog
        opens and the program goes on. Answers the dialog's id."""
        self.touches("Return")
        dialogue = self.attendre(lambda: self.fenetres(TITRE_RELEVE),
                                 "le choix du relevé par Entrée après %s" % quoi)[-1]
        self.focaliser(dialogue)
        return dialogue

    def nouveau_traitement(self, principale):
        self.focaliser(principale)
        # "Nouveau traitement", bottom right, clicked: the choice page comes back without its statement.
        geometrie = self.xdotool("getwindowgeometry", "--shell", principale).stdout
        dimensions = dict(l.split("=") for l in geometrie.split())
        largeur, hauteur = int(dimensions["WIDTH"]), int(dimensions["HEIGHT"])
        self.xdotool("mousemove", "--window", principale, str(largeur - 106), str(hauteur - 21), "click", "1")
        dialogue = self.retour_sans_sortie("« Nouveau traitement »")
        self.taper_chemin(self.releve)
        self.touches("Return")
        self.attendre_fermeture(dialogue, TITRE_RELEVE)
        # The statement chosen again, the client file and journal kept: Return, Return runs it once more.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"", timeout=10)
        # This time another workstation holds the database as the options page reads the rules.
        self.traitement(principale, lots=2, sous_verrou=True)
        # The run's log has the focus: Return is "Nouveau traitement", and the next Return again the file dialog.
        self.touches("Return")
        dialogue = self.retour_sans_sortie("un second « Nouveau traitement » par Entrée")
        self.touches("Escape")
        self.attendre_fermeture(dialogue, TITRE_RELEVE)
        if self.processus.poll() is not None:
            self.echouer("le programme s'est arrêté après « Nouveau traitement »")

    def export_excel(self, principale):
        self.focaliser(principale)
        # The two lists of the page keep Tab for themselves: the row of output buttons is reached by a click on
        # its first button, "Copier pour Coala" (bottom left of the page), then Tab to "Exporter en Excel".
        geometrie = self.xdotool("getwindowgeometry", "--shell", principale).stdout
        hauteur = int(dict(l.split("=") for l in geometrie.split())["HEIGHT"])
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"", timeout=10)
        self.xdotool("mousemove", "--window", principale, "60", str(hauteur - 83), "click", "1")
        self.attendre(lambda: self.presse_papiers() == PRESSE_PAPIERS, "« Copier pour Coala » une seconde fois")
        avant = self.fenetres("^Quillmare$")
        self.touches("Tab", "space")
        question = self.fenetre("^Quillmare$", nouvelle_que=avant)
        documents = os.path.join(self.home, "Documents")
        fichiers = self.attendre(lambda: glob.glob(os.path.join(documents, "*.xlsx")), "le fichier XLSX exporté")
        # "Ne pas ouvrir".
        self.touches("Escape")
        self.attendre_fermeture(question, "^Quillmare$")
        nom = os.path.basename(fichiers[0])
        if not (nom.startswith("quillmare SARL Test E2E ") and len(fichiers) == 1):
            self.echouer("fichier exporté inattendu : %s" % fichiers)
        verification = subprocess.run(
            [sys.executable, "-c", LECTURE_XLSX, fichiers[0]], capture_output=True, text=True, timeout=60)
        if verification.returncode != 0:
            self.echouer("lecture du XLSX par openpyxl : %s" % verification.stderr.strip())
        attendu = [list(ENTETES_XLSX)]
        for ligne in PRESSE_PAPIERS.decode("utf-8").split("\r\n")[:-1]:
            c = ligne.split("\t")
            attendu.append([c[0], c[1], c[2], c[3] or None, c[4], float(c[5].replace(",", ".")),
                            float(c[6].replace(",", ".")), c[7]])
        obtenu = ast.literal_eval(verification.stdout)  # the repr written by LECTURE_XLSX
        if obtenu != attendu:
            self.echouer("contenu du XLSX\n--- attendu\n%r\n--- obtenu\n%r" % (attendu, obtenu))

    def apercu_pdf(self, principale):
        self.focaliser(principale)
        # The focus is still on "Exporter en Excel": Tab to "Aperçu avant impression".
        self.touches("Tab")
        self.marquer_focus()
        self.touches("space")
        apercu = self.fenetre("lot [0-9]")
        self.verifier_focus("ouverture de l'aperçu", "Pages du document")
        # The page shown has the focus first; Tab to "Enregistrer en PDF".
        self.touches("Tab", "space")
        dialogue = self.fenetre("^Enregistrer le document$")
        pdf = os.path.join(self.sorties, "etat.pdf")
        # The proposed name is selected: the path typed replaces it.
        self.taper_chemin(pdf)
        marque = self.marque_paroles()
        self.touches("Return")
        self.attendre_fermeture(dialogue, "^Enregistrer le document$")
        self.attendre(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, "le PDF enregistré")
        message = self.fenetre("^Quillmare$")
        # The save's outcome is said, under the name typed as under the proposed one.
        self.attendre_parole("PDF enregistré sous un nom tapé", marque,
                             lambda t: "Le document a été enregistré." in t, delai=15)
        self.touches("Return")
        self.attendre_fermeture(message, "^Quillmare$")
        self.focaliser(apercu)
        self.marquer_focus()
        self.touches("Escape")
        self.attendre_fermeture(apercu, "lot [0-9]")
        self.focaliser(principale)
        self.verifier_focus("fermeture de l'aperçu", "Aperçu avant impression")
        r = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, timeout=60)
        if r.returncode != 0:
            self.echouer("pdftotext : %s" % r.stderr.decode("utf-8", "replace"))
        texte = r.stdout.decode("utf-8")
        # The label column cuts its texts ("LOYER GARAGE JANVI..."); the dates, codes and amounts print whole.
        attendus = ["Aperçu des écritures", "SARL Test E2E", "Banque Test", "05/01/2024", "LOYER GARAGE JANVI",
                    "613200", "1200,00", "CB CAFE DE LA GARE", "448,40", "Mon.", "Total débit : 4205,60",
                    "Total crédit : 4205,60", "Opérations traitées : 7 dont 1 ventilées et 6 en compte d'attente"]
        manquants = [a for a in attendus if a not in texte]
        if manquants:
            self.echouer("textes absents du PDF : %s\n--- texte du PDF\n%s" % (manquants, texte))

    def executer(self):
        self.etape = "gestionnaire de presse-papiers"
        self.lancer_gestionnaire()
        self.etape = "écoute du bus d'accessibilité"
        self.lancer_ecoute()
        principale = self.demarrer_avec_lecteur()
        marque = self.marque_principale
        # The window is activated as the wizard closes, while its lists are read: it takes the focus only once page 0
        # is ready, on the journal menu.
        self.verifier_focus("ouverture de la fenêtre principale", AUCUN_JOURNAL)
        self.attendre_parole("menu des journaux à l'ouverture, le dossier de l'assistant choisi", marque,
                             lambda t: "Journal de banque" in t and "Choisissez un journal" in t)
        self.etape = "choix du dossier, du journal et du relevé"
        self.choix(principale)
        self.etape = "dix choix du relevé de suite, sous un gestionnaire de fenêtres"
        self.dialogues_du_releve(principale)
        self.etape = "journal choisi supprimé (menu Bases), puis Entrée"
        self.suppression_journal(principale)
        self.etape = "règle de ventilation (menu Bases)"
        self.regle(principale)
        self.etape = "traitement du relevé et presse-papiers"
        self.traitement(principale)
        self.etape = "manuel (F1) sans lecteur de PDF"
        self.manuel_sans_lecteur_pdf(principale)
        self.etape = "export Excel"
        self.export_excel(principale)
        self.etape = "aperçu et PDF"
        self.apercu_pdf(principale)
        self.etape = "nouveau traitement, par Entrée seule"
        self.nouveau_traitement(principale)
        self.etape = "sortie"
        references = self.sql("SELECT reference FROM lot_traitement ORDER BY id").split("\n")
        self.quitter(principale)
        self.etape = "presse-papiers après la sortie"
        # The program, owner of the clipboard when it quit, handed its entries to the clipboard manager.
        ligne = self.ligne_gestionnaire(5)
        if ligne == "SAVE_TARGETS demandé":
            ligne = self.ligne_gestionnaire(5)
        if not (ligne or "").startswith("SAVE_TARGETS "):
            self.echouer("aucune remise au gestionnaire de presse-papiers à la sortie (%r)" % self.sorties_gestionnaire)
        texte = self.presse_papiers()
        if texte != PRESSE_PAPIERS:
            self.echouer("après la sortie, le presse-papiers ne tient plus les écritures (gestionnaire : %r)\n"
                         "--- attendu\n%r\n--- obtenu\n%r" % (self.sorties_gestionnaire, PRESSE_PAPIERS, texte))
        self.etape = "redémarrage"
        # Two more client files, one before and one after the first in the order of names.
        self.sql("INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES "
                 "('Atelier Martin', '471000', 1), ('Cafe du Port', '471000', 1)")
        self.sql("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                 "SELECT id, 'Banque Atelier', 'BA', '512300' FROM dossier WHERE raison_sociale = 'Atelier Martin'")
        if self.sql("SELECT COUNT(*) FROM dossier") != "3":
            self.echouer("les dossiers ajoutés ne sont pas dans la base")
        self.lancer()
        principale = self.fenetre(TITRE_PRINCIPALE)
        self.lancer_lecteur()
        if self.fenetres("^Bienvenue dans Quillmare$"):
            self.echouer("l'assistant de premier lancement s'ouvre encore au second démarrage")
        stocke = self.sql("SELECT l.reference || '|' || COUNT(e.id) FROM lot_traitement l "
                          "JOIN ecriture_lot e ON e.lot_id = l.id GROUP BY l.id ORDER BY l.id")
        attendu = "\n".join("%s|10" % r for r in references)
        if len(references) != 2 or stocke != attendu:
            self.echouer("lots stockés après redémarrage : %r au lieu de %r" % (stocke, attendu))
        self.etape = "boîte « À propos »"
        self.a_propos(principale)
        self.etape = "mot de passe des paramètres (Entrée), sous un gestionnaire de fenêtres"
        # Under a window manager, which gives the activation back to the main window as the settings close.
        self.lancer_gestionnaire_fenetres()
        self.parametres(principale)
        self.arreter_gestionnaire_fenetres()
        self.etape = "règle tapée à l'ouverture des règles, sur le dossier choisi"
        self.regle_du_dossier_choisi(principale)
        self.etape = "première règle d'un dossier depuis la page des options, sous un gestionnaire de fenêtres"
        self.premiere_regle_depuis_les_options(principale)
        self.etape = "molette sur le filtre des journaux"
        self.molette_journaux(principale)
        self.etape = "traitement long, sa fin dite"
        self.traitement_long(principale)
        self.etape = "aperçu du traitement long, chaque rangée dite"
        self.apercu_long(principale)
        self.etape = "Entrée tenue après une règle et après « Tout supprimer »"
        self.entree_tenue_dans_les_regles(principale)
        self.etape = "seconde sortie"
        self.quitter(principale)
        self.etape = "journal sans site de mise à jour"
        journal = os.path.join(os.path.dirname(self.base), "quillmare.log")
        with open(journal, encoding="utf-8", errors="replace") as f:
            lignes = [l.rstrip() for l in f if "Mise à jour" in l]
        if lignes:
            self.echouer("lignes de mise à jour au journal sans site défini : %r" % lignes)
        self.etape = "focus et noms lus sur le bus d'accessibilité"
        self.lire_paroles()
        conteneurs = [t for _, t in self.paroles if "layered pane" in t]
        if conteneurs:
            self.ecarts_focus.append("lecteur d'écran : un conteneur dit en chemin : %s" % " | ".join(conteneurs))
        if self.ecarts_focus:
            self.echouer("%d écart(s) :\n- %s" % (len(self.ecarts_focus), "\n- ".join(self.ecarts_focus)))

    def capturer_ecran(self):
        """Writes the virtual screen to a PNG beside the run's files, for the failure report."""
        tampon = os.environ.get("QUILLMARE_E2E_TAMPON")
        if not tampon or not os.path.exists(os.path.join(tampon, "Xvfb_screen0")):
            return None
        try:
            d = open(os.path.join(tampon, "Xvfb_screen0"), "rb").read()
            h = struct.unpack(">25I", d[:100])
            taille_entete, largeur, hauteur, par_ligne, couleurs = h[0], h[4], h[5], h[12], h[19]
            debut = taille_entete + couleurs * 12
            lignes = []
            for y in range(hauteur):
                brut = d[debut + y * par_ligne: debut + y * par_ligne + largeur * 4]
                px = bytearray(largeur * 3)
                px[0::3], px[1::3], px[2::3] = brut[2::4], brut[1::4], brut[0::4]
                lignes.append(b"\0" + bytes(px))

            def bloc(t, c):
                return struct.pack(">I", len(c)) + t + c + struct.pack(">I", zlib.crc32(t + c) & 0xFFFFFFFF)

            chemin = os.path.join(self.racine, "ecran.png")
            with open(chemin, "wb") as f:
                f.write(b"\x89PNG\r\n\x1a\n" + bloc(b"IHDR", struct.pack(">IIBBBBB", largeur, hauteur, 8, 2, 0, 0, 0))
                        + bloc(b"IDAT", zlib.compress(b"".join(lignes))) + bloc(b"IEND", b""))
            return chemin
        except (OSError, struct.error, IndexError):
            return None

    def terminer(self):
        if self.processus is not None and self.processus.poll() is None:
            self.processus.kill()
            self.processus.wait()
        self.arreter_gestionnaire_fenetres()
        self.arreter_lecteur()
        if self.gestionnaire is not None and self.gestionnaire.poll() is None:
            self.gestionnaire.terminate()
            self.gestionnaire.wait()
        if self.ecoute is not None and self.ecoute.poll() is None:
            self.ecoute.terminate()
            try:
                self.ecoute.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.ecoute.kill()
                self.ecoute.wait()


# Another workstation: holds the database's exclusive lock until told to let go (a line on its input).
TENIR_BASE = r"""
import sqlite3, sys
base = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)
base.execute("BEGIN EXCLUSIVE")
print("tenu", flush=True)
sys.stdin.readline()
base.execute("COMMIT")
"""
LECTURE_XLSX = r"""
import sys, openpyxl
classeur = openpyxl.load_workbook(sys.argv[1])
feuille = classeur.active
print(repr([list(ligne) for ligne in feuille.iter_rows(values_only=True)]))
"""


def main(classe=None, reussite="Parcours complet réussi.", aide=__doc__):
    """Runs the walk of `classe` (Parcours by default) on a display of its own; the script started is re-run there."""
    classe = classe or Parcours
    if len(sys.argv) != 3:
        print(aide, file=sys.stderr)
        return 2
    manquants = [o for o in OUTILS if shutil.which(o) is None]
    if manquants:
        print("Parcours ignoré : outils absents : %s (tools/installer-dependances.sh les installe)."
              % ", ".join(manquants), file=sys.stderr)
        return 77
    for module in ("openpyxl", "Xlib"):
        if subprocess.run([sys.executable, "-c", "import " + module], capture_output=True).returncode != 0:
            print("Parcours ignoré : le module Python %s est absent pour %s (tools/installer-dependances.sh "
                  "l'installe)." % (module, sys.executable), file=sys.stderr)
            return 77
    if os.environ.get("QUILLMARE_E2E_AFFICHAGE") != "1":
        # On a display of its own, whose screen is also written to a file for the failure report.
        tampon = tempfile.mkdtemp(prefix="quillmare-e2e-ecran-")
        # The session's runtime folder of its own (private, as mkdtemp makes it): the accessibility bus's socket
        # lies there. In the user's shared cache folder, where it lies without one, another session started
        # meanwhile (another walk, a test) takes the same path, or removes it as it ends, and a screen reader
        # started later in the walk finds another bus or none.
        execution = tempfile.mkdtemp(prefix="quillmare-e2e-execution-")
        env = dict(os.environ, QUILLMARE_E2E_AFFICHAGE="1", QUILLMARE_E2E_TAMPON=tampon, XDG_RUNTIME_DIR=execution)
        # With a session bus of its own, where the accessibility bus is started on demand.
        bus = ["dbus-run-session", "--"] if shutil.which("dbus-run-session") else []
        try:
            return subprocess.run(bus + ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp -fbdir "
                                         + tampon, sys.executable, os.path.abspath(sys.argv[0]), *sys.argv[1:]],
                                  env=env).returncode
        finally:
            shutil.rmtree(tampon, ignore_errors=True)
            shutil.rmtree(execution, ignore_errors=True)

    parcours = classe(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
    try:
        parcours.executer()
    except Echec as e:
        ecran = parcours.capturer_ecran()
        parcours.terminer()
        print("ÉCHEC à l'étape « %s » : %s" % (parcours.etape, e), file=sys.stderr)
        if parcours.paroles:
            print("Dernières paroles du lecteur d'écran :", file=sys.stderr)
            for moment, parole in parcours.paroles[-12:]:
                print("  %s" % parole.replace("\n", " / "), file=sys.stderr)
        print("Fichiers du parcours gardés dans %s%s" % (parcours.racine,
              " (écran : %s)" % ecran if ecran else ""), file=sys.stderr)
        return 1
    except BaseException:
        parcours.terminer()
        raise
    parcours.terminer()
    shutil.rmtree(parcours.racine, ignore_errors=True)
    print(reussite)
    return 0


if __name__ == "__main__":
    sys.exit(main())
