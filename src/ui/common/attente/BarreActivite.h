#pragma once

#include <QProgressBar>

// A progress bar that also shows that work which tells nothing for seconds is alive (a commit behind a busy disk):
// Occuper puts it in its busy display, which the style animates by itself as long as it lasts, with a text on the
// bar (a plain bar shows no text in that display); Compter puts it back to counting.
class BarreActivite : public QProgressBar
{
public:
    explicit BarreActivite(QWidget *parent = nullptr);

    // The busy display with `texte` on the bar (when the bar shows its text).
    void Occuper(const QString &texte);
    // Counting again, from 0 to `maximum`, with `format` as the text (QProgressBar::setFormat).
    void Compter(int maximum, const QString &format);
    bool Occupee() const;

    QString text() const override;

private:
    QString mTexteOccupee;
};
