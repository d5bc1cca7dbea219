/*
 * Sets up the process-wide state a window test relies on, and puts it back afterwards. The
 * constructor points Environnement at the temporary database, its folder and a log kept there,
 * installs the fake dialogs and window factory, and forces the light palette. The destructor
 * undoes each of these. LignesJournal reads that log back, ModeSombre swaps palettes, and Capturer
 * saves a widget's picture into the captures folder.
 */
#include "EnvironnementFenetres.h"

#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "ui/common/apparence/StyleCases.h"
#include "ui/common/apparence/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace TestSupport {

EnvironnementFenetres::EnvironnementFenetres()
    : mDialogues(std::make_shared<DialoguesFactices>())
    , mFabrique(std::make_shared<FabriqueFactice>())
{
    Environnement::Base = mBase.Base();
    Environnement::RepertoireDonnees = mBase.Dossier().Chemin();
    // LignesJournal looks for quillmare.log in this same folder.
    Environnement::Journal = std::make_shared<Logger>(mBase.Dossier().Chemin(), u"quillmare"_s);
    ::Dialogues::Installer(mDialogues);
    ::Dialogues::OublierDernierDossierPdf();
    FabriqueFenetres::Installer(mFabrique);
    StyleCases::Installer();
    // Starts from the light palette, whatever palette an earlier test left behind.
    ModeSombre(false);
}

EnvironnementFenetres::~EnvironnementFenetres()
{
    // The light palette is put back before the fakes go, so the next test starts light too.
    ModeSombre(false);
    FabriqueFenetres::Installer(nullptr);
    ::Dialogues::Installer(nullptr);
    ::Dialogues::OublierDernierDossierPdf();
    // The log and the database are let go here, before the mBase member itself is destroyed after
    // this body.
    Environnement::Journal.reset();
    Environnement::Base.reset();
    Environnement::RepertoireDonnees.clear();
}

QStringList EnvironnementFenetres::LignesJournal() const
{
    QFile fichier(mBase.Dossier().Fichier(u"quillmare.log"_s));
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped and any trailing carriage return is chopped, so CRLF and LF logs
    // give the same lines.
    QStringList lignes = QString::fromUtf8(fichier.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (QString &ligne : lignes) {
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
    }
    return lignes;
}

void EnvironnementFenetres::ModeSombre(bool sombre)
{
    // Both modes start from the style's standard palette, so light mode is that palette unchanged.
    QPalette palette = QApplication::style()->standardPalette();
    if (sombre) {
        const QColor fond(0x2D, 0x2D, 0x30);
        const QColor base(0x1E, 0x1E, 0x1E);
        const QColor texte(0xF0, 0xF0, 0xF0);
        palette.setColor(QPalette::Window, fond);
        palette.setColor(QPalette::WindowText, texte);
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::AlternateBase, fond);
        palette.setColor(QPalette::Text, texte);
        palette.setColor(QPalette::Button, fond);
        palette.setColor(QPalette::ButtonText, texte);
        palette.setColor(QPalette::ToolTipBase, fond);
        palette.setColor(QPalette::ToolTipText, texte);
        palette.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
        palette.setColor(QPalette::Highlight, QColor(0x3B, 0x95, 0xF0));
        palette.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
        // These come after the all-group colours above, which would otherwise leave disabled text
        // as bright as enabled text.
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    }
    QApplication::setPalette(palette);
    Theme::RemplacerModeSombre(nullptr);
}

QString Capturer(QWidget *fenetre, const QString &nom)
{
    if (!fenetre->isVisible())
        fenetre->show();
    // Lets the show and any pending layout and paint events run before grab().
    QApplication::processEvents();
    const QString chemin = QDir(DossierCaptures()).filePath(nom + u".png"_s);
    // A failed save is a non-fatal failure; the path is still returned.
    if (!fenetre->grab().save(chemin, "PNG"))
        ADD_FAILURE() << "capture impossible : " << chemin.toStdString();
    return chemin;
}

} // namespace TestSupport
