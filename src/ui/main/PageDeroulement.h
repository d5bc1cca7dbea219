#pragma once

#include "records/LignesLot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class ListeApercu;
class ListePourcentages;
class ModeleApercu;
class ModeleJournalTraitement;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

// The run page of the main window, a column of rows: the step line and the progress bar, the on-screen log, the
// preview of the entry lines, the totals line with the balance, and the four output buttons. It shows what the
// window's run tells it; the run itself, the outputs' work and what is said to a screen reader stay the window's.
// An output button pressed is said through the page's signals.
class PageDeroulement : public QWidget
{
    Q_OBJECT

public:
    enum class Sortie { Copier, Excel, ApercuPdf, AideImport };

    explicit PageDeroulement(QWidget *parent = nullptr);

    // Fonts and colours of the current light or dark theme.
    void AppliquerTheme();
    // The output buttons as wide as their captions need, at least 220, once the theme's fonts are in place.
    void AjusterLargeurs();
    // The two lists' models, columns and row heights, for the life of the page.
    void PreparerListes();
    // The totals row laid out again for its texts: one row while both texts fit, else the balance under the totals.
    void RepositionnerTraitement();
    // The page's stops, in tab order.
    QList<QWidget *> OrdreTabulation() const;
    // The run's log: where the focus goes when the page is shown and where what the page paints is said.
    QWidget *PremierControle() const;
    QPushButton *BoutonSortie(Sortie sortie) const;
    // The narrowest the page can be: its margins and the row of output buttons.
    int LargeurMinimale() const;

    // A run begins: log, preview and totals emptied, the bar at 0 of `total`, "Préparation…" as its step.
    void Commencer(int total);
    // The step line's text, in the accent, success or error colour (0, 1, 2).
    void DefinirEtape(const QString &texte, int couleur);
    QString Etape() const;
    void DefinirAvancement(int valeur);
    // The bar's busy display while a save commits, with `texte` as the step line; back to counting, the step line
    // shows `derniereEtape` again. Does nothing when the bar already shows what is asked.
    void MontrerValidation(bool validation, const QString &texte, const QString &derniereEtape);
    void MontrerProgression(bool visible);

    // Lines of messages added to the log, with the symbol of `niveau` (0 step, 1 success, 2 warning, 3 error) on
    // the first line of each; the last line selected.
    void Journaliser(const QString &message, qint64 niveau);
    void JournaliserPlusieurs(const QStringList &messages, qint64 niveau);
    // The last message of the log, its lines joined by spaces.
    QString DernierMessage() const;
    void RemplirApercu(const LignesLot &ecritures);
    // The preview let go of its lines.
    void ViderApercu();
    void AfficherTotaux(qsizetype nbLignes, qint64 debit, qint64 credit);
    QString TexteTotaux() const;
    QString TexteEquilibre() const;
    // The four output buttons enabled or not, with the tooltip that says why not.
    void ActiverSorties(bool actif);
    // One output's button back as the others are, once its work under way has ended.
    void RetablirSortie(Sortie sortie);

Q_SIGNALS:
    void CopieDemandee();
    void ExportDemande();
    void ApercuPdfDemande();
    void AideImportDemandee();

protected:
    void resizeEvent(QResizeEvent *evenement) override;

private:
    QLabel *EtapeTexte = nullptr;
    QProgressBar *Progression = nullptr;
    QLabel *LibelleJournalTraitement = nullptr;
    ListePourcentages *JournalTraitement = nullptr;
    QLabel *LibelleApercu = nullptr;
    ListeApercu *Apercu = nullptr;
    QLabel *ApercuVide = nullptr;
    QLabel *Totaux = nullptr;
    QLabel *Equilibre = nullptr;
    QPushButton *BoutonCopier = nullptr;
    QPushButton *BoutonExcel = nullptr;
    QPushButton *BoutonApercuPdf = nullptr;
    QPushButton *BoutonAideImport = nullptr;
    QGridLayout *mRangeeTotaux = nullptr;
    QHBoxLayout *mRangeeSorties = nullptr;
    ModeleJournalTraitement *mModeleJournal = nullptr;
    ModeleApercu *mModeleApercu = nullptr;
    int mTotal = 100; // the bar's maximum while it counts
};
