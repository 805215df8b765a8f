#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace lf {

// A list of backend rows for QML views. One role per named top-level field
// and the role `row` for the whole row as a map. A change replaces the whole
// list (a model reset), so a view never sees a half-updated list; values are
// converted for QML only when a view asks for them.
class RowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    RowListModel(QStringList fields, QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const QList<QJsonObject> &rows() const { return m_rows; }
    void setRows(QList<QJsonObject> rows);
    // The rows as a list of maps for QML, built once per published list when
    // first asked for.
    QVariantList variantList() const;

    // The row at `index` as a map; an empty map outside the list.
    Q_INVOKABLE QVariantMap get(int index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QStringList m_fields;
    QList<QJsonObject> m_rows;
    mutable std::optional<QVariantList> m_variantList;
};

} // namespace lf
