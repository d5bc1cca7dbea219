#pragma once

#include <QComboBox>

// A pop-up menu whose closed face shows a long item (a company name) cut at its end with "…", never mid-letter
// or hidden without a sign, with the whole text as its tooltip. The open list shows the items whole.
class ChoixAbrege : public QComboBox
{
public:
    explicit ChoixAbrege(QWidget *parent = nullptr);

    // The text the closed menu shows: the current item's text as it fits the text area of the menu.
    QString TexteAffiche() const;

protected:
    // The tooltip is made again as it is asked for: a menu refilled without its signals has not updated it.
    bool event(QEvent *evenement) override;
    void paintEvent(QPaintEvent *evenement) override;
    void resizeEvent(QResizeEvent *evenement) override;
    void changeEvent(QEvent *evenement) override;

private:
    void MettreAJourInfobulle();
};
