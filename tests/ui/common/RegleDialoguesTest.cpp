#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every standard dialog goes through the Dialogues seam, so that tests can answer it: outside src/ui/common no
// source names Qt's message box or file dialog.
TEST(RegleDialogues, NoSourceOutsideTheCommonFolderCallsQtDialogsDirectly)
{
    const QString racine = QString::fromUtf8(QUILLMARE_RACINE) + u"/src"_s;
    const QRegularExpression interdit(u"\\bQ(MessageBox|FileDialog)\\b"_s);
    QStringList fautifs;
    qsizetype lus = 0;
    QDirIterator parcours(racine, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (parcours.hasNext()) {
        const QString chemin = parcours.next();
        if (chemin.startsWith(racine + u"/ui/common/"_s))
            continue;
        QFile fichier(chemin);
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly)) << chemin.toStdString();
        ++lus;
        if (interdit.match(QString::fromUtf8(fichier.readAll())).hasMatch())
            fautifs.append(chemin.mid(racine.size() + 1));
    }
    EXPECT_GT(lus, 0);
    EXPECT_TRUE(fautifs.isEmpty()) << fautifs.join(u", "_s).toStdString();
}

} // namespace
