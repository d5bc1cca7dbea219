/*
 * Gives the light and dark colours and chooses the fonts. Every colour picks one of two fixed
 * values through ModeSombre, which asks a replaceable function or compares the palette's
 * lightness. Each font name is chosen on first use from two preferred families, else "System", and
 * kept until OublierPolices. Tests can replace the dark-mode question and the family list; a
 * replaced list affects a name already cached only after OublierPolices.
 */
#include "ui/common/apparence/Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

using namespace Qt::Literals::StringLiterals;

namespace Theme {

namespace {

// Function-local statics, created on first use and shared by every call.
std::function<bool()> &QuestionModeSombre()
{
    static std::function<bool()> question;
    return question;
}

std::function<QStringList()> &ListeFamilles()
{
    static std::function<QStringList()> familles;
    return familles;
}

QString &CachePoliceInterface()
{
    static QString nom;
    return nom;
}

QString &CachePoliceChasseFixe()
{
    static QString nom;
    return nom;
}

QColor Choisir(QRgb clair, QRgb sombre)
{
    // Asks ModeSombre on every call; colours are never cached, so they follow the mode as it
    // changes.
    return QColor::fromRgb(ModeSombre() ? sombre : clair);
}

QString ChoisirPolice(QString &cache, const QString &premiere, const QString &seconde)
{
    // An empty cache means not chosen yet; a chosen name is never empty, since "System" is the
    // last choice.
    if (cache.isEmpty()) {
        if (PoliceInstallee(premiere))
            cache = premiere;
        else if (PoliceInstallee(seconde))
            cache = seconde;
        else
            cache = u"System"_s;
    }
    return cache;
}

QFont Fonte(const QString &nom, const QFont &systeme, qreal points, bool gras)
{
    // "System" means the platform font given by the caller; size and weight are then set on
    // whichever font was taken.
    QFont fonte = nom == u"System"_s ? systeme : QFont(nom);
    fonte.setPointSizeF(points);
    fonte.setBold(gras);
    return fonte;
}

// The system's fixed-width font, by name: the toolkit's own answer is fontconfig's "monospace", which follows
// whatever else is installed and may be a face that does not declare itself fixed-pitch (Noto Sans Mono). The
// families of the installed font packages come first, each only when it really is fixed-pitch.
QFont SystemeChasseFixe()
{
    // The static is filled once per process: families installed later are not seen, and
    // OublierPolices does not reset it.
    static const QString famille = [] {
        for (const QString &nom : {u"Liberation Mono"_s, u"DejaVu Sans Mono"_s}) {
            if (QFontDatabase::hasFamily(nom) && QFontDatabase::isFixedPitch(nom))
                return nom;
        }
        return QString();
    }();
    if (famille.isEmpty())
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return QFont(famille);
}

} // namespace

bool ModeSombre()
{
    // An installed question takes precedence over the palette.
    if (const auto &question = QuestionModeSombre())
        return question();
    const QPalette palette = QGuiApplication::palette();
    // Dark when the window's text is lighter than its background; equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor CouleurAccent()
{
    return Choisir(0x0067D6, 0x3B95F0);
}
QColor CouleurBordure()
{
    return Choisir(0xDDDDDD, 0x333333);
}
QColor CouleurErreur()
{
    return Choisir(0xB3261E, 0xF2837C);
}
QColor CouleurSucces()
{
    return Choisir(0x137333, 0x4CAF6D);
}
QColor CouleurAvertissement()
{
    return Choisir(0xB25000, 0xE8912D);
}
QColor CouleurSurface()
{
    return Choisir(0xFFFFFF, 0x252526);
}
QColor CouleurFond()
{
    return Choisir(0xF7F7F7, 0x1E1E1E);
}
QColor CouleurTexte()
{
    return Choisir(0x1A1A1A, 0xF0F0F0);
}
QColor CouleurTexteSecondaire()
{
    return Choisir(0x5A5A5A, 0xB4B4B4);
}

bool PoliceInstallee(const QString &nom)
{
    // The list is fetched on every call; names compare without regard to case.
    const QStringList familles = ListeFamilles() ? ListeFamilles()() : QFontDatabase::families();
    for (const QString &famille : familles) {
        if (famille.compare(nom, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString PoliceInterface()
{
    return ChoisirPolice(CachePoliceInterface(), u"Segoe UI"_s, u"Tahoma"_s);
}

QString PoliceChasseFixe()
{
    return ChoisirPolice(CachePoliceChasseFixe(), u"Consolas"_s, u"Courier New"_s);
}

QFont FonteInterface(qreal points, bool gras)
{
    // The system's general font is the fallback when no preferred family is installed.
    return Fonte(PoliceInterface(), QFontDatabase::systemFont(QFontDatabase::GeneralFont), points, gras);
}

QFont FonteChasseFixe(qreal points, bool gras)
{
    // The fixed-width fallback comes from SystemeChasseFixe rather than from the toolkit directly.
    return Fonte(PoliceChasseFixe(), SystemeChasseFixe(), points, gras);
}

void RemplacerModeSombre(std::function<bool()> question)
{
    QuestionModeSombre() = std::move(question);
}

void RemplacerPolicesInstallees(std::function<QStringList()> familles)
{
    ListeFamilles() = std::move(familles);
}

void OublierPolices()
{
    // Clearing both caches makes the next PoliceInterface and PoliceChasseFixe choose again.
    CachePoliceInterface().clear();
    CachePoliceChasseFixe().clear();
}

} // namespace Theme
