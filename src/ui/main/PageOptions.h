#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"

#include <QList>
#include <QString>
#include <QWidget>

struct CompteReleve;
class QCheckBox;
class QLabel;
class QListWidget;
namespace FormatReleve {
enum class Formats : qint64;
}

// The options page of the main window: the recapitulation of the run about to start (statement format, client
// file, journal, accounts, rules' count), its three options, the count of the statement's operations and the help
// line of the ventilation option. It shows what the window has read; it reads nothing itself.
class PageOptions : public QWidget
{
    Q_OBJECT

public:
    explicit PageOptions(QWidget *parent = nullptr);

    // Fonts and colours of the current light or dark theme.
    void AppliquerTheme();
    // The page's stops, in tab order.
    QList<QWidget *> OrdreTabulation() const;
    // Where the focus goes when the page is shown: its first option that can be changed ("Ventiler les
    // écritures" is disabled for a client file without rules).
    QWidget *PremierControle() const;
    bool Ventiler() const;
    bool SansCentralisation() const;

    // The recapitulation, the ventilation option and its help line for a client file with `nbRegles` rules. With
    // `garderChoix`, a client file that had rules already keeps the user's choice of ventilation.
    void AfficherRecapitulatif(const Dossier &dossier, const JournalBanque &journal, bool garderChoix,
        FormatReleve::Formats format, qint64 nbRegles);
    // The recapitulation while the rules' count is read.
    void AfficherRecapitulatifEnLecture(
        const Dossier &dossier, const JournalBanque &journal, FormatReleve::Formats format);
    // The help line of the ventilation option while the rules' count is not read: that it is read, or why it
    // could not be (`erreur`), and with `lancementDemande` that the run waits for it. Answers the line when it has
    // changed while the run waits (to be said to the user), else nothing.
    QString MontrerLectureRegles(const QString &erreur, bool lancementDemande);
    // The statement's read under way.
    void MontrerLectureFichier();
    // The count of a finished read of the statement (`erreur` when it failed, else `n` operations, `k` of them set
    // aside and `autres` other warnings); true when a run can start on it. A file holding the statements of several
    // `comptes` shows them in a list to choose from, and a run can start once one is chosen (CompteChange).
    bool AfficherDecompte(const QString &erreur, qsizetype n, qsizetype k, qsizetype autres = 0,
        const QList<CompteReleve> &comptes = {});
    // The account chosen in the list (a CompteReleve::Cle), empty when the file holds one account.
    QString Compte() const;
    // The count's text, as shown.
    QString TexteDecompte() const;

    // The recapitulation's text, the rules' count given as shown.
    static QString TexteRecapitulatif(const Dossier &dossier, const JournalBanque &journal,
        FormatReleve::Formats format, const QString &nbRegles);

Q_SIGNALS:
    // An account was chosen in the list: a run can start on it.
    void CompteChange();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void ChoisirCompte();
    static void AppliquerCase(QCheckBox *caseACocher);
    static QString Ligne(const QString &libelle, const QString &valeur);

    QLabel *LibelleRecap = nullptr;
    QLabel *Recapitulatif = nullptr;
    QCheckBox *CaseVentiler = nullptr;
    QCheckBox *CaseExcel = nullptr;
    QCheckBox *CaseSansCentralisation = nullptr;
    QLabel *NbOperations = nullptr;
    QLabel *LibelleComptes = nullptr;
    QListWidget *ListeComptes = nullptr;
    QLabel *AideVentilation = nullptr;
};
