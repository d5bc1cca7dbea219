#!/usr/bin/env python3
"""A small X11 clipboard manager, as a desktop runs one, for the end-to-end test.

It owns the CLIPBOARD_MANAGER selection. When a program about to quit asks it to convert that selection to
SAVE_TARGETS, it reads every format of the CLIPBOARD from that program, takes the CLIPBOARD over, answers the
request, and from then on serves the saved formats to whoever pastes. It writes to the standard output "PRET" once
it owns CLIPBOARD_MANAGER, "SAVE_TARGETS demandé" for each request to save and, once a request is served,
"SAVE_TARGETS <number of formats saved> <bytes of text>".

Usage: gestionnaire_presse_papiers.py [--muet | --refus]   (on the display of $DISPLAY; ends on SIGTERM)
  --muet   never answers a request to save (a manager that hangs)
  --refus  answers every request to save with a refusal
"""

import signal
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

ATTENTE = 5.0  # seconds for each answer of the program being saved


class Gestionnaire:
    def __init__(self, mode):
        self.mode = mode
        self.d = display.Display()
        self.fenetre = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.a = {nom: self.d.intern_atom(nom) for nom in (
            "CLIPBOARD", "CLIPBOARD_MANAGER", "SAVE_TARGETS", "TARGETS", "MULTIPLE", "TIMESTAMP", "DELETE",
            "INCR", "ATOM", "UTF8_STRING", "QUILLMARE_E2E_LECTURE")}
        self.sauves = {}  # target atom -> (type atom, format, bytes)
        self.fenetre.set_selection_owner(self.a["CLIPBOARD_MANAGER"], X.CurrentTime)
        self.d.flush()
        if self.d.get_selection_owner(self.a["CLIPBOARD_MANAGER"]) != self.fenetre:
            raise SystemExit("CLIPBOARD_MANAGER déjà pris")

    def lire(self, cible):
        """Converts CLIPBOARD to the target into our own property; (type, format, bytes) or None."""
        propriete = self.a["QUILLMARE_E2E_LECTURE"]
        self.fenetre.convert_selection(self.a["CLIPBOARD"], cible, propriete, X.CurrentTime)
        self.d.flush()
        fin = time.monotonic() + ATTENTE
        while time.monotonic() < fin:
            if not self.d.pending_events():
                time.sleep(0.01)
                continue
            e = self.d.next_event()
            if e.type == X.SelectionNotify and e.requestor == self.fenetre:
                if e.property == X.NONE:
                    return None
                r = self.fenetre.get_full_property(propriete, X.AnyPropertyType)
                self.fenetre.delete_property(propriete)
                if r is None or r.property_type == self.a["INCR"]:
                    return None
                valeur = r.value
                donnees = valeur.encode("latin-1") if isinstance(valeur, str) else bytes(valeur)
                if r.format == 32:
                    donnees = b"".join(int(v).to_bytes(4, sys.byteorder) for v in valeur)
                return (r.property_type, r.format, donnees)
            self.traiter(e)
        return None

    def sauver(self, demande):
        cibles = self.lire(self.a["TARGETS"])
        sauves = {}
        if cibles is not None:
            speciales = {self.a[n] for n in ("TARGETS", "MULTIPLE", "TIMESTAMP", "DELETE", "SAVE_TARGETS")}
            atomes = [int.from_bytes(cibles[2][i:i + 4], sys.byteorder) for i in range(0, len(cibles[2]), 4)]
            for cible in atomes:
                if cible in speciales or cible == X.NONE:
                    continue
                contenu = self.lire(cible)
                if contenu is not None:
                    sauves[cible] = contenu
        reussi = bool(sauves)
        if reussi:
            self.sauves = sauves
            self.fenetre.set_selection_owner(self.a["CLIPBOARD"], X.CurrentTime)
        texte = sauves.get(self.a["UTF8_STRING"], (0, 8, b""))[2]
        print("SAVE_TARGETS %d %d" % (len(sauves), len(texte)), flush=True)
        self.repondre(demande, demande.property if reussi else X.NONE)

    def repondre(self, demande, propriete):
        reponse = event.SelectionNotify(time=demande.time, requestor=demande.requestor,
                                        selection=demande.selection, target=demande.target,
                                        property=propriete)
        demande.requestor.send_event(reponse)
        self.d.flush()

    def servir(self, demande):
        propriete = demande.property if demande.property != X.NONE else demande.target
        if demande.target == self.a["TARGETS"]:
            atomes = [self.a["TARGETS"]] + list(self.sauves)
            demande.requestor.change_property(propriete, Xatom.ATOM, 32, atomes)
        elif demande.target in self.sauves:
            type_, format_, donnees = self.sauves[demande.target]
            if format_ == 32:
                valeurs = [int.from_bytes(donnees[i:i + 4], sys.byteorder) for i in range(0, len(donnees), 4)]
                demande.requestor.change_property(propriete, type_, 32, valeurs)
            else:
                demande.requestor.change_property(propriete, type_, format_, donnees)
        else:
            propriete = X.NONE
        self.repondre(demande, propriete)

    def traiter(self, e):
        if e.type == X.SelectionRequest:
            if e.selection == self.a["CLIPBOARD_MANAGER"] and e.target == self.a["SAVE_TARGETS"]:
                print("SAVE_TARGETS demandé", flush=True)
                if self.mode == "--refus":
                    self.repondre(e, X.NONE)
                elif self.mode != "--muet":
                    self.sauver(e)
            elif e.selection == self.a["CLIPBOARD"]:
                self.servir(e)
            else:
                self.repondre(e, X.NONE)
        elif e.type == X.SelectionClear and e.atom == self.a["CLIPBOARD"]:
            self.sauves = {}

    def executer(self):
        print("PRET", flush=True)
        while True:
            self.traiter(self.d.next_event())


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    Gestionnaire(sys.argv[1] if len(sys.argv) > 1 else "").executer()


if __name__ == "__main__":
    main()
