#!/usr/bin/env python3
"""The program never takes the keyboard focus back from another program, on a virtual X display under a window
manager (Openbox).

After the first-run wizard, the "À propos" box of the main window is opened and closed by Return, and another X
client's window (made here, as a user's other program) is activated at once, or a moment after, within the few
seconds during which the program watches for its window being left without activation after a dialog. Five seconds
later that window still has the focus (the window manager's active window and the X input focus), and none of the
program's windows calls for attention (no urgency hint, no "demands attention" state).

No screen reader runs: the wizard's steps are paced by the windows shown.

Usage: focus_autre_programme.py <built quillmare executable> <project source folder>
Runs under `xvfb-run -a` like parcours.py (whose helpers it uses). Exits 77 when a tool is missing, 1 with the
failed step named, 0 when every step passed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import parcours  # noqa: E402

TITRE_AUTRE = "Autre programme"
# Seconds between the box's close and the other program's activation: at once, and within the program's watch.
DELAIS_ACTIVATION = (0.0, 0.8, 2.5)
# Long enough for the program's watch after a dialog (4 s) to be over.
OBSERVATION = 5.0
URGENCE = 1 << 8  # XUrgencyHint, in WM_HINTS' flags


class AutreProgramme(parcours.Parcours):
    """The walk's wizard without a reader: each check of what is said is a short pause instead."""

    def attendre_parole(self, quoi, marque, condition, delai=parcours.ATTENTE):
        time.sleep(0.5)
        return None

    def compter_paroles(self, quoi, marque, condition, attendu=1):
        time.sleep(0.5)

    def attendre_lecteur(self, calme=1.5, delai=parcours.ATTENTE):
        time.sleep(0.3)

    def ouvrir_autre(self):
        """Maps another X client's window, as another program of the user's, and answers it."""
        from Xlib import X, display
        self.affichage = display.Display()
        ecran = self.affichage.screen()
        fenetre = ecran.root.create_window(600, 100, 400, 300, 0, ecran.root_depth, X.InputOutput,
                                           X.CopyFromParent, background_pixel=ecran.white_pixel,
                                           event_mask=X.StructureNotifyMask | X.FocusChangeMask)
        fenetre.set_wm_name(TITRE_AUTRE)
        fenetre.map()
        self.affichage.sync()
        self.attendre(lambda: self.fenetres("^%s$" % TITRE_AUTRE), "fenêtre de l'autre programme")
        return fenetre

    def etat_autre(self, autre, principale):
        """What holds the focus, and which of the program's windows call for attention."""
        from Xlib import Xatom
        actif = self.xdotool("getactivewindow").stdout.strip()
        focus = self.affichage.get_input_focus().focus
        focus_id = getattr(focus, "id", focus)
        appels = []
        etat = self.affichage.intern_atom("_NET_WM_STATE")
        attention = self.affichage.intern_atom("_NET_WM_STATE_DEMANDS_ATTENTION")
        for ident in self.xdotool("search", "--pid", str(self.processus.pid)).stdout.split():
            fenetre = self.affichage.create_resource_object("window", int(ident))
            try:
                indices = fenetre.get_wm_hints()
                etats = fenetre.get_full_property(etat, Xatom.ATOM)
            except Exception:  # a window gone meanwhile
                continue
            if indices is not None and indices.flags & URGENCE:
                appels.append("%s : indice d'urgence" % ident)
            if etats is not None and attention in etats.value:
                appels.append("%s : demande d'attention" % ident)
        return actif, focus_id, appels

    def boite_puis_autre(self, principale, autre, delai):
        self.reactiver(principale)
        self.attendre(lambda: self.xdotool("getactivewindow").stdout.strip() == principale,
                      "fenêtre principale active")
        self.ouvrir_menu("alt+a")
        avant = self.fenetres("^Quillmare$")
        self.touches("p")
        boite = self.fenetre("^Quillmare$", nouvelle_que=avant)
        self.touches("Return")
        self.attendre(lambda: boite not in self.fenetres("^Quillmare$"), "fermeture de la boîte « À propos »")
        time.sleep(delai)
        self.xdotool("windowactivate", str(autre.id))
        time.sleep(OBSERVATION)
        actif, focus, appels = self.etat_autre(autre, principale)
        if actif != str(autre.id) or focus != autre.id:
            self.echouer("autre programme activé %.1f s après la fermeture de la boîte : fenêtre active %s, focus "
                         "%s, au lieu de %s" % (delai, actif, focus, autre.id))
        if appels:
            self.echouer("autre programme activé %.1f s après la fermeture de la boîte : %s"
                         % (delai, ", ".join(appels)))

    def executer(self):
        self.affichage = None
        self.etape = "gestionnaire de fenêtres"
        self.lancer_gestionnaire_fenetres()
        principale = self.demarrer()
        self.etape = "autre programme"
        autre = self.ouvrir_autre()
        for delai in DELAIS_ACTIVATION:
            self.etape = "autre programme activé %.1f s après la fermeture d'une boîte" % delai
            self.boite_puis_autre(principale, autre, delai)
        self.etape = "fin"
        self.quitter(principale)

    def terminer(self):
        super().terminer()
        if self.affichage is not None:
            self.affichage.close()
            self.affichage = None


if __name__ == "__main__":
    sys.exit(parcours.main(AutreProgramme, "Le focus reste à l'autre programme.", __doc__))
