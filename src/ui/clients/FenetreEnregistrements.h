#pragma once

#include "ui/clients/CadreListe.h"
#include "ui/clients/FenetreListe.h"
#include "ui/clients/LignesEnregistrements.h"
#include "ui/clients/ListeAffichee.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/LectureSansAttente.h"

#include <QList>
#include <functional>
#include <optional>
#include <utility>

// A list window of records of type T: the records read and shown (ListeAffichee) answer the frame's questions on
// the rows (LignesEnregistrements); the window gives the fields its search looks into and the texts of a record's
// cells. A column sorts by its text (case ignored), or by its number for the columns the window names numeric; an
// unknown column sorts as the first.
template <typename T> class FenetreEnregistrements : public FenetreListe
{
public:
    // The list box asks the rows of the records held here: it lets go of them before they go.
    ~FenetreEnregistrements() override { DetacherLignes(); }

    // The records behind the list, for tests and benchmarks: what was read and what is shown, in list order.
    const ListeAffichee<T> &Lignes() const { return mListe; }

protected:
    using CleTri = typename ListeAffichee<T>::CleTri;

    FenetreEnregistrements(Disposition disposition, QList<int> colonnesNumeriques,
        typename ListeAffichee<T>::ChampsRecherches champs, QWidget *parent)
        : FenetreListe(std::move(disposition), mLignes, parent)
        , mListe(
              std::move(champs), [this](const T &element, qint64 colonne) { return Cle(element, colonne); })
        , mLignes(
              mListe, [this](const T &element) { return Cellules(element); },
              [this] { return Cadre().LigneSelectionnee(); }, this, Dispo().Singulier, Dispo().Pluriel)
        , mColonnesNumeriques(std::move(colonnesNumeriques))
    {
    }

    // "Modifier" and "Supprimer" (also a double click) on the selected record; nothing when no row is selected.
    void Modifier() override
    {
        if (const std::optional<T> element = Selection())
            ModifierLigne(*element);
    }
    void Supprimer() override
    {
        if (const std::optional<T> element = Selection())
            SupprimerLigne(*element);
    }
    virtual void ModifierLigne(const T &element) = 0;
    virtual void SupprimerLigne(const T &element) = 0;

    // The reading of the window's records, made on the window's thread from what it shows (the filter) and run
    // on a worker, which may outlive the window: it holds nothing of the window. It answers the records and puts
    // the repository's reason of a failed read into `erreur`.
    using Lecture = std::function<QList<T>(QString &erreur)>;
    virtual Lecture PreparerLecture() const = 0;
    // Read without waiting on the database (LectureSansAttente), the first try on a thread while the window
    // repaints. Once read, the records are ranked by the current sort column and their searched fields
    // normalised on a thread while the window waits (on long texts these are most of a refresh and of the first
    // search keystroke, which then only compare on this thread): the keys read the window's part (the client
    // files' names of the journals' window), which neither changes meanwhile nor may go away.
    bool Lire() override
    {
        struct Lu
        {
            QList<T> Tous;
            QString Erreur;
        };
        return Lecteur().Lire<Lu>(
            [lecture = PreparerLecture()] {
                Lu lu;
                lu.Tous = lecture(lu.Erreur);
                return lu;
            },
            [this](Lu lu, bool tardive) {
                const std::optional<qint64> choisi = IdChoisi();
                const qint64 colonne = mListe.ColonneTri();
                typename ListeAffichee<T>::Preparation preparation;
                AttenteFenetre::AttendreSurFil(this, [this, &lu, &preparation, colonne] {
                    preparation = mListe.Preparer(std::move(lu.Tous), colonne, true);
                });
                mLignes.Charger(std::move(preparation));
                Lue(lu.Erreur, choisi, tardive);
            },
            LectureSansAttente::Place::SurFil);
    }

    // The texts of a record's cells, in column order, as stored.
    virtual QStringList Cellules(const T &element) const = 0;
    // The sort key of a record for a column.
    virtual CleTri Cle(const T &element, qint64 colonne) const
    {
        const QStringList cellules = Cellules(element);
        const qsizetype c = colonne >= 0 && colonne < cellules.size() ? colonne : 0;
        if (mColonnesNumeriques.contains(c))
            return {cellules.value(c).toLongLong(), {}};
        return {0, cellules.value(c)};
    }
    static QString Etat(bool actif) { return actif ? QStringLiteral("Actif") : QStringLiteral("Inactif"); }

    // The record of the selected row, none when no row is selected.
    std::optional<T> Selection() const
    {
        if (const T *element = mLignes.Selection())
            return *element;
        return std::nullopt;
    }

    ListeAffichee<T> mListe;

private:
    LignesEnregistrements<T> mLignes;
    QList<int> mColonnesNumeriques;
};
