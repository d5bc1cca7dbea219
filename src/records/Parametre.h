#pragma once

#include <QString>
#include <QtGlobal>

// The firm's settings: one stored row, always Id 1.
class Parametre
{
public:
    bool AssistantTermine = false;
    qint64 Id = 1;
    bool IgnorerAccents = true;
    bool IgnorerMontantsNuls = true;
    QString LibelleCentralisation = QStringLiteral("Centralisation Banque");
    bool ModeReseau = false;
    QString ModifieLe;
    QString MotDePasseHash; // hexadecimal, empty without a password
    QString MotDePasseSel;  // hexadecimal, empty without a password
    QString RaisonSociale;
    QString RepertoireExport;
    qint64 RetentionEcrituresMois = 12; // 0 keeps the entry lines without limit

    // Field by field, so that tests compare whole records.
    bool operator==(const Parametre &) const = default;

    bool ConservationIllimitee() const { return RetentionEcrituresMois <= 0; }
    // True when both the hash and the salt are non-blank.
    bool MotDePasseDefini() const;
    // "" when valid, else the first failing French message.
    QString Valider() const;
};
