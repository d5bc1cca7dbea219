#include "ui/main/ModeleApercu.h"

#include "outputs/ExportEcritures.h"
#include "records/NormalisationTexte.h"

ModeleApercu::ModeleApercu(QObject *parent)
    : QAbstractTableModel(parent)
    , mTitres(1)
{
}

int ModeleApercu::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mLignes.size());
}

int ModeleApercu::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mTitres.size());
}

QVariant ModeleApercu::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return NormalisationTexte::TexteAffichable(Texte(index.row(), index.column()));
    return {};
}

QVariant ModeleApercu::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= mTitres.size())
        return {};
    return mTitres[section];
}

void ModeleApercu::DefinirTitres(const QStringList &titres)
{
    beginResetModel();
    mTitres = titres;
    endResetModel();
}

void ModeleApercu::Remplacer(const QList<LigneEcriture> &lignes)
{
    beginResetModel();
    mLignes = lignes;
    endResetModel();
}

QString ModeleApercu::Texte(int ligne, int colonne) const
{
    if (ligne < 0 || ligne >= mLignes.size())
        return {};
    const QStringList champs = ExportEcritures::ChampsLigne(mLignes[ligne]);
    return colonne >= 0 && colonne < champs.size() ? champs[colonne] : QString();
}
