/*
 * Keeps the on-screen processing log as a list of (symbol, text) pairs and shows it as a
 * two-column table, with the symbol in column 0 and the text in column 1, both passed through
 * TexteAffichable for display. Ajouter appends rows with row-insertion notices, so a view adds
 * only the new rows, while Vider resets the whole model.
 */
#include "ui/main/ModeleJournalTraitement.h"

#include "records/NormalisationTexte.h"

int ModeleJournalTraitement::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mLignes.size());
}

int ModeleJournalTraitement::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ModeleJournalTraitement::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return NormalisationTexte::TexteAffichable(Texte(index.row(), index.column()));
}

QVariant ModeleJournalTraitement::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("Niveau");
    if (section == 1)
        return QStringLiteral("Message");
    return {};
}

void ModeleJournalTraitement::Vider()
{
    beginResetModel();
    mLignes.clear();
    endResetModel();
}

void ModeleJournalTraitement::Ajouter(const QList<std::pair<QString, QString>> &lignes)
{
    // An empty batch returns at once, since beginInsertRows would otherwise get a last row lower
    // than its first.
    if (lignes.isEmpty())
        return;
    // With 5 rows held and 3 added, rows 5 to 7 are announced, before the list changes as the
    // insertion contract requires.
    const int premiere = static_cast<int>(mLignes.size());
    beginInsertRows(QModelIndex(), premiere, premiere + static_cast<int>(lignes.size()) - 1);
    mLignes.append(lignes);
    endInsertRows();
}

QString ModeleJournalTraitement::Texte(int ligne, int colonne) const
{
    if (ligne < 0 || ligne >= mLignes.size())
        return {};
    const auto &[symbole, texte] = mLignes[ligne];
    return colonne == 0 ? symbole : colonne == 1 ? texte : QString();
}
