#include "import/LibelleEnCours.h"

#include "import/FormatReleve.h"
#include "import/IndexSousChaines.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// The memo rule written the plain way, as the reference: QString's case-insensitive search of the whole label.
class LibelleReference
{
public:
    void Remplacer(QStringView valeur) { mTexte = FormatReleve::NormaliserEspaces(valeur); }
    void AjouterMemo(QStringView valeur)
    {
        const QString memo = FormatReleve::NormaliserEspaces(valeur);
        if (memo.isEmpty() || mTexte.contains(memo, Qt::CaseInsensitive))
            return;
        mTexte = mTexte.isEmpty() ? memo : mTexte + u' ' + memo;
    }
    QString Prendre() { return std::exchange(mTexte, QString()); }
    const QString &Texte() const { return mTexte; }

private:
    QString mTexte;
};

// Pieces whose case folding QString's search knows: accents, ß and capital ẞ, the Kelvin sign and the long s
// (folded to k and s), and a letter outside the basic plane written as a surrogate pair in both cases (Deseret
// long I).
const QString kMorceaux[] = {
    u"a"_s,
    u"A"_s,
    u"b"_s,
    u"B"_s,
    u" "_s,
    u"  "_s,
    u"\t"_s,
    u"é"_s,
    u"É"_s,
    u"ß"_s,
    u"\u1E9E"_s,
    u"k"_s,
    u"\u212A"_s,
    u"s"_s,
    u"\u017F"_s,
    u"\U00010400"_s,
    u"\U00010428"_s,
    u"ab"_s,
    u"AB"_s,
};

QString TexteAleatoire(std::mt19937 &alea, int nbMorceauxMax)
{
    QString texte;
    const int n = int(alea() % unsigned(nbMorceauxMax + 1));
    for (int i = 0; i < n; ++i)
        texte += kMorceaux[alea() % std::size(kMorceaux)];
    return texte;
}

} // namespace

TEST(LibelleEnCours, MemoRule)
{
    struct Cas
    {
        QString tiers; // empty: no payee line
        QStringList memos;
        QString libelle;
    };
    const Cas cas[] = {
        {u"VIR SEPA"_s, {u"LOYER JANVIER"_s}, u"VIR SEPA LOYER JANVIER"_s},
        {u"CB CARREFOUR"_s, {u"carrefour"_s}, u"CB CARREFOUR"_s},
        {QString(), {u"LOYER"_s, u"JANVIER"_s, u"loyer"_s}, u"LOYER JANVIER"_s},
        {u"CB"_s, {u"   "_s, QString()}, u"CB"_s},
        {u"  CB \t CARREFOUR "_s, {u" MARCHÉ  \t DU  LUNDI "_s}, u"CB CARREFOUR MARCHÉ DU LUNDI"_s},
        // Accents count, case does not.
        {u"ÉCHÉANCE PRÊT"_s, {u"échéance"_s, u"ECHEANCE"_s}, u"ÉCHÉANCE PRÊT ECHEANCE"_s},
        // A memo may be found across the space that joined two pieces.
        {u"VIR"_s, {u"SEPA"_s, u"r sep"_s}, u"VIR SEPA"_s},
        {u"VIR \U00010400"_s, {u"\U00010428"_s}, u"VIR \U00010400"_s},
        {u"AB"_s, {u"ABC"_s}, u"AB ABC"_s},
    };
    for (const Cas &c : cas) {
        // The same answers whether the label is searched directly, through its filter, or through its index.
        for (const auto &[credit, longueur] :
            {std::pair<qint64, qsizetype> {LibelleEnCours::kCreditInitial, LibelleEnCours::kLongueurLongue},
                {1'000'000, 0}, {0, 0}}) {
            LibelleEnCours libelle(credit, longueur);
            if (!c.tiers.isEmpty())
                libelle.Remplacer(c.tiers);
            for (const QString &memo : c.memos)
                libelle.AjouterMemo(memo);
            EXPECT_EQ(libelle.Prendre(), c.libelle)
                << QString(c.tiers + u'|' + c.memos.join(u'|')).toStdString() << ' ' << credit << ' '
                << longueur;
            EXPECT_EQ(libelle.Texte(), QString());
        }
    }
}

