#include "records/LignesLot.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

LigneEcriture Ligne(
    qint64 numero, const QString &compte, const QString &libelle, qint64 debitCts, qint64 creditCts)
{
    LigneEcriture l;
    l.Ligne = numero;
    l.DateEcriture = u"2024-03-0"_s + QString::number(1 + numero % 3);
    l.CodeJournal = u"BQ"_s;
    l.Compte = compte;
    l.Libelle = libelle;
    l.Piece = numero % 2 ? QString() : u"CHQ"_s + QString::number(numero);
    l.DebitCts = debitCts;
    l.CreditCts = creditCts;
    l.Ventilee = numero % 3 == 0;
    return l;
}

} // namespace

// Every line reads back equal to the one stored, in its order, whether it fits the compact form (one side, its
// place as number, texts in UTF-8 and shared by consecutive lines) or is kept whole (an id, another number, both
// sides, a negative or huge amount, a lone surrogate); the amounts read alone agree.
TEST(LignesLot, EveryLineReadsBackAsStored)
{
    QList<LigneEcriture> lignes {
        Ligne(1, u"606100"_s, u"CB CARREFOUR"_s, 1250, 0),
        Ligne(2, u"512000"_s, u"CB CARREFOUR"_s, 0, 1250),
        Ligne(3, u"411000"_s, u"Virement reçu — café ☕ 𝄞"_s, 0, 999),
        Ligne(4, u"512000"_s, QString(), std::numeric_limits<qint64>::max(), 0),
        Ligne(5, u"512000"_s, u"au plus juste"_s, (qint64(1) << 40) - 1, 0),
        Ligne(6, u"512000"_s, u"au-delà"_s, 0, qint64(1) << 40),
        Ligne(7, u"   "_s, u"sans montant"_s, 0, 0),
    };
    LigneEcriture avecId = Ligne(8, u"471000"_s, u"relue"_s, 7, 0);
    avecId.Id = 42;
    LigneEcriture autreNumero = Ligne(99, u"471000"_s, u"déplacée"_s, 7, 0);
    LigneEcriture deuxCotes = Ligne(10, u"471000"_s, u"deux côtés"_s, 5, 6);
    LigneEcriture negative = Ligne(11, u"471000"_s, u"négative"_s, -5, 0);
    LigneEcriture surrogate = Ligne(12, u"471000"_s, u"a"_s + QChar(0xD800) + u"b"_s, 1, 0);
    LigneEcriture surrogatePiece = Ligne(13, u"471000"_s, u"ok"_s, 1, 0);
    surrogatePiece.Piece = QString(QChar(0xDC00));
    lignes << avecId << autreNumero << deuxCotes << negative << surrogate << surrogatePiece
           << Ligne(14, u"606100"_s, u"après"_s, 3, 0);

    const LignesLot lot(lignes);
    ASSERT_EQ(lot.size(), lignes.size());
    EXPECT_EQ(lot.Liste(), lignes);
    qsizetype i = 0;
    for (const LigneEcriture &ligne : lot) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ligne, lignes[i]);
        EXPECT_EQ(ligne.Libelle.size(), lignes[i].Libelle.size());
        EXPECT_EQ(lot.DebitCts(i), lignes[i].DebitCts);
        EXPECT_EQ(lot.CreditCts(i), lignes[i].CreditCts);
        ++i;
    }
    EXPECT_EQ(i, lignes.size());
    EXPECT_TRUE(LignesLot().isEmpty());
    EXPECT_EQ(LignesLot(), LignesLot(QList<LigneEcriture>()));
    EXPECT_FALSE(lot == LignesLot(lignes.mid(1)));
}

// Lines set in any order after the store was grown (as the centralised production places them by date), the
// batch's id given to all of them at once, and a store emptied to be filled again.
TEST(LignesLot, PlacedLinesTheBatchIdAndRefilling)
{
    const QList<LigneEcriture> lignes {Ligne(1, u"606100"_s, u"A"_s, 10, 0),
        Ligne(2, u"606100"_s, u"B"_s, 20, 0), Ligne(3, u"512000"_s, u"Centralisation Banque"_s, 0, 30)};
    LignesLot lot;
    lot.Agrandir(3);
    for (const qsizetype i : {2, 0, 1})
        lot.Poser(i, lignes[i]);
    lot.Terminer();
    EXPECT_EQ(lot.Liste(), lignes);

    LigneEcriture entiere = lignes[1];
    entiere.Id = 5;
    lot.Poser(1, entiere);
    lot.DefinirLotId(77);
    for (const LigneEcriture &ligne : lot)
        EXPECT_EQ(ligne.LotId, 77);
    EXPECT_EQ(lot[1].Id, 5);
    // Set again, each line reads as given.
    LigneEcriture compacte = lignes[1];
    compacte.LotId = 77;
    lot.Poser(1, compacte);
    EXPECT_EQ(lot[1], compacte);
    lot.Poser(1, lignes[1]);
    EXPECT_EQ(lot[1], lignes[1]);

    lot.clear();
    EXPECT_TRUE(lot.isEmpty());
    lot.append(lignes[0]);
    EXPECT_EQ(lot.Liste(), lignes.mid(0, 1));
}

// Copies share the lines until one changes: the other keeps what it had, and a store emptied while shared leaves
// the copy whole.
TEST(LignesLot, CopiesKeepTheirLines)
{
    const QList<LigneEcriture> lignes {
        Ligne(1, u"606100"_s, u"A"_s, 10, 0), Ligne(2, u"512000"_s, u"A"_s, 0, 10)};
    LignesLot lot(lignes);
    EXPECT_TRUE(lot.isDetached());
    const LignesLot copie = lot;
    EXPECT_FALSE(lot.isDetached());

    lot.append(Ligne(3, u"606100"_s, u"B"_s, 1, 0));
    EXPECT_EQ(copie.Liste(), lignes);
    EXPECT_EQ(lot.size(), 3);

    LignesLot autre = copie;
    autre.clear();
    EXPECT_TRUE(autre.isEmpty());
    EXPECT_EQ(copie.Liste(), lignes);
    EXPECT_TRUE(copie.isDetached());
}
