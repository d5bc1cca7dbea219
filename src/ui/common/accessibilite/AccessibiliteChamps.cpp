#include "ui/common/accessibilite/AccessibiliteChamps.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>
#include <QVersionNumber>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

InterfaceChamp::InterfaceChamp(QLineEdit *champ)
    : QAccessibleWidget(champ, QAccessible::EditableText)
{
    addControllingSignal(u"textChanged(const QString&)"_s);
    addControllingSignal(u"returnPressed()"_s);
}

QAccessibleInterface *InterfaceChamp::Fabriquer(const QString &, QObject *objet)
{
    // Chosen by what the object is, so that a field of a class of its own is read whole too. The field inside a
    // spin box has no interface of its own: the spin box speaks for it.
    auto *champ = qobject_cast<QLineEdit *>(objet);
    if (!champ || champ->objectName() == "qt_spinbox_lineedit"_L1)
        return nullptr;
    return new InterfaceChamp(champ);
}

QLineEdit *InterfaceChamp::Champ() const
{
    return static_cast<QLineEdit *>(widget());
}

bool InterfaceChamp::Necessaire(const QVersionNumber &versionQt)
{
    return versionQt < QVersionNumber(6, 5);
}

namespace {

// Offsets on the accessibility bus count characters; the field's text counts UTF-16 units, two for a character
// beyond the basic plane. These convert one into the other, a position past the end staying past the end.
int EnUnites(const QString &texte, int caracteres)
{
    if (caracteres <= 0)
        return caracteres;
    int unites = 0;
    for (int n = 0; n < caracteres && unites < texte.size(); ++n)
        unites += (texte.at(unites).isHighSurrogate() && unites + 1 < texte.size()) ? 2 : 1;
    return unites + std::max(0, caracteres - static_cast<int>(texte.left(unites).toUcs4().size()));
}

int EnCaracteres(const QString &texte, int unites)
{
    if (unites <= 0)
        return unites;
    const int dans = std::min(unites, static_cast<int>(texte.size()));
    return static_cast<int>(QStringView(texte).left(dans).toUcs4().size()) + (unites - dans);
}

} // namespace

bool InterfaceChamp::TexteLisible() const
{
    return Champ()->echoMode() == QLineEdit::Normal;
}

void *InterfaceChamp::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString InterfaceChamp::text(QAccessible::Text quoi) const
{
    QString texte;
    if (quoi == QAccessible::Value) {
        if (TexteLisible())
            texte = Champ()->text();
        else if (Champ()->echoMode() != QLineEdit::NoEcho)
            texte = QString(Champ()->text().size(), u'*');
    }
    if (texte.isEmpty())
        texte = QAccessibleWidget::text(quoi);
    if (texte.isEmpty() && quoi == QAccessible::Description)
        texte = Champ()->placeholderText();
    return texte;
}

void InterfaceChamp::setText(QAccessible::Text quoi, const QString &texte)
{
    if (quoi != QAccessible::Value) {
        QAccessibleWidget::setText(quoi, texte);
        return;
    }
    if (Champ()->isReadOnly())
        return;
    QString nouveau = texte;
    if (const QValidator *validateur = Champ()->validator()) {
        int position = 0;
        if (validateur->validate(nouveau, position) != QValidator::Acceptable)
            return;
    }
    Champ()->setText(nouveau);
}

QAccessible::State InterfaceChamp::state() const
{
    QAccessible::State etat = QAccessibleWidget::state();
    if (Champ()->isReadOnly())
        etat.readOnly = true;
    else
        etat.editable = true;
    if (Champ()->echoMode() != QLineEdit::Normal)
        etat.passwordEdit = true;
    etat.selectableText = true;
    return etat;
}

void InterfaceChamp::addSelection(int debut, int fin)
{
    setSelection(0, debut, fin);
}

QString InterfaceChamp::attributes(int, int *debut, int *fin) const
{
    // A field has no text attributes: its text is one run, whole.
    *debut = 0;
    *fin = characterCount();
    return {};
}

int InterfaceChamp::cursorPosition() const
{
    return EnCaracteres(Champ()->text(), Champ()->cursorPosition());
}

QRect InterfaceChamp::characterRect(int position) const
{
    const QString caractere = text(position, position + 1);
    if (caractere.isEmpty())
        return {};
    // From the caret's rectangle, the one place the field gives, by the width of the text between the two.
    const QString texte = Champ()->text();
    position = EnUnites(texte, position);
    const QFontMetrics mesures(Champ()->font());
    const QRect curseur = Champ()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int x = curseur.x() + mesures.horizontalAdvance(texte.left(position))
        - mesures.horizontalAdvance(texte.left(Champ()->cursorPosition()));
    QRect rectangle(x, curseur.y(), mesures.horizontalAdvance(caractere), mesures.height());
    rectangle.moveTo(Champ()->mapToGlobal(rectangle.topLeft()));
    return rectangle;
}

int InterfaceChamp::selectionCount() const
{
    return Champ()->hasSelectedText() ? 1 : 0;
}

int InterfaceChamp::offsetAtPoint(const QPoint &point) const
{
    return EnCaracteres(Champ()->text(), Champ()->cursorPositionAt(Champ()->mapFromGlobal(point)));
}

void InterfaceChamp::selection(int index, int *debut, int *fin) const
{
    *debut = 0;
    *fin = 0;
    if (index != 0 || !Champ()->hasSelectedText())
        return;
    const QString texte = Champ()->text();
    const int depart = Champ()->selectionStart();
    *debut = EnCaracteres(texte, depart);
    *fin = EnCaracteres(texte, depart + static_cast<int>(Champ()->selectedText().size()));
}

