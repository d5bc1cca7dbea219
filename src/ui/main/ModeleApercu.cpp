#include "ui/main/ModeleApercu.h"

#include "outputs/ExportEcritures.h"
#include "records/NormalisationTexte.h"

#include <QTimer>
#include <algorithm>

ModeleApercu::ModeleApercu(QObject *parent)
    : QAbstractTableModel(parent)
    , mTitres(1)
    , mSuite(new QTimer(this))
{
    mSuite->setInterval(0);
    connect(mSuite, &QTimer::timeout, this, [this] { AjouterTranche(); });
}

int ModeleApercu::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mNbRangees);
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
    mSuite->stop();
    beginResetModel();
    mLignes = lignes;
    mNbRangees = std::min(mLignes.size(), kLignesParTranche);
    endResetModel();
    if (mNbRangees < mLignes.size())
        mSuite->start();
}

bool ModeleApercu::EnCours() const
{
    return mNbRangees < mLignes.size();
}

void ModeleApercu::AjouterTranche()
{
    const qsizetype fin = std::min(mLignes.size(), mNbRangees + kLignesParTranche);
    if (fin > mNbRangees) {
        beginInsertRows({}, static_cast<int>(mNbRangees), static_cast<int>(fin - 1));
        mNbRangees = fin;
        endInsertRows();
    }
    if (mNbRangees >= mLignes.size())
        mSuite->stop();
}

QString ModeleApercu::Texte(int ligne, int colonne) const
{
    if (ligne < 0 || ligne >= mNbRangees)
        return {};
    const QStringList champs = ExportEcritures::ChampsLigne(mLignes[ligne]);
    return colonne >= 0 && colonne < champs.size() ? champs[colonne] : QString();
}