TEST(LibelleEnCours, AgreesWithTheWholeLabelSearch)
{
    // Random payee and memo lines, over several records, with the label searched directly, through the folded
    // copy and its filter, and through the index from the first memo on.
    std::mt19937 alea(36);
    LibelleEnCours direct;
    LibelleEnCours filtre(1'000'000'000, 0);
    LibelleEnCours index(0, 0);
    LibelleEnCours longs(0, 24);
    LibelleReference reference;
    for (int enregistrement = 0; enregistrement < 300; ++enregistrement) {
        for (int ligne = 0; ligne < 60; ++ligne) {
            const bool tiers = alea() % 12 == 0;
            QString valeur = TexteAleatoire(alea, tiers ? 12 : 10);
            // Often a piece of the label itself, in another case, so that long memos are found too.
            const QString &actuel = reference.Texte();
            if (!tiers && !actuel.isEmpty() && alea() % 3 == 0) {
                const qsizetype debut = qsizetype(alea() % quint32(actuel.size()));
                QString piece = actuel.mid(debut, qsizetype(alea() % 30));
                // Texts read from a file never hold half a pair of surrogates.
                if (!piece.isEmpty() && piece.front().isLowSurrogate())
                    piece.remove(0, 1);
                if (!piece.isEmpty() && piece.back().isHighSurrogate())
                    piece.chop(1);
                valeur = alea() % 2 ? piece.toUpper() : piece.toLower();
            }
            for (LibelleEnCours *l : {&direct, &filtre, &index, &longs}) {
                if (tiers)
                    l->Remplacer(valeur);
                else
                    l->AjouterMemo(valeur);
            }
            if (tiers)
                reference.Remplacer(valeur);
            else
                reference.AjouterMemo(valeur);
        }
        const QString attendu = reference.Prendre();
        EXPECT_EQ(direct.Prendre(), attendu) << enregistrement;
        EXPECT_EQ(filtre.Prendre(), attendu) << enregistrement;
        EXPECT_EQ(index.Prendre(), attendu) << enregistrement;
        EXPECT_EQ(longs.Prendre(), attendu) << enregistrement;
    }
}

TEST(LibelleEnCours, MemoLinesStopAtTheLimits)
{
    // Memo lines add up to kAjoutMemosMaximal units, separating spaces included: 64 memos of 1,023 characters
    // fill it exactly; the next one is refused, once, and every later one is left out silently, even a short
    // one, until a payee line starts the label again.
    LibelleEnCours libelle;
    libelle.Remplacer(u"VIR"_s);
    for (int i = 0; i < 64; ++i) {
        const QString memo
            = QString::number(i).rightJustified(4, u'0') + QString(1019, QChar(char16_t(u'A' + i % 26)));
        EXPECT_TRUE(libelle.AjouterMemo(memo));
    }
    EXPECT_EQ(libelle.Texte().size(), 3 + LibelleEnCours::kAjoutMemosMaximal);
    EXPECT_FALSE(libelle.AjouterMemo(u"?"_s));
    EXPECT_TRUE(libelle.AjouterMemo(u"!"_s));
    EXPECT_EQ(libelle.Texte().size(), 3 + LibelleEnCours::kAjoutMemosMaximal);
    libelle.Remplacer(u"CB"_s);
    EXPECT_TRUE(libelle.AjouterMemo(u"!"_s));
    EXPECT_EQ(libelle.Prendre(), u"CB !"_s);

    // A payee line longer than the index takes: a memo found only at its end costs more than the budget of
    // direct searches, so it is refused rather than indexed; a memo settled within the budget is still taken.
    const QString tiers = QString(LibelleEnCours::kLongueurIndexable + 10, u'A') + u'B';
    libelle.Remplacer(tiers);
    EXPECT_TRUE(libelle.AjouterMemo(u"FIN"_s));
    EXPECT_FALSE(libelle.AjouterMemo(u"AAAAAAAAAB"_s));
    EXPECT_EQ(libelle.Prendre(), tiers + u" FIN"_s);
}

TEST(IndexSousChaines, FindsExactlyTheSubstrings)
{
    // Small alphabets repeat a lot (many split states); the large one gives states with many transitions.
    std::mt19937 alea(15);
    for (const int alphabet : {2, 3, 40, 3000}) {
        IndexSousChaines index;
        std::u16string texte;
        for (int i = 0; i < 600; ++i) {
            const char16_t unite = char16_t(u'a' + alea() % unsigned(alphabet));
            texte += unite;
            index.Ajouter(unite);
            if (i % 50 != 49)
                continue;
            ASSERT_EQ(index.Longueur(), qsizetype(texte.size()));
            for (size_t debut = 0; debut < texte.size(); debut += 7) {
                for (size_t longueur = 1; debut + longueur <= texte.size() && longueur < 40; longueur += 3) {
                    const std::u16string morceau = texte.substr(debut, longueur);
                    EXPECT_TRUE(index.Contient(QStringView(morceau))) << alphabet;
                    // The same piece with one unit changed: present exactly when the text has it somewhere.
                    std::u16string autre = morceau;
                    autre[alea() % autre.size()] = char16_t(u'a' + alea() % unsigned(alphabet + 1));
                    EXPECT_EQ(index.Contient(QStringView(autre)), texte.find(autre) != std::u16string::npos)
                        << alphabet;
                }
            }
        }
        EXPECT_TRUE(index.Contient(QStringView()));
        index.Vider();
        EXPECT_EQ(index.Longueur(), 0);
        EXPECT_FALSE(index.Contient(u"a"));
    }
}
