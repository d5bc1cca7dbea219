#pragma once

#include "ui/settings/PageParametres.h"

class Parametre;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The processing, the second of the settings window's general pages, below the data folder in the right column:
// the Excel export folder, the retention of entry details, the two processing options and the label of the
// centralisation lines. It fills its fields from the settings row as read and copies them back into the row for
// the window's save.
class PageTraitement : public PageParametres
{
    Q_OBJECT

public:
    explicit PageTraitement(QWidget *parent = nullptr);

    QLineEdit *ChampRepertoireExport() const { return mExport; }
    QPushButton *BoutonChoisirExport() const { return mChoisirExport; }
    QLineEdit *ChampRetention() const { return mRetention; }
    QCheckBox *CaseIgnorerAccents() const { return mAccents; }
    QCheckBox *CaseIgnorerNuls() const { return mNuls; }
    QLineEdit *ChampLibelleCentralisation() const { return mCentralisation; }

    void BoutonChoisirExport_Pressed(QPushButton *bouton);

    void AppliquerTheme() override;
    void Charger(const Parametre &parametrage);
    // Read-only, and the buttons waiting, while the settings row is read.
    void MontrerLecture(bool enCours);
    // Why the fields cannot be saved as they are (the retention), the focus given to the field at fault; empty
    // when they can.
    QString Verifier() const;
    // The fields into the row, once Verifier has accepted them.
    void Appliquer(Parametre &parametrage) const;

    // Reads a retention in whole months, 0 to 600, digits only (blanks around allowed); false leaves `valeur`.
    static bool EntierDepuisTexte(const QString &texte, qint64 &valeur);

private:
    QLabel *mLibelleExport = nullptr;
    QLineEdit *mExport = nullptr;
    QPushButton *mChoisirExport = nullptr;
    QLabel *mLibelleRetention = nullptr;
    QLineEdit *mRetention = nullptr;
    QCheckBox *mAccents = nullptr;
    QCheckBox *mNuls = nullptr;
    QLabel *mLibelleCentralisation = nullptr;
    QLineEdit *mCentralisation = nullptr;
};
