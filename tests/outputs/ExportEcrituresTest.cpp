#include "outputs/ExportEcritures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace ExportEcritures;

namespace {

LigneEcriture Ligne(const QString &date, const QString &compte, const QString &piece, const QString &libelle,
    qint64 debitCts, qint64 creditCts)
{
    LigneEcriture ligne;
    ligne.DateEcriture = date;
    ligne.CodeJournal = u"BQ1"_s;
    ligne.Compte = compte;
    ligne.Piece = piece;
    ligne.Libelle = libelle;
    ligne.DebitCts = debitCts;
    ligne.CreditCts = creditCts;
    return ligne;
}

} // namespace

TEST(ExportEcritures, TexteDUnLotOctetPourOctet)
{
    const QList<LigneEcriture> lignes {
        Ligne(u"2024-03-05"_s, u"401000"_s, u"CHQ 12"_s, u"Fournisseur Émile"_s, 123456, 0),
        Ligne(u"2024-03-05"_s, u"512000"_s, u""_s, u"Fournisseur Émile"_s, 0, 123456),
        Ligne(u"2024-12-31"_s, u"471000"_s, u""_s, u"Frais"_s, 5, 0),
    };

    const QByteArray attendu
        = "05/03/2024\tBQ1\t401000\tCHQ 12\tFournisseur \xC3\x89mile\t1234,56\t0,00\tE\r\n"
          "05/03/2024\tBQ1\t512000\t\tFournisseur \xC3\x89mile\t0,00\t1234,56\tE\r\n"
          "31/12/2024\tBQ1\t471000\t\tFrais\t0,05\t0,00\tE\r\n";
    EXPECT_EQ(TexteEcritures(lignes).toUtf8(), attendu);
    EXPECT_EQ(LigneTexte(lignes.at(2)), u"31/12/2024\tBQ1\t471000\t\tFrais\t0,05\t0,00\tE"_s);
    EXPECT_EQ(TexteEcritures({}), QString());
}

// The text of a big batch tells how far it has got every 10,000 lines, and is the same text.
TEST(ExportEcritures, TexteDUnGrosLotDitOuIlEnEst)
{
    const QList<LigneEcriture> lignes(
        25000, Ligne(u"2024-03-05"_s, u"401000"_s, u"CHQ 12"_s, u"Frais"_s, 5, 0));
    QList<double> parts;
    const QString texte = TexteEcritures(lignes, [&](double part) { parts.append(part); });
    EXPECT_EQ(parts, (QList<double> {0.4, 0.8}));
    EXPECT_EQ(texte, TexteEcritures(lignes));
}

// The clipboard's text kept in UTF-8: the very bytes that the text in UTF-16 gave at the hand-over to another
// program (accents, a letter beyond 16 bits, separators inside a field), the same progress, and a clipboard
// content that shares the bytes, offers the formats that a text does and reads back as the text.
TEST(ExportEcritures, TexteEnUtf8MemesOctetsALaRemise)
{
    QList<LigneEcriture> lignes {
        Ligne(u"2024-03-05"_s, u"401000"_s, u"CHQ 12"_s, u"Fournisseur Émile"_s, 123456, 0),
        Ligne(u"2024-12-31"_s, u"471\t000"_s, u"A\rB"_s, u"Loyer \U0001F600 mars\r\n"_s, 5, 0),
    };
    for (qsizetype i = 0; i < 25000; ++i)
        lignes.append(Ligne(u"2025-01-02"_s, u"512000"_s, QString::number(i), u"Frais ç"_s, 0, i));
    QList<double> parts;
    const QByteArray texte = TexteEcrituresUtf8(lignes, [&](double part) { parts.append(part); });
    EXPECT_EQ(texte, TexteEcritures(lignes).toUtf8());
    EXPECT_TRUE(
        texte.startsWith("05/03/2024\tBQ1\t401000\tCHQ 12\tFournisseur \xC3\x89mile\t1234,56\t0,00\tE\r\n"
                         "31/12/2024\tBQ1\t471 000\tA B\tLoyer \xF0\x9F\x98\x80 mars  \t0,05\t0,00\tE\r\n"));
    EXPECT_EQ(parts.size(), 2);
    EXPECT_EQ(TexteEcrituresUtf8({}), QByteArray());

    const std::unique_ptr<QMimeData> donnees = DonneesPressePapiers(texte);
    QMimeData texteQt;
    texteQt.setText(TexteEcritures(lignes));
    EXPECT_EQ(donnees->formats(), texteQt.formats());
    EXPECT_TRUE(donnees->data(u"text/plain"_s).isSharedWith(texte));
    EXPECT_EQ(donnees->data(u"text/plain"_s), texteQt.data(u"text/plain"_s));
    EXPECT_EQ(donnees->text(), TexteEcritures(lignes));
}