QString InterfaceChamp::text(int debut, int fin) const
{
    if (debut > fin)
        return {};
    if (!TexteLisible()) {
        // A password field's characters are given as the stars it shows, as many as asked: a reader moving in a
        // filled field says "star" for each, never "blank", and nothing of what was typed. A field that shows
        // nothing gives nothing.
        if (Champ()->echoMode() == QLineEdit::NoEcho)
            return {};
        const int nombre = characterCount();
        return QString(std::clamp(fin, 0, nombre) - std::clamp(debut, 0, nombre), u'*');
    }
    const QString texte = Champ()->text();
    const int depart = EnUnites(texte, debut);
    return texte.mid(depart, EnUnites(texte, fin) - depart);
}

namespace {

// At the end of the text (-1, or the offset after its last character), a word or a sentence is the last one: the toolkit looks
// for the next boundary beyond the end there, and never stops.
int PositionALaFin(int position, QAccessible::TextBoundaryType limite, int longueur)
{
    if (position == -1)
        position = longueur;
    if (position == longueur && longueur > 0
        && (limite == QAccessible::WordBoundary || limite == QAccessible::SentenceBoundary))
        return longueur - 1;
    return position;
}

} // namespace

QString InterfaceChamp::textBeforeOffset(
    int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const
{
    return Morceau(Sens::Avant, position, limite, debut, fin);
}

QString InterfaceChamp::textAfterOffset(
    int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const
{
    return Morceau(Sens::Apres, position, limite, debut, fin);
}

QString InterfaceChamp::textAtOffset(
    int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const
{
    return Morceau(Sens::Sur, position, limite, debut, fin);
}

QString InterfaceChamp::Morceau(
    Sens sens, int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const
{
    if (!TexteLisible())
        return MorceauMasque(sens, position, limite, debut, fin);
    if (position == -2)
        position = cursorPosition();
    const int unites = Unites(position);
    QString morceau;
    switch (sens) {
    case Sens::Avant:
        morceau = QAccessibleTextInterface::textBeforeOffset(unites, limite, debut, fin);
        break;
    case Sens::Sur:
        morceau = QAccessibleTextInterface::textAtOffset(
            PositionALaFin(unites, limite, static_cast<int>(Champ()->text().size())), limite, debut, fin);
        break;
    case Sens::Apres:
        morceau = QAccessibleTextInterface::textAfterOffset(unites, limite, debut, fin);
        break;
    }
    // The toolkit gives the bounds in UTF-16 units.
    const QString texte = Champ()->text();
    if (*debut >= 0)
        *debut = EnCaracteres(texte, *debut);
    if (*fin >= 0)
        *fin = EnCaracteres(texte, *fin);
    return morceau;
}

QString InterfaceChamp::MorceauMasque(
    Sens sens, int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const
{
    const int nombre = characterCount();
    if (Champ()->echoMode() == QLineEdit::NoEcho || nombre == 0) {
        *debut = *fin = -1;
        return {};
    }
    if (position == -2)
        position = cursorPosition();
    else if (position == -1)
        position = nombre;
    if (limite == QAccessible::CharBoundary) {
        const int caractere = position + (sens == Sens::Avant ? -1 : (sens == Sens::Apres ? 1 : 0));
        if (caractere < 0 || caractere >= nombre) {
            *debut = *fin = std::clamp(caractere, 0, nombre);
            return {};
        }
        *debut = caractere;
        *fin = caractere + 1;
        return u"*"_s;
    }
    // Words, sentences and lines: the field's one line, nothing before or after it.
    if (sens != Sens::Sur) {
        *debut = *fin = sens == Sens::Avant ? 0 : nombre;
        return {};
    }
    *debut = 0;
    *fin = nombre;
    return QString(nombre, u'*');
}

int InterfaceChamp::Unites(int position) const
{
    return position < 0 ? position : EnUnites(Champ()->text(), position);
}

void InterfaceChamp::removeSelection(int index)
{
    if (index == 0)
        Champ()->deselect();
}

void InterfaceChamp::setSelection(int index, int debut, int fin)
{
    if (index == 0)
        Champ()->setSelection(Unites(debut), Unites(fin) - Unites(debut));
}

void InterfaceChamp::setCursorPosition(int position)
{
    Champ()->setCursorPosition(Unites(position));
}

void InterfaceChamp::scrollToSubstring(int debut, int fin)
{
    Champ()->setCursorPosition(Unites(fin));
    Champ()->setCursorPosition(Unites(debut));
}

int InterfaceChamp::characterCount() const
{
    return EnCaracteres(Champ()->text(), static_cast<int>(Champ()->text().size()));
}

void InterfaceChamp::deleteText(int debut, int fin)
{
    if (!Champ()->isReadOnly())
        Champ()->setText(Champ()->text().remove(Unites(debut), Unites(fin) - Unites(debut)));
}

void InterfaceChamp::insertText(int position, const QString &texte)
{
    if (!Champ()->isReadOnly())
        Champ()->setText(Champ()->text().insert(Unites(position), texte));
}

void InterfaceChamp::replaceText(int debut, int fin, const QString &texte)
{
    if (!Champ()->isReadOnly())
        Champ()->setText(Champ()->text().replace(Unites(debut), Unites(fin) - Unites(debut), texte));
}
