/*
 * A combo box that draws its current text shortened to fit its edit field. The full text becomes
 * the tooltip only when that text was shortened. The tooltip is recomputed when the index, size,
 * font or style changes, and just before a tooltip is shown.
 */
#include "ui/common/apparence/ChoixAbrege.h"

#include "ui/common/apparence/TexteAbrege.h"

#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

ChoixAbrege::ChoixAbrege(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] { MettreAJourInfobulle(); });
}

QString ChoixAbrege::TexteAffiche() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Width available for the label, as the current style lays out the edit field.
    const QRect zone
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the label one pixel in from each side of that area.
    return TexteAbrege::Couper(currentText(), fontMetrics(), zone.width() - 2);
}

bool ChoixAbrege::event(QEvent *evenement)
{
    if (evenement->type() == QEvent::ToolTip)
        MettreAJourInfobulle();
    return QComboBox::event(evenement);
}

void ChoixAbrege::paintEvent(QPaintEvent *)
{
    QStylePainter peintre(this);
    peintre.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and button are drawn from the unaltered option; only the label below gets the
    // shortened text.
    peintre.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no current item (index -1), the label text the option already holds is drawn unchanged.
    if (currentIndex() >= 0)
        option.currentText = TexteAffiche();
    peintre.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ChoixAbrege::resizeEvent(QResizeEvent *evenement)
{
    QComboBox::resizeEvent(evenement);
    MettreAJourInfobulle();
}

void ChoixAbrege::changeEvent(QEvent *evenement)
{
    QComboBox::changeEvent(evenement);
    if (evenement->type() == QEvent::FontChange || evenement->type() == QEvent::StyleChange)
        MettreAJourInfobulle();
}

void ChoixAbrege::MettreAJourInfobulle()
{
    const QString texte = currentText();
    // An empty tooltip when the whole text fits. For example, a text shortened to fit a narrow box
    // gets itself as its tooltip until the box is widened enough to show it whole.
    setToolTip(TexteAffiche() == texte ? QString() : texte);
}
