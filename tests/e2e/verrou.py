#!/usr/bin/env python3
"""The application while another workstation holds the database, on a virtual X display.

Another process holds `BEGIN EXCLUSIVE` on the database for 10 s, past the program's 5 s busy wait:
1. Page 1 ("Étape suivante" by Return), then Return as soon as it shows "Lancer le traitement": the run waits for
   the client file's rules to be read, and the batch stored ventilates the LOYER line to 613200 (never a batch made
   from the page's defaults, every line on the suspense account).
2. The journals window opened while the database is held, past the busy wait: its read gives up and is logged
   (asserted before the lock goes), is read again by itself once the lock goes (its resumption logged), none says
   that nothing was saved; closed, page 0's menus hold the client file and its journal without any reload asked
   (the keyboard alone chooses them and a second batch is stored).
3. The rules window opened while the database is held: once the lock goes, its client-file menu holds the client
   file without any action, and a rule typed then is stored for it.
4. Rules typed at a fast typist's pace while another workstation commits: each is stored as typed.
5. A rule typed while another process holds the database until told to let go: its save fails past the busy wait,
   and the screen reader (Orca, started for this step as parcours.py starts it) says the failure's reason as the
   rules window's message line paints it; once the lock goes, the rule typed again is stored once.
6. The main window closed (Ctrl+Q) at "Préparation…" while another process holds the database 4 s: the run goes on,
   its batch is stored and shown, then the window closes; held 20 s, past the busy wait, the failure is shown and
   logged and the window stays until asked again. Either way the program has ended within 3 s of its window.

Until the last step no screen reader runs: each key waits for the state it needs, read on the accessibility bus as
a reader reads it (the focused control, a text shown or announced, a window's rows), and the checks of what a
reader says that the steps shared with parcours.py make wait on what the program shows instead. The last step
asserts on the reader's own log, read as parcours.py reads it.

Usage: verrou.py <built quillmare executable> <project source folder>
Runs under `xvfb-run -a` like parcours.py (whose helpers it uses). Exits 77 when a tool is missing (the
accessibility bus or Python's Atspi binding included), 1 with the failed step named, 0 when every step passed.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import parcours  # noqa: E402

DUREE_VERROU = 10
TITRE_PRINCIPALE = "^Quillmare [0-9.]+$"
# The items of a view, said focused as the view's current one.
ROLES_ELEMENTS = ("table cell", "list item", "tree item")

# Another workstation that writes: a row committed every 120 ms until told to stop (a line on its input), each
# commit holding the database's write lock 100 ms, as a commit to a busy shared folder does.
ECRIRE = r"""
import sqlite3, sys, threading, time
base = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)
base.execute("CREATE TABLE IF NOT EXISTS autre_poste (n INTEGER)")
fin = threading.Event()
threading.Thread(target=lambda: (sys.stdin.readline(), fin.set()), daemon=True).start()
print("ecrit", flush=True)
while not fin.is_set():
    try:
        base.execute("BEGIN IMMEDIATE")
        base.execute("INSERT INTO autre_poste (n) VALUES (1)")
        time.sleep(0.1)
        base.execute("COMMIT")
    except sqlite3.OperationalError:
        if base.in_transaction:
            base.execute("ROLLBACK")
    time.sleep(0.02)
