/*
 * Holds JSON rows for QML views, exposing each configured field as its own role and the whole row
 * under row. setRows replaces everything inside a model reset and drops the cached map list, which
 * variantList rebuilds on the next request.
 */
#include "state/stores/RowListModel.h"

namespace lf {

namespace {
// Field i gets role UserRole+2+i, e.g. the third field gets UserRole+4; data and roleNames must
// use the same scheme.
constexpr int RowRole = Qt::UserRole + 1;
constexpr int FirstFieldRole = Qt::UserRole + 2;
} // namespace

RowListModel::RowListModel(QStringList fields, QObject *parent)
    : QAbstractListModel(parent), m_fields(std::move(fields))
{
}

void RowListModel::setRows(QList<QJsonObject> rows)
{
    // The sizes are compared before the move, and countChanged fires only when they differ.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    m_variantList.reset();
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QVariantList RowListModel::variantList() const
{
    if (!m_variantList) {
        QVariantList list;
        list.reserve(m_rows.size());
        for (const QJsonObject &r : m_rows)
            list.append(r.toVariantMap());
        m_variantList = std::move(list);
    }
    return *m_variantList;
}

QVariantMap RowListModel::get(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    return m_rows.at(index).toVariantMap();
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QJsonObject &row = m_rows.at(index.row());
    if (role == RowRole)
        return row.toVariantMap();
    const int field = role - FirstFieldRole;
    if (field < 0 || field >= m_fields.size())
        return {};
    // A field missing from the row gives an invalid QVariant.
    return row.value(m_fields.at(field)).toVariant();
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    names.insert(RowRole, "row");
    for (int i = 0; i < m_fields.size(); ++i)
        names.insert(FirstFieldRole + i, m_fields.at(i).toUtf8());
    return names;
}

} // namespace lf
