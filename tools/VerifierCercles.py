#!/usr/bin/env python3
"""Checks that no include circle runs through the window folders.

Run: python3 VerifierCercles.py <src folder> [subfolder, default ui]. Each class is one node: its .h and .cpp
(a.h and a.cpp are the node a). A node depends on another when one of its files includes the other's header
("ui/main/ModeleApercu.h"). Fails naming every circle found, each as its nodes in include order, back to the
first: "main/ModeleApercu -> main/AccessibiliteApercu -> main/ModeleApercu".
"""

import os
import re
import sys

INCLUSION = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)


def noeuds(racine, dossier):
    """Every node under racine/dossier and its files, the node named by its path under racine without extension."""
    trouves = {}
    for repertoire, _, fichiers in os.walk(os.path.join(racine, dossier)):
        for fichier in fichiers:
            base, extension = os.path.splitext(fichier)
            if extension not in (".h", ".cpp"):
                continue
            chemin = os.path.join(repertoire, fichier)
            nom = os.path.relpath(os.path.join(repertoire, base), racine).replace(os.sep, "/")
            trouves.setdefault(nom, []).append(chemin)
    return trouves


def dependances(racine, dossier):
    """Each node's nodes included, in the order of its files and lines."""
    trouves = noeuds(racine, dossier)
    graphe = {}
    for nom, fichiers in sorted(trouves.items()):
        suivants = []
        for chemin in sorted(fichiers):
            with open(chemin, encoding="utf-8", errors="replace") as f:
                for inclus in INCLUSION.findall(f.read()):
                    cible = os.path.splitext(inclus)[0]
                    if cible in trouves and cible != nom and cible not in suivants:
                        suivants.append(cible)
        graphe[nom] = suivants
    return graphe


def cercles(graphe):
    """The circles of the graph, one per strongly connected group of several nodes: a shortest way round from
    the group's first node (by name), so that each is named once and the same way at every run."""
    # Tarjan's strongly connected components, iteratively (no recursion limit on long chains).
    index, bas, pile, sur_pile, groupes = {}, {}, [], set(), []
    compteur = 0
    for depart in sorted(graphe):
        if depart in index:
            continue
        travail = [(depart, 0)]
        while travail:
            noeud, i = travail.pop()
            if i == 0:
                index[noeud] = bas[noeud] = compteur
                compteur += 1
                pile.append(noeud)
                sur_pile.add(noeud)
            suivants = graphe[noeud]
            if i < len(suivants):
                travail.append((noeud, i + 1))
                suivant = suivants[i]
                if suivant not in index:
                    travail.append((suivant, 0))
                elif suivant in sur_pile:
                    bas[noeud] = min(bas[noeud], index[suivant])
                continue
            if bas[noeud] == index[noeud]:
                groupe = []
                while True:
                    membre = pile.pop()
                    sur_pile.discard(membre)
                    groupe.append(membre)
                    if membre == noeud:
                        break
                if len(groupe) > 1:
                    groupes.append(set(groupe))
            if travail:
                parent = travail[-1][0]
                bas[parent] = min(bas[parent], bas[noeud])

    resultat = []
    for groupe in groupes:
        premier = min(groupe)
        # Breadth first inside the group, from its first node back to it.
        precedent = {premier: None}
        file_attente = [premier]
        fin = None
        while file_attente and fin is None:
            courant = file_attente.pop(0)
            for suivant in graphe[courant]:
                if suivant not in groupe:
                    continue
                if suivant == premier:
                    fin = courant
                    break
                if suivant not in precedent:
                    precedent[suivant] = courant
                    file_attente.append(suivant)
        chemin = [premier]
        while fin is not None and fin != premier:
            chemin.insert(1, fin)
            fin = precedent[fin]
        resultat.append(chemin + [premier])
    return sorted(resultat)


def main(arguments):
    if len(arguments) < 2:
        print("usage: VerifierCercles.py <src folder> [subfolder]", file=sys.stderr)
        return 2
    racine = os.path.abspath(arguments[1])
    dossier = arguments[2] if len(arguments) > 2 else "ui"
    if not os.path.isdir(os.path.join(racine, dossier)):
        print(f"{os.path.join(racine, dossier)}: no such folder", file=sys.stderr)
        return 2
    trouves = cercles(dependances(racine, dossier))
    for cercle in trouves:
        print("include circle: " + " -> ".join(cercle))
    if trouves:
        print(f"{len(trouves)} include circle(s) under {dossier}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
