// What the README and the user manual say of where things live, read from them and checked against the program:
// the data folders, the names of the files it writes beside the database, and the folder of the XLSX exports.
#include "OutilsDemarrage.h"
#include "app/Demarrage.h"
#include "outputs/ExportFichiers.h"
#include "placement/MarqueDeplacement.h"
#include "placement/VerrouDeplacement.h"
#include "records/Parametre.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestApp::MachineFactice;

namespace {

QString Lire(const QString &relatif)
{
    QFile fichier(QStringLiteral(QUILLMARE_SOURCES) + u"/../"_s + relatif);
    EXPECT_TRUE(fichier.open(QIODevice::ReadOnly)) << relatif.toStdString();
    return QString::fromUtf8(fichier.readAll());
}

// The item or paragraph of the text that starts with `debut`, its lines joined by single spaces: up to the next
// item of a list, or the next blank line.
QString Passage(const QString &texte, const QString &debut)
{
    const qsizetype i = texte.indexOf(debut);
    EXPECT_GE(i, 0) << debut.toStdString();
    if (i < 0)
        return {};
    qsizetype fin = texte.size();
    for (const QString &borne : {u"\n- "_s, u"\n\n"_s}) {
        const qsizetype j = texte.indexOf(borne, i + debut.size());
        if (j >= 0)
            fin = std::min(fin, j);
    }
    return texte.mid(i, fin - i).simplified();
}

// The texts between backquotes, in order.
QStringList Codes(const QString &passage)
{
    QStringList codes;
    static const QRegularExpression code(u"`([^`]+)`"_s);
    for (auto it = code.globalMatch(passage); it.hasNext();)
        codes.append(it.next().captured(1));
    return codes;
}

} // namespace

// The data folders that both papers name are those the start-up uses, "~" being the home folder and
// "~/.local/share" the shared application-data folder; the database, the log and the configuration bear the names
// the papers give them, and so do the move's marker, receipt and lock.
TEST(Papiers, DossiersEtFichiersDesDonnees)
{
    MachineFactice machine;
    const QString readme = Lire(u"README.md"_s);
    const QString manuel = Lire(u"manuel/manuel.md"_s);
    const auto chemin = [&](QString ecrit) {
        ecrit.replace(u"~/.local/share"_s, machine.Partage());
        return ecrit.replace(u"~"_s, machine.Maison());
    };

    for (const QString &passage : {Passage(readme, u"- Data folder:"_s),
             Passage(manuel, u"- La base de données `quillmare.sqlite`"_s)}) {
        SCOPED_TRACE(passage.toStdString());
        const QStringList codes = Codes(passage);
        ASSERT_GE(codes.size(), 4);
        const QStringList dossiers = codes.filter(u"~"_s);
        ASSERT_EQ(dossiers.size(), 2);
        EXPECT_EQ(chemin(dossiers[0]), Environnement::RepertoireDonneesHabituel());
        EXPECT_EQ(chemin(dossiers[1]), Environnement::RepertoireDonneesSecours());
        EXPECT_TRUE(codes.contains(Connexion::NomFichierBase()));
        EXPECT_TRUE(codes.contains(u"quillmare.log"_s));
    }

    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, Environnement::RepertoireDonneesHabituel());
    for (const QString &nom : {Connexion::NomFichierBase(), u"quillmare.log"_s})
        EXPECT_TRUE(QFileInfo::exists(QDir(Environnement::RepertoireDonnees).filePath(nom)))
            << nom.toStdString();
    EXPECT_EQ(QFileInfo(Environnement::FichierConfiguration()).fileName(), u"quillmare.ini"_s);
    EXPECT_TRUE(QFileInfo::exists(machine.Ini()));

    const QStringList nomsDuReadme = Codes(readme);
    for (const QString &nom :
        {u"quillmare.ini"_s, MarqueDeplacement::NomFichier(), MarqueDeplacement::NomFichierOrigine(),
            VerrouDeplacement::NomFichier(), VerrouDeplacement::NomFichierAncien()})
        EXPECT_TRUE(nomsDuReadme.contains(nom)) << nom.toStdString();
    EXPECT_TRUE(Codes(manuel).contains(MarqueDeplacement::NomFichier()));
}

// XLSX exports go into the folder chosen in the settings, created when missing; with none chosen, into the
// documents folder that both papers name, created when missing.
TEST(Papiers, DossierDesExports)
{
    MachineFactice machine;
    const QString documents = machine.Maison() + u"/Documents"_s;
    ASSERT_FALSE(QFileInfo::exists(documents));
    for (const QString &passage : {Passage(Lire(u"README.md"_s), u"- XLSX exports go"_s),
             Passage(Lire(u"manuel/manuel.md"_s), u"- Les classeurs Excel sont écrits"_s),
             Passage(Lire(u"manuel/manuel.md"_s), u"- **Exporter en Excel**"_s)}) {
        SCOPED_TRACE(passage.toStdString());
        const QStringList dossiers = Codes(passage).filter(u"~"_s);
        ASSERT_EQ(dossiers.size(), 1);
        EXPECT_EQ(QString(dossiers[0]).replace(u"~"_s, machine.Maison()), documents);
        EXPECT_TRUE(
            passage.contains(u"created when missing"_s) || passage.contains(u"créé s'il n'existe pas"_s));
    }

    EXPECT_EQ(ExportFichiers::DossierExport(nullptr), documents);
    EXPECT_TRUE(QFileInfo(documents).isDir());
    Parametre parametre;
    EXPECT_EQ(ExportFichiers::DossierExport(&parametre), documents);
    parametre.RepertoireExport = machine.Chemin(u"exports/cabinet"_s);
    EXPECT_EQ(ExportFichiers::DossierExport(&parametre), parametre.RepertoireExport);
    EXPECT_TRUE(QFileInfo(parametre.RepertoireExport).isDir());
}
