#pragma once

#include "visits/codeddictionary.h"
#include "visits/pricecatalogue.h"

#include <QAbstractTableModel>

namespace vortan::visits {

// The price catalogue's grid: code, description, net and gross price.
class CatalogueModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(const QList<CatalogueEntry> &entries);
    const QList<CatalogueEntry> &entries() const { return m_entries; }
    int rowOfEntry(int id) const; // -1 when not listed

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<CatalogueEntry> m_entries;
};

// The dictionary of one kind: description, code, ICD-9-CM code.
class DictionaryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(const QList<DictionaryEntry> &entries);
    const QList<DictionaryEntry> &entries() const { return m_entries; }
    int rowOfEntry(int id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<DictionaryEntry> m_entries;
};

} // namespace vortan::visits
