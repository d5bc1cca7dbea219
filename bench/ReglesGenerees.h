#pragma once

#include "GenerateurReleves.h"
#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/RegleVentilation.h"
#include "storage/DossierRepository.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/VentilationRepository.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

// `nombre` rules of a client file for the benchmarks of a run: keywords taken from the words of generated labels,
// so that many rules do recognise operations, then made-up keywords that recognise none.
inline QList<RegleVentilation> ReglesGenerees(qint64 dossierId, int nombre)
{
    using namespace Qt::Literals::StringLiterals;
    QList<RegleVentilation> regles;
    QSet<QString> vus;
    for (const QString &libelle : GenerateurReleves::GenererLibelles(20000, 7)) {
        for (const QString &mot : libelle.split(u' ', Qt::SkipEmptyParts)) {
            if (mot.size() < 4 || vus.contains(mot.toLower()))
                continue;
            vus.insert(mot.toLower());
            RegleVentilation r;
            r.DossierId = dossierId;
            r.Declencheur = mot;
            r.CompteAffectation = u"6"_s + QString::number(10000 + regles.size());
            r.Ordre = regles.size() + 1;
            regles.append(r);
            if (regles.size() == nombre)
                return regles;
        }
    }
    while (regles.size() < nombre) {
        RegleVentilation r;
        r.DossierId = dossierId;
        r.Declencheur = u"motcle"_s + QString::number(regles.size());
        r.CompteAffectation = u"658000"_s;
        r.Ordre = regles.size() + 1;
        regles.append(r);
    }
    return regles;
}

// The client file of the benchmarks of a run ("SARL Banc d'essai", suspense account 471000), its journal "Banque"
// (BQ, bank account 512000) and `nbRegles` rules of ReglesGenerees, saved in the database.
inline void EnregistrerDossierDeBanc(
    const std::shared_ptr<Connexion> &base, int nbRegles, Dossier &dossier, JournalBanque &journal)
{
    using namespace Qt::Literals::StringLiterals;
    dossier.RaisonSociale = u"SARL Banc d'essai"_s;
    dossier.CompteAttente = u"471000"_s;
    DossierRepository(base).Enregistrer(&dossier);
    journal.DossierId = dossier.Id;
    journal.NomJournal = u"Banque"_s;
    journal.CodeJournal = u"BQ"_s;
    journal.CompteBanque = u"512000"_s;
    JournalBanqueRepository(base).Enregistrer(&journal);
    VentilationRepository depotRegles(base);
    for (RegleVentilation regle : ReglesGenerees(dossier.Id, nbRegles))
        depotRegles.Enregistrer(&regle);
}