TEST(ExportEcritures, TitresEtChampsSAlignent)
{
    const QStringList titres = EntetesColonnes();
    EXPECT_EQ(titres,
        (QStringList {u"Date"_s, u"Journal"_s, u"Compte"_s, u"Pièce"_s, u"Écriture"_s, u"Débit"_s,
            u"Crédit"_s, u"Monnaie"_s}));
    EXPECT_EQ(ChampsLigne(LigneEcriture {}).size(), titres.size());
    EXPECT_EQ(ChampsLigne(LigneEcriture {}),
        (QStringList {u""_s, u""_s, u""_s, u""_s, u""_s, u"0,00"_s, u"0,00"_s, u"E"_s}));
}

// The piece is cut to 50 characters and the label to 100, counted as characters whatever their encoding.
TEST(ExportEcritures, CoupeEnCaracteres)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    struct Cas
    {
        QString texte;
        qsizetype n;
        QString attendu;
    };
    const Cas cas[] = {
        {QString(150, u'x'), 100, QString(100, u'x')},
        {QString(150, u'é'), 100, QString(100, u'é')},
        {QString(100, u'é'), 100, QString(100, u'é')},
        {QString(99, u'a') + emoji + u"b"_s, 100, QString(99, u'a') + emoji},
        {QString(99, u'a') + emoji, 99, QString(99, u'a')},
        {u"abc"_s, 0, u""_s},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(CouperTexte(c.texte, c.n), c.attendu) << c.texte.size() << " / " << c.n;

    const QStringList champs = ChampsLigne(Ligne(u""_s, u""_s, QString(60, u'è'), QString(150, u'à'), 1, 0));
    EXPECT_EQ(champs.at(3), QString(50, u'è'));
    EXPECT_EQ(champs.at(4), QString(100, u'à'));
}

TEST(ExportEcritures, DateFrancaise)
{
    const std::pair<QString, QString> cas[] = {
        {u"2024-03-05"_s, u"05/03/2024"_s},
        {u"2024-03-05 10:11:12"_s, u"05/03/2024"_s},
        {u"2024-3-5"_s, u"2024-3-5"_s},
        {u""_s, u""_s},
        {u"abcdefghij"_s, u"ij/fg/abcd"_s},
    };
    for (const auto &[entree, attendu] : cas)
        EXPECT_EQ(DateFrancaise(entree), attendu) << entree.toStdString();
}

// A separator inside a field would shift the columns of the pasted text: it becomes a space there, while the
// fields themselves keep their characters for the other outputs.
TEST(ExportEcritures, SeparateursDansUnChampDeviennentDesEspaces)
{
    const LigneEcriture ligne
        = Ligne(u"2024-01-02"_s, u"411\t000"_s, u"A\rB"_s, u"Loyer\r\nmars\tavril"_s, 100, 0);
    EXPECT_EQ(LigneTexte(ligne), u"02/01/2024\tBQ1\t411 000\tA B\tLoyer  mars avril\t1,00\t0,00\tE"_s);
    EXPECT_EQ(TexteEcritures({ligne}).count(u'\t'), 7);
    EXPECT_EQ(ChampsLigne(ligne).at(4), u"Loyer\r\nmars\tavril"_s);
}

TEST(ExportEcritures, CopieDansLePressePapiers)
{
    QClipboard *pressePapiers = QGuiApplication::clipboard();
    ASSERT_NE(pressePapiers, nullptr);
    pressePapiers->setText(u"avant"_s);

    EXPECT_FALSE(CopierEcrituresPressePapiers({}));
    EXPECT_EQ(pressePapiers->text(), u"avant"_s);

    const QList<LigneEcriture> lignes {Ligne(u"2024-03-05"_s, u"401000"_s, u"1"_s, u"Achat"_s, 0, 250)};
    ASSERT_TRUE(CopierEcrituresPressePapiers(lignes));
    EXPECT_EQ(pressePapiers->text(), u"05/03/2024\tBQ1\t401000\t1\tAchat\t0,00\t2,50\tE\r\n"_s);
}
