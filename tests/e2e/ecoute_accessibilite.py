#!/usr/bin/env python3
"""Listens to the accessibility bus as a screen reader does and writes, one line each, what the applications on it
report that a reader says: a JSON object with the kind of report ("focus" for a focus change, "nom" for a change of
name, such as a menu's new choice, "description" for a change of description), the control's name, the text of the
label tied to it (its "labelled by" relation), its description, role and application, and whether the control is
on screen.

Writes "PRET" once it listens, "ABSENT <reason>" and ends when the bus or Python's Atspi binding is missing.
Runs until it is ended (SIGTERM), or until the program that reads it goes."""

import json
import os
import signal
import sys


def ecrire(ligne):
    sys.stdout.write(ligne + "\n")
    sys.stdout.flush()


def main():
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
    except (ImportError, ValueError) as e:
        ecrire("ABSENT le module Atspi de Python manque (%s)" % e)
        return 0
    if Atspi.init() not in (0, 1):
        ecrire("ABSENT le bus d'accessibilité ne répond pas")
        return 0
    try:
        Atspi.get_desktop(0).get_child_count()
    except Exception as e:  # noqa: BLE001 - the binding raises GLib errors of many kinds
        ecrire("ABSENT le bus d'accessibilité ne répond pas (%s)" % e)
        return 0

    def texte(appel):
        try:
            return appel() or ""
        except Exception:  # noqa: BLE001 - the control may already be gone
            return ""

    def libelle(source):
        try:
            for relation in source.get_relation_set() or []:
                if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY and relation.get_n_targets():
                    return relation.get_target(0).get_name() or ""
        except Exception:  # noqa: BLE001 - the control may already be gone
            pass
        return ""

    def evenement(e):
        if e.type.startswith("object:state-changed:focused"):
            genre = "focus"
            if e.detail1 != 1:
                return
        elif e.type.startswith("object:property-change:accessible-name"):
            genre = "nom"
        elif e.type.startswith("object:property-change:accessible-description"):
            genre = "description"
        else:
            return
        source = e.source
        etats = source.get_state_set() if source is not None else None
        ecrire(json.dumps({
            "evenement": genre,
            "nom": texte(source.get_name) if source is not None else "",
            "libelle": libelle(source) if source is not None else "",
            "description": texte(source.get_description) if source is not None else "",
            "role": texte(source.get_role_name) if source is not None else "",
            "application": texte(lambda: source.get_application().get_name()) if source is not None else "",
            "visible": bool(etats and etats.contains(Atspi.StateType.SHOWING)),
        }, ensure_ascii=False))

    ecouteur = Atspi.EventListener.new(evenement)
    # A screen reader listens to every object event; the toolkit reports a menu's new choice only to a listener
    # of value changes (as a change of the menu's name), so those are listened to as well, and not written.
    for genre in ("object:state-changed:focused", "object:property-change:accessible-name",
                  "object:property-change:accessible-description", "object:property-change:accessible-value",
                  "object:value-changed"):
        ecouteur.register(genre)
    # The bus's loop runs outside Python: the end is asked for through it.
    from gi.repository import GLib
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, lambda: Atspi.event_quit() or False)
    parent = os.getppid()

    def orphelin():
        if os.getppid() != parent:
            Atspi.event_quit()
            return False
        return True

    GLib.timeout_add_seconds(1, orphelin)
    ecrire("PRET")
    Atspi.event_main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
