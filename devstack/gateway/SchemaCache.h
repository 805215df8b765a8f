#pragma once
// What the data API knows of the exposed schema, read from pg_catalog:
// relations with their columns, foreign keys (views inherit those of the
// base-table columns they show under the same name), unique column sets,
// and the callable functions.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace lf::devstack {

class Db;

struct Column {
    QString name;
    QString type;   // format_type() text
};

struct Relation {
    QString name;
    bool isView = false;
    QList<Column> columns;
    QList<QStringList> uniqueSets;   // primary key and unique indexes

    const Column *column(const QString &name) const;
    bool isUnique(const QStringList &columns) const;
};

struct ForeignKey {
    QString name;
    QString from;
    QStringList fromColumns;
    QString to;
    QStringList toColumns;
};

struct FunctionArg {
    QString name;
    QString type;
    bool hasDefault = false;
};

struct Function {
    QString name;
    QList<FunctionArg> args;
    QString returnType;
    bool returnsSet = false;
    bool returnsVoid = false;
    bool returnsComposite = false;
    bool isVolatile = true;
};

class SchemaCache {
public:
    bool load(Db &db, const QString &schema, QString *error);

    const QString &schema() const { return m_schema; }
    const Relation *relation(const QString &name) const;
    const QList<ForeignKey> &foreignKeys() const { return m_foreignKeys; }
    QList<const Function *> functions(const QString &name) const;

private:
    QString m_schema;
    QHash<QString, Relation> m_relations;
    QList<ForeignKey> m_foreignKeys;
    QHash<QString, QList<Function>> m_functions;
};

} // namespace lf::devstack
