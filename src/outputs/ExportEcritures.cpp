#include "outputs/ExportEcritures.h"

#include "import/Montants.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace ExportEcritures {

namespace {

constexpr qsizetype kLongueurPiece = 50;
constexpr qsizetype kLongueurLibelle = 100;

// A field of the clipboard text must not hold the separators of the format itself.
QString SansSeparateurs(QString champ)
{
    for (QChar &c : champ) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return champ;
}

} // namespace

QStringList EntetesColonnes()
{
    return {u"Date"_s, u"Journal"_s, u"Compte"_s, u"Pièce"_s, u"Écriture"_s, u"Débit"_s, u"Crédit"_s,
        u"Monnaie"_s};
}

QStringList ChampsLigne(const LigneEcriture &ligne)
{
    return {DateFrancaise(ligne.DateEcriture), ligne.CodeJournal, ligne.Compte,
        CouperTexte(ligne.Piece, kLongueurPiece), CouperTexte(ligne.Libelle, kLongueurLibelle),
        Montants::FormaterMontant(ligne.DebitCts), Montants::FormaterMontant(ligne.CreditCts), u"E"_s};
}

QString DateFrancaise(const QString &date)
{
    if (date.size() < 10)
        return date;
    return date.mid(8, 2) % u'/' % date.mid(5, 2) % u'/' % date.left(4);
}

QString CouperTexte(const QString &texte, qsizetype n)
{
    if (n <= 0)
        return {};
    // Walk code points: a surrogate pair is one character.
    qsizetype unites = 0;
    qsizetype caracteres = 0;
    while (unites < texte.size()) {
        if (caracteres == n)
            return texte.left(unites);
        const bool paire = texte.at(unites).isHighSurrogate() && unites + 1 < texte.size()
            && texte.at(unites + 1).isLowSurrogate();
        unites += paire ? 2 : 1;
        ++caracteres;
    }
    return texte;
}

QString LigneTexte(const LigneEcriture &ligne)
{
    const QStringList champs = ChampsLigne(ligne);
    QString texte;
    for (qsizetype i = 0; i < champs.size(); ++i) {
        if (i > 0)
            texte.append(u'\t');
        texte.append(SansSeparateurs(champs.at(i)));
    }
    return texte;
}

namespace {

// The lines' texts one after the other, `ajouter` appending a line's text and its CR LF; the share done told
// every 10,000 lines. `parLigne` is the room reserved a line: one allocation for most texts.
template <typename Texte, typename Ajouter>
Texte Assembler(const LignesLot &lignes, qsizetype parLigne, const std::function<void(double)> &progression,
    Ajouter ajouter)
{
    Texte texte;
    texte.reserve(lignes.size() * parLigne);
    qsizetype faites = 0;
    for (const LigneEcriture &ligne : lignes) {
        ajouter(texte, LigneTexte(ligne));
        if (progression && ++faites % 10000 == 0)
            progression(static_cast<double>(faites) / static_cast<double>(lignes.size()));
    }
    return texte;
}

// The clipboard belongs to the GUI application and may only be touched from its thread.
bool SurLeFilDuPressePapiers()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return application && QThread::currentThread() == application->thread();
}

} // namespace

QString TexteEcritures(const LignesLot &lignes, const std::function<void(double)> &progression)
{
    return Assembler<QString>(lignes, 96, progression, [](QString &texte, const QString &ligne) {
        texte.append(ligne);
        texte.append(u"\r\n");
    });
}

QByteArray TexteEcrituresUtf8(const LignesLot &lignes, const std::function<void(double)> &progression)
{
    // A line of an entry is about 70 bytes.
    return Assembler<QByteArray>(lignes, 80, progression, [](QByteArray &texte, const QString &ligne) {
        // Converted a line at a time: lines part at CR LF, so the bytes are those of the whole text converted.
        texte.append(ligne.toUtf8());
        texte.append("\r\n", 2);
    });
}

std::unique_ptr<QMimeData> DonneesPressePapiers(const QByteArray &texteUtf8)
{
    auto donnees = std::make_unique<QMimeData>();
    // "text/plain" holds UTF-8 bytes, as QMimeData::setText would have made of the same text.
    donnees->setData(u"text/plain"_s, texteUtf8);
    return donnees;
}

bool CopierEcrituresPressePapiers(const LignesLot &lignes)
{
    if (lignes.isEmpty() || !SurLeFilDuPressePapiers())
        return false;
    return PlacerTextePressePapiers(TexteEcrituresUtf8(lignes));
}

bool PlacerTextePressePapiers(const QByteArray &texte)
{
    if (texte.isEmpty() || !SurLeFilDuPressePapiers())
        return false;
    QClipboard *pressePapiers = QGuiApplication::clipboard();
    if (!pressePapiers)
        return false;
    try {
        const QPointer<QMimeData> donnees = DonneesPressePapiers(texte).release();
        pressePapiers->setMimeData(donnees, QClipboard::Clipboard);
        // Some platforms refuse ownership silently: the clipboard then answers with another content than the one
        // given (known at once, where reading a big text back would convert it all).
        return donnees && pressePapiers->mimeData(QClipboard::Clipboard) == donnees;
    } catch (...) {
        return false;
    }
}

} // namespace ExportEcritures
