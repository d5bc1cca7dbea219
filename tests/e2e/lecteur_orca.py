#!/usr/bin/env python3
"""Starts the desktop's screen reader, Orca (Debian's package), for the end-to-end walk: on the accessibility bus of
the walk's session, with its settings in a folder of the walk's own, writing what it does to a debug log where each
utterance is a line `SPEECH OUTPUT: '…'`.

Orca is started without a speech server: it writes each utterance to its log before it would hand it to a server,
so the walk needs none, and a speech server without a sound device (speech-dispatcher on a machine with no sound
card) could hang Orca at its start or block it for good after a few utterances. The speech module's initialisation
is replaced so that no server is ever asked for and no speech-dispatcher process is started.

Orca's own launcher refuses to start while another Orca runs for the same user account, on whatever bus or display;
this one starts it the same way without that check, so that a walk runs beside a user's own reader or another walk.
The log is line-buffered: each line can be read as soon as it is written.

Usage: lecteur_orca.py <debug log> <settings folder>
Runs until it is ended (SIGTERM), as Orca does."""

import os
import sys


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    journal, reglages = sys.argv[1], sys.argv[2]
    os.makedirs(reglages, exist_ok=True)

    from orca import debug
    # Every line at the information level: the utterances, and the events that led to them.
    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(journal, "w", buffering=1, encoding="utf-8")

    # Orca kills itself when a step of its start takes over 10 s, which a loaded machine can reach; a minute still
    # ends a reader that has really hung.
    from orca import settings
    settings.timeoutTime = 60

    from orca import speech

    def sans_serveur():
        debug.println(debug.LEVEL_INFO, "SPEECH: Initialized without a speech server (log only)", True)
    speech.init = sans_serveur

    from orca import orca
    gestionnaire = orca.getSettingsManager()
    if not gestionnaire:
        print("Orca : pas de gestionnaire de réglages.", file=sys.stderr)
        return 1
    gestionnaire.activate(reglages, {})
    sys.path.insert(0, gestionnaire.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
