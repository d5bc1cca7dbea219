#include "ui/clients/ModeleTableau.h"

#include "records/NormalisationTexte.h"

ModeleTableau::ModeleTableau(QStringList entetes, NombreLignes nombre, TexteCellule texte, QObject *parent)
    : QAbstractTableModel(parent)
    , mEntetes(std::move(entetes))
    , mNombre(std::move(nombre))
    , mTexte(std::move(texte))
{
}

void ModeleTableau::Recharger()
{
    beginResetModel();
    endResetModel();
}

int ModeleTableau::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mNombre());
}

int ModeleTableau::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mEntetes.size());
}

QVariant ModeleTableau::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // The view lays out a cell's whole text to measure and elide it at every paint: of a long text it gets only
    // the beginning, more than the widest column holds in the narrowest letters, followed by "…" (should the
    // beginning fit, the cut still shows). The cut never splits a surrogate pair.
    QString texte = mTexte(index.row(), index.column());
    if (texte.size() > CaracteresAffiches) {
        qsizetype longueur = CaracteresAffiches;
        if (texte.at(longueur - 1).isHighSurrogate())
            --longueur;
        texte = texte.left(longueur) + u'…';
    }
    // Shown as it reads: a control character in a stored name neither breaks the row nor reorders its text.
    return NormalisationTexte::TexteAffichable(texte);
}

QVariant ModeleTableau::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= mEntetes.size())
        return {};
    return mEntetes.at(section);
}
