#pragma once

#include <QString>
#include <QWidget>

class QColor;
class QLabel;
class QLineEdit;
class QPushButton;

// The data folder's page of the settings window: its title, the folder's field and "Choisir…", the diagnosis of
// the folder chosen, the database's move there, the configuration (quillmare.ini) that names it and the restart
// that follows. The window shows the folder in use once its settings are read, takes the path to name from here
// when it saves, and shows in its footer what the page hands it.
class GroupeDonnees : public QWidget
{
    Q_OBJECT

public:
    explicit GroupeDonnees(QWidget *parent = nullptr);

    void BoutonChoisirDonnees_Pressed(QPushButton *bouton);
    void BoutonDeplacerBase_Pressed(QPushButton *bouton);

    void AppliquerTheme();
    // "Choisir…" usable once the settings are read, not while they are.
    void Autoriser(bool autorise);
    // The folder in use shown and diagnosed, as the settings are read.
    void Montrer();

    // The folder in use when the settings were read, as shown.
    const QString &CheminInitial() const { return mCheminInitial; }
    // The folder that a save names: the one chosen, else the one in use.
    QString CheminChoisi() const;

    // Names the data directory in quillmare.ini; `baseVide`: a folder without a database, where the next start
    // creates one.
    bool EcrireConfiguration(
        const QString &chemin, QString *raison = nullptr, bool baseVide = false, const QString &quitte = {});
    // Offers to restart on the folder named; "Plus tard" leaves `texteSiPlusTard` in the window's footer.
    void ProposerRelance(const QString &chemin, const QString &texteSiPlusTard);

Q_SIGNALS:
    // The folder's field changed.
    void Modifie();
    // A text for the window's footer, in its colour.
    void Pied(const QString &texte, const QColor &couleur);
    // The program restarts on the new folder: the window closes accepted, before the application quits.
    void Relance();

private:
    QLabel *mTitre = nullptr;
    QLabel *mLibelle = nullptr;
    QLineEdit *mChamp = nullptr;
    QPushButton *mBoutonChoisir = nullptr;
    QLabel *mDiagnostic = nullptr;
    QPushButton *mBoutonDeplacer = nullptr;

    void Choisir();
    void Diagnostiquer(const QString &dossier);
    void DeplacerBase();
    void Relancer();
    QString FichierBaseCourant() const;
    bool BaseCouranteExiste() const;
    bool MemeRepertoire(const QString &dossier) const;

    QString mCheminInitial;
    QString mRepertoireChoisi; // empty: no folder
};