"""
# Rules typed on, one after the other, by a fast typist: keyword, Tab, account, Return.
REGLES_DACTYLO = [("CARTE", "512000"), ("URSSAF", "431000"), ("SNCF", "625100"), ("ORANGE", "626000"),
                  ("BOUYGUES", "626100"), ("AMAZON", "606400"), ("TOTAL", "625600"), ("FREE", "626200")]

TENIR = r"""
import sqlite3, sys, time
base = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)
base.execute("BEGIN EXCLUSIVE")
print("tenu", flush=True)
time.sleep(float(sys.argv[2]))
base.execute("COMMIT")
print("relache", flush=True)
"""

# Holds the database's exclusive lock until told to let go (a line on its input), however long the program waits.
TENIR_JUSQUA = r"""
import sqlite3, sys
base = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)
base.execute("BEGIN EXCLUSIVE")
print("tenu", flush=True)
sys.stdin.readline()
base.execute("COMMIT")
print("relache", flush=True)
"""
# How the rules window's fields are read: by their labels.
MOT_CLE = "Mot-clé recherché dans le libellé"
COMPTE = "Compte d'affectation"
# What a failed save under another workstation's lock paints on the rules window's message line.
OCCUPEE = "occupée par un autre poste"


class Arbre:
    """The program's accessibility tree, read through Atspi as a screen reader reads it: with no reader running,
    what the walk waits on before the next key (the focused control, a text shown or said, a window's controls)."""

    @classmethod
    def ouvrir(cls, executable):
        """The tree of the program started from `executable`, or None, after saying why, without the bus or
        Python's Atspi binding."""
        try:
            import gi
            gi.require_version("Atspi", "2.0")
            from gi.repository import Atspi, GLib
        except (ImportError, ValueError) as e:
            print("Parcours sous verrou ignoré : le module Atspi de Python manque (%s)." % e, file=sys.stderr)
            return None
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") or Atspi.init() not in (0, 1):
            print("Parcours sous verrou ignoré : pas de bus d'accessibilité (dbus-run-session, at-spi2-core).",
                  file=sys.stderr)
            return None
        return cls(Atspi, GLib.Error, executable)

    def __init__(self, Atspi, erreur, executable):
        self.Atspi = Atspi
        # What the binding raises when an object goes as it is read.
        self.Erreur = erreur
        self.executable = executable
        self.bureau = Atspi.get_desktop(0)
        # Asked afresh each time: this process runs no loop of bus events, so a cache would never see a change.
        self.bureau.set_cache_mask(Atspi.Cache.NONE)

    def application(self):
        for i in range(self.bureau.get_child_count()):
            application = self.bureau.get_child_at_index(i)
            if application is not None and application.get_description() == self.executable:
                return application
        return None

    def controles(self):
        """The program's objects on screen, depth first, each as a dict: `role`, `nom`, `focus`, `fenetre` (the
        name of its window), `objet` (its Atspi object). Empty while the program is not on the bus, or when one
        of them went as it was read (the caller asks again)."""
        trouves = []
        montre = self.Atspi.StateType.SHOWING

        def lire(objet, fenetre):
            etats = objet.get_state_set()
            if not etats.contains(montre):
                return
            role = objet.get_role_name()
            nom = objet.get_name() or ""
            if fenetre is None:
                fenetre = nom
            trouves.append({"role": role, "nom": nom, "fenetre": fenetre, "objet": objet,
                            "focus": etats.contains(self.Atspi.StateType.FOCUSED)})
            for i in range(objet.get_child_count()):
                enfant = objet.get_child_at_index(i)
                if enfant is not None:
                    lire(enfant, fenetre)

        try:
            application = self.application()
            if application is None:
                return []
            for i in range(application.get_child_count()):
                fenetre = application.get_child_at_index(i)
                if fenetre is not None:
                    lire(fenetre, None)
        except self.Erreur:
            return []
        return trouves

    def libelle(self, controle):
        """The text of the label tied to the control (its "labelled by" relation), as a reader says it first."""
        for relation in controle["objet"].get_relation_set() or []:
            if relation.get_relation_type() == self.Atspi.RelationType.LABELLED_BY and relation.get_n_targets():
                return relation.get_target(0).get_name() or ""
        return ""

    def texte(self, controle):
        """A field's text ("" for an object without one)."""
        objet = controle["objet"]
        if "Text" not in objet.get_interfaces():
            return ""
        return self.Atspi.Text.get_text(objet, 0, -1) or ""

    def nombre_choix(self, controle):
        """The choices of a menu (a combo box): the items of its list."""
        objet = controle["objet"]
        return sum(objet.get_child_at_index(i).get_child_count() for i in range(objet.get_child_count()))

    def lu(self, controle):
        """The control as the listener of the bus reports it, for parcours.Parcours.nom_lu, with its text."""
        return {"nom": controle["nom"], "libelle": self.libelle(controle), "role": controle["role"],
                "description": controle["objet"].get_description() or "", "texte": self.texte(controle)}

    def dits(self, controles):
        """What a reader is given to say now: the focused control (its name as read, its text, its description)
        and the program's announcements."""
        textes = []
        for controle in controles:
            if controle["focus"]:
                lu = self.lu(controle)
                textes += [parcours.Parcours.nom_lu(lu), lu["texte"], lu["description"]]
            elif controle["role"] == "notification":
                textes.append(controle["nom"])
        return [t for t in textes if t]


class Verrou(parcours.Parcours):
    def __init__(self, executable, sources):
        super().__init__(executable, sources)
        self.arbre = None

    def etat(self, quoi, condition, delai=parcours.ATTENTE):
        """Waits until `condition`, given the program's controls on screen (Arbre.controles), holds; fails after
        the delay with the focus and what a reader would be given to say."""
        def lu():
            controles = self.arbre.controles()
            try:
                return controles and condition(controles)
            except self.arbre.Erreur:
                return None
        try:
            debut = time.monotonic()
            resultat = self.attendre(lu, quoi, delai)
            if os.environ.get("QUILLMARE_E2E_RELEVE_FOCUS") == "1":
                controles = self.arbre.controles()
                print("État, %s (%.1f s) : focus %r ; à dire %r" % (quoi, time.monotonic() - debut,
                      self.focus(controles), self.arbre.dits(controles)), file=sys.stderr)
            return resultat
        except parcours.Echec as e:
            controles = self.arbre.controles()
            try:
                focus = ["« %s » (%s)" % (self.nom_lu(self.arbre.lu(c)), c["role"]) for c in controles if c["focus"]]
                dits = self.arbre.dits(controles)
            except self.arbre.Erreur:
                focus, dits = [], []
            raise parcours.Echec("%s ; focus sur %s ; à dire : %s" % (e, ", ".join(focus) or "rien",
                                                                      " | ".join(dits) or "rien")) from None

    def focus(self, controles):
        """The focused control as a reader reads it, or None. A view's current item is said focused even while
        the view has not the focus: the control beside it that has it comes first."""
        focus = sorted((c for c in controles if c["focus"]), key=lambda c: c["role"] in ROLES_ELEMENTS)
        return self.arbre.lu(focus[0]) if focus else None

    def focus_sur(self, nom):
        """A condition: the focus is on a control read as `nom` (any control when None)."""
        def condition(controles):
            lu = self.focus(controles)
            return lu is not None and (nom is None or self.nom_lu(lu) == nom)
        return condition

    # The steps shared with parcours.py check what a reader says, and this walk runs none (nor the listener of
    # the bus): their checks wait instead for the program to show or announce it, which is the state their next
    # key needs.

    def verifier_focus(self, quoi, nom, geste=(), un_seul=True):
        self.etat(quoi, self.focus_sur(nom))

    def attendre_parole(self, quoi, marque, condition, delai=parcours.ATTENTE):
        def dit(controles):
            textes = self.arbre.dits(controles)
            return any(condition(t) for t in textes) or condition(" ".join(textes))
        self.etat(quoi, dit, delai)

    def compter_paroles(self, quoi, marque, condition, attendu=1):
        # A step's title is shown on screen, or given to a reader with the focus.
        if attendu:
            self.etat(quoi, lambda controles: any(
                condition(t) for t in [c["nom"] for c in controles] + self.arbre.dits(controles)))

    def tenir(self, duree=DUREE_VERROU):
        """Another process takes the database's exclusive lock for `duree` seconds; answers it once held."""
        autre = subprocess.Popen([sys.executable, "-c", TENIR, self.base, str(duree)],
                                 stdout=subprocess.PIPE, text=True)
        if autre.stdout.readline().strip() != "tenu":
            self.echouer("l'autre poste n'a pas pu prendre le verrou de la base")
        return autre

    def relacher(self, autre):
        if autre.stdout.readline().strip() != "relache" or autre.wait(timeout=30) != 0:
            self.echouer("l'autre poste n'a pas rendu le verrou de la base")

    def dactylo(self, regles):
        """Rules typed at a key every 60 ms, Return after each, while another workstation commits a row every
        20 ms: the keys typed during each save reach the keyword field once it is stored, so every rule is stored
        exactly as typed (never cut of its first letters)."""
        self.focaliser(regles)
        self.etat("focus sur le mot-clé", self.focus_sur(MOT_CLE))
        autre = subprocess.Popen([sys.executable, "-c", ECRIRE, self.base], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)
        try:
            if autre.stdout.readline().strip() != "ecrit":
                self.echouer("l'autre poste n'écrit pas dans la base")
            # One xdotool for all the keys, so that they come at the typist's pace.
            frappe = []
            for mot_cle, compte in REGLES_DACTYLO:
                frappe += list(mot_cle) + ["Tab"] + list(compte) + ["Return"]
            self.xdotool("key", "--delay", "60", *frappe)
            attendus = sorted(m for m, _ in REGLES_DACTYLO)
            requete = ("SELECT declencheur FROM ventilation_auto WHERE declencheur NOT IN ('LOYER', 'FRAIS') "
                       "ORDER BY declencheur")
            try:
                self.attendre(lambda: len(self.sql(requete).split("\n")) >= len(attendus),
                              "les %d règles tapées enregistrées" % len(attendus))
            except parcours.Echec:
                pass
        finally:
            autre.stdin.write("fin\n")
            autre.stdin.flush()
            autre.wait(timeout=30)
        stockes = [m for m in self.sql(requete).split("\n") if m]
        if stockes != attendus:
            self.echouer("règles tapées pendant les enregistrements : %r au lieu de %r" % (stockes, attendus))
        comptes = self.sql("SELECT declencheur || '=' || compte_affectation FROM ventilation_auto "
                           "WHERE declencheur NOT IN ('LOYER', 'FRAIS') ORDER BY declencheur").split("\n")
        if comptes != ["%s=%s" % r for r in sorted(REGLES_DACTYLO)]:
            self.echouer("comptes des règles tapées : %r" % comptes)

    def taper_regle(self, mot_cle, compte):
        """Types a rule from the keyword field (a Tab into a field selects what it holds): keyword, Tab, account,
        Return."""
        self.etat("focus sur le mot-clé", self.focus_sur(MOT_CLE))
        self.taper(mot_cle)
        self.touches("Tab")
        self.etat("focus sur le compte", self.focus_sur(COMPTE))
        self.taper(compte)
        self.touches("Return")

    def parole(self, quoi, marque, condition):
        """Waits until the screen reader has said what meets `condition` since `marque`; fails the step with what
        it said otherwise."""
        dit = parcours.Parcours.attendre_parole(self, quoi, marque, condition)
        if dit is None:
            self.echouer(self.ecarts_focus.pop())
        return dit

    def regle_refusee_sous_verrou(self, regles):
        """A rule typed while another process holds the database past the program's busy wait: its save fails, the
        reason is painted on the rules window's message line and said by the screen reader where the focus is;
        once the lock goes, the rule typed again is stored, once."""
        requete = "SELECT compte_affectation FROM ventilation_auto WHERE declencheur = 'PEAGE'"
        self.lancer_lecteur()
        # The reader follows the window once it has said a control of it: the focus moved off the keyword field
        # and back.
        self.focaliser(regles)
        self.etat("focus sur le mot-clé", self.focus_sur(MOT_CLE))
        marque = self.marque_paroles()
        self.touches("shift+Tab")
        self.etat("focus hors du mot-clé", lambda controles: not self.focus_sur(MOT_CLE)(controles))
        self.touches("Tab")
        self.parole("le lecteur d'écran suit la fenêtre des règles", marque, lambda t: MOT_CLE in t)

        autre = subprocess.Popen([sys.executable, "-c", TENIR_JUSQUA, self.base], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)
        try:
            if autre.stdout.readline().strip() != "tenu":
                self.echouer("l'autre poste n'a pas pu prendre le verrou de la base")
            marque = self.marque_paroles()
            self.taper_regle("PEAGE", "625700")
            # The save gives up after its busy wait while the lock is still held: the line's text, as painted (a
            # read's failure, said where the rows are, starts with "Lecture").
            peints = self.etat("raison de l'échec sur la ligne de message", lambda controles: [
                c["nom"] for c in controles if re.search("^Règles de ventilation$", c["fenetre"])
                and c["role"] == "label" and OCCUPEE in c["nom"] and not c["nom"].startswith("Lecture")])
            peint = " ".join(peints[0].split())
            _, dit = self.parole("raison de l'échec dite : « %s »" % peint, marque,
                                 lambda t: peint in " ".join(t.split()))
            print("Échec sous le verrou, affiché : « %s » ; dit : « %s »" % (peint, dit), file=sys.stderr)
        finally:
            if autre.poll() is None:
                autre.stdin.write("fin\n")
                autre.stdin.flush()
        if autre.stdout.readline().strip() != "relache" or autre.wait(timeout=30) != 0:
            self.echouer("l'autre poste n'a pas rendu le verrou de la base")
        if self.sql(requete):
            self.echouer("règle PEAGE enregistrée malgré l'échec : %r" % self.sql(requete))

        # The rule typed again, from the keyword field (the failed save left the focus on the account).
        self.etat("focus sur le compte après l'échec", self.focus_sur(COMPTE))
        self.touches("shift+Tab")
        marque = self.marque_paroles()
        self.taper_regle("PEAGE", "625700")
        self.attendre(lambda: self.sql(requete), "la règle PEAGE enregistrée une fois le verrou rendu")
        self.parole("règle ajoutée dite", marque, lambda t: "Règle ajoutée" in t)
        if self.sql(requete).split("\n") != ["625700"]:
            self.echouer("règle PEAGE tapée de nouveau : %r au lieu d'une seule, vers 625700" % self.sql(requete))

    def journal(self):
        chemin = os.path.join(os.path.dirname(self.base), "quillmare.log")
        with open(chemin, encoding="utf-8", errors="replace") as f:
            return f.read()

    def comptes_loyer(self):
        return self.sql("SELECT e.compte FROM ecriture_lot e WHERE e.libelle LIKE 'LOYER%' ORDER BY e.id")

    def page_lue(self, titre, montre=None):
        """A condition: the window titled `titre` (a regular expression) has the focus and says no "Lecture …"
        of a read under way, and shows an object named `montre` when given (what its read brings)."""
        def condition(controles):
            dans = [c for c in controles if re.search(titre, c["fenetre"])]
            return (any(c["focus"] for c in dans) and (montre is None or any(c["nom"] == montre for c in dans))
                    and not any(c["role"] == "label" and c["nom"].startswith("Lecture ") for c in dans))
        return condition

    def page0_lue(self, principale):
        """Waits until page 0 holds what the database holds: its client-file menu lists client files."""
        self.focaliser(principale)
        self.etat("page 0 lue", lambda controles: self.page_lue(TITRE_PRINCIPALE)(controles) and any(
            c["role"] == "combo box" and self.arbre.libelle(c) == "Dossier client" and self.arbre.nombre_choix(c) > 1
            for c in controles))

    def choix(self, principale):
        # The keys choose in the menus once they are read: before, they would be dropped.
        self.page0_lue(principale)
        super().choix(principale)

    def lancer_traitement(self):
        """Return on "Étape suivante", then Return once page 1 shows "Lancer le traitement" (its rules may still
        be read: the run then waits for them)."""
        self.touches("Return")
        self.etat("page 1 et son bouton « Lancer le traitement »", lambda controles: self.focus(controles) and any(
            c["role"] == "push button" and c["nom"] == "Lancer le traitement" for c in controles))
        self.touches("Return")

    def fermer_par_echap(self, fenetre, titre, montre):
        """Escape once the window waits on nothing, and again while it stays (a window that waits on its database
        delivers the key once its wait is over), as a user would press it again."""
        fin = time.monotonic() + parcours.ATTENTE
        while fenetre in self.fenetres(titre) and time.monotonic() < fin:
            self.focaliser(fenetre)
            self.etat("« %s » lue" % titre, self.page_lue(titre, montre))
            self.touches("Escape")
            try:
                self.attendre(lambda: fenetre not in self.fenetres(titre), "fermeture de « %s »" % titre, delai=3)
            except parcours.Echec:
                pass
        self.attendre_fermeture(fenetre, titre)

    def lot_sous_verrou(self, principale, lots):
        """Page 1 by Return while the lock is held, then "Lancer le traitement"; the batch stored ventilates the
        LOYER line."""
        self.focaliser(principale)
        autre = self.tenir()
        self.lancer_traitement()
        self.attendre(lambda: self.sql("SELECT COUNT(*) FROM lot_traitement") == str(lots),
                      "le lot enregistré une fois le verrou rendu", delai=parcours.ATTENTE + DUREE_VERROU)
        self.relacher(autre)
        comptes = self.comptes_loyer().split("\n")
        if len(comptes) != lots or any(c != "613200" for c in comptes):
            self.echouer("ligne LOYER du lot lancé pendant la lecture de la page 1 : comptes %r au lieu de 613200"
                         % comptes)

    def fermeture_pendant_preparation(self, duree, lots):
        """The program started again; page 1, another workstation holds the database for `duree` s, "Lancer le
        traitement", then Ctrl+Q while the page says "Préparation…". Within the busy wait the run goes on, its
        batch is stored and shown, then the window closes; past it the failure is shown and logged and the window
        stays, until Ctrl+Q again. Either way the program has ended within 3 s of its window."""
        self.lancer()
        principale = self.fenetre(TITRE_PRINCIPALE)
        self.choix(principale)
        debut_journal = len(self.journal())
        self.touches("Return")
        self.etat("page 1 et son bouton « Lancer le traitement »", lambda controles: self.focus(controles) and any(
            c["role"] == "push button" and c["nom"] == "Lancer le traitement" for c in controles))
        autre = self.tenir(duree)
        self.touches("Return")
        self.etat("« Préparation… » sous le verrou", lambda controles: any(
            c["nom"] == "Préparation…" for c in controles))
        self.touches("ctrl+q")
        if duree < 5:
            self.attendre(lambda: self.sql("SELECT COUNT(*) FROM lot_traitement") == str(lots),
                          "le lot enregistré malgré la fermeture demandée", delai=parcours.ATTENTE + duree)
        else:
            self.etat("l'échec de la préparation montré", lambda controles: any(
                c["nom"] == "Traitement interrompu" for c in controles), delai=parcours.ATTENTE + duree)
            if "paramétrage de l'application n'a pas pu être lu" not in self.journal()[debut_journal:] \
                    and "occupée par un autre poste" not in self.journal()[debut_journal:]:
                self.echouer("l'échec de la préparation n'est pas au journal")
            if principale not in self.fenetres(TITRE_PRINCIPALE):
                self.echouer("la fenêtre fermée pendant la préparation n'est pas restée avec son échec")
            self.focaliser(principale)
            self.touches("ctrl+q")
        self.attendre(lambda: principale not in self.fenetres(TITRE_PRINCIPALE), "fermeture de la fenêtre principale")
        try:
            self.processus.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.echouer("le programme vit encore 3 s après sa fenêtre (verrou de %d s)" % duree)
        self.relacher(autre)

    def executer(self):
        self.arbre = Arbre.ouvrir(os.path.join(self.app, "quillmare"))
        if self.arbre is None:
            sys.exit(77)
        self.etape = "premier démarrage"
        self.lancer()
        self.etape = "assistant de premier lancement"
        self.assistant()
        principale = self.fenetre(TITRE_PRINCIPALE)
        self.etape = "choix du dossier, du journal et du relevé"
        self.choix(principale)
        self.etape = "règle LOYER → 613200"
        self.regle(principale)

        self.etape = "page 1 puis « Lancer le traitement » pendant que l'autre poste tient la base"
        self.lot_sous_verrou(principale, 1)
        self.quitter(principale)

        self.etape = "page 0 relue pendant que l'autre poste tient la base"
        self.lancer()
        principale = self.fenetre(TITRE_PRINCIPALE)
        self.page0_lue(principale)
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
        self.fermer_par_echap(journaux, "^Journaux de banque$", "BQ")
        # None of it says that nothing was saved.
        nouveau = self.journal()[debut_journal:]
        if "rien n'a été enregistré" in nouveau:
            self.echouer("une lecture échouée dit que rien n'a été enregistré :\n%s" % nouveau)

        self.etape = "page 0 lue d'elle-même après le verrou : choix au clavier et second lot"
        # Nothing was asked again: the menus hold what the database holds.
        self.choix(principale)
        self.lancer_traitement()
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
        self.focaliser(regles)
        self.etat("règles lues d'elles-mêmes, focus sur le mot-clé", lambda controles: self.page_lue(
            "^Règles de ventilation$", "LOYER")(controles)
            and self.focus_sur("Mot-clé recherché dans le libellé")(controles))
        self.taper("FRAIS")
        self.touches("Tab")
        self.taper("627000")
        self.touches("Return")
        requete = ("SELECT d.raison_sociale FROM ventilation_auto v JOIN dossier d ON d.id = v.dossier_id "
                   "WHERE v.declencheur = 'FRAIS'")
        self.attendre(lambda: self.sql(requete), "la règle FRAIS enregistrée une fois le verrou rendu")
        if self.sql(requete) != "SARL Test E2E":
            self.echouer("règle FRAIS enregistrée pour %r" % self.sql(requete))

        self.etape = "règles tapées à 60 ms la touche pendant qu'un autre poste écrit"
        self.dactylo(regles)

        self.etape = "règle refusée pendant que l'autre poste tient la base, raison dite par le lecteur d'écran"
        self.regle_refusee_sous_verrou(regles)
        self.fermer_par_echap(regles, "^Règles de ventilation$", "FRAIS")
        self.quitter(principale)

        self.etape = "fenêtre fermée à « Préparation… » sous un verrou de 4 s"
        self.fermeture_pendant_preparation(4, 3)
        self.etape = "fenêtre fermée à « Préparation… » sous un verrou de 20 s"
        self.fermeture_pendant_preparation(20, 3)


if __name__ == "__main__":
    sys.exit(parcours.main(Verrou, "Parcours sous verrou réussi.", __doc__))
