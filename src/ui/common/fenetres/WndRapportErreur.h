#pragma once

#include "ui/common/fenetres/DialogueOuvrant.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The error-report window: a French message for the user, the technical report on request (the window grows to
// show it), a button that copies the report to the clipboard and one that opens the log file. Created for one
// error, prepared, shown modally, discarded.
class WndRapportErreur : public DialogueOuvrant
{
    Q_OBJECT

public:
    // Heights of the window without and with the technical detail.
    static constexpr int kHauteurCompacte = 250;
    static constexpr int kHauteurDetail = 430;

    explicit WndRapportErreur(QWidget *parent = nullptr);

    // The user message and the technical report, kept until the window closes. Call before showing the window.
    void Preparer(const QString &message, const QString &detail);

    QLabel *TitreErreur() const { return mTitreErreur; }
    QLabel *MessageUtilisateur() const { return mMessageUtilisateur; }
    QCheckBox *CaseDetail() const { return mCaseDetail; }
    QPlainTextEdit *ZoneDetail() const { return mZoneDetail; }
    QPushButton *BoutonCopier() const { return mBoutonCopier; }
    QPushButton *BoutonJournal() const { return mBoutonJournal; }
    QPushButton *BoutonFermer() const { return mBoutonFermer; }

    void CaseDetail_ValueChanged();
    void BoutonCopier_Pressed();
    void BoutonJournal_Pressed();
    void BoutonFermer_Pressed();
    // Runs once, when the window is first shown: title, colours, compact height, theme, texts.
    void Event_Opening() override;

private:
    void AppliquerTheme();
    // Places the three buttons for the given window height.
    void DescendreBoutons(qint64 hauteur);
    void DefinirHauteur(int hauteur);

    QString mMessage;
    QString mDetail;

    QLabel *mTitreErreur = nullptr;
    QLabel *mMessageUtilisateur = nullptr;
    QCheckBox *mCaseDetail = nullptr;
    QPlainTextEdit *mZoneDetail = nullptr;
    QPushButton *mBoutonCopier = nullptr;
    QPushButton *mBoutonJournal = nullptr;
    QPushButton *mBoutonFermer = nullptr;
};
