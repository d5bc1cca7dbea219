// Turns the manual's Markdown text (with its pictures, paths relative to the text) into an A4 PDF document.
// Usage: generer_manuel <manual.md> <output.pdf>. Exits non-zero with a message when the text cannot be read, a
// picture is missing or the document cannot be written.

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

int Echec(const QString &message)
{
    std::fprintf(stderr, "generer_manuel : %s\n", qUtf8Printable(message));
    return 1;
}

// Narrows the pictures wider than the text column to its width, keeping their proportions.
void AjusterImages(QTextDocument &document, const QString &dossier, qreal largeurMax)
{
    for (QTextBlock bloc = document.begin(); bloc.isValid(); bloc = bloc.next()) {
        for (auto it = bloc.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage image(dossier + u'/' + format.name());
            if (image.isNull() || image.width() <= largeurMax)
                continue;
            format.setWidth(largeurMax);
            format.setHeight(largeurMax * image.height() / image.width());
            QTextCursor curseur(&document);
            curseur.setPosition(fragment.position());
            curseur.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            curseur.setCharFormat(format);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return Echec(u"usage : generer_manuel <manuel.md> <sortie.pdf>"_s);

    QFile source(arguments.at(1));
    if (!source.open(QIODevice::ReadOnly))
        return Echec(source.fileName() + u" : "_s + source.errorString());
    const QString texte = QString::fromUtf8(source.readAll());
    const QString dossier = QFileInfo(source).absolutePath();

    // Every picture the text names must exist: a manual with holes is not shipped.
    static const QRegularExpression image(u"!\\[[^\\]]*\\]\\(([^)]+)\\)"_s);
    for (auto it = image.globalMatch(texte); it.hasNext();) {
        const QString chemin = dossier + u'/' + it.next().captured(1);
        if (!QFileInfo::exists(chemin))
            return Echec(u"image manquante : "_s + chemin);
    }

    QTextDocument document;
    QFont police(u"Liberation Sans"_s);
    police.setPointSizeF(10.5);
    document.setDefaultFont(police);
    document.setBaseUrl(QUrl::fromLocalFile(dossier + u'/'));
    document.setDefaultStyleSheet(
        u"h1 { color: #0067D6; } h2 { color: #0067D6; } code { font-family: 'Liberation Mono'; }"_s);
    document.setMarkdown(texte);
    document.setPageSize(QSizeF(657, 930)); // A4 less the margins, in the document's 96-dpi units
    AjusterImages(document, dossier, 640);

    QSaveFile fichier(arguments.at(2));
    if (!fichier.open(QIODevice::WriteOnly))
        return Echec(fichier.fileName() + u" : "_s + fichier.errorString());
    {
        QPdfWriter pdf(&fichier);
        pdf.setTitle(u"Quillmare - Manuel utilisateur"_s);
        pdf.setCreator(u"Quillmare"_s);
        pdf.setResolution(150);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
            QMarginsF(18, 16, 18, 16), QPageLayout::Millimeter));
        document.print(&pdf);
    }
    if (!fichier.commit())
        return Echec(fichier.fileName() + u" : "_s + fichier.errorString());
    return 0;
}
