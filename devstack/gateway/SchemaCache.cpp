/*
 * Loads a picture of one schema from pg_catalog through four queries and answers lookups on it.
 * Each query returns a single JSON array that queryJson parses. load must run before any lookup.
 * It clears every map first, and the pointers handed out by relation and functions point into
 * those maps, so they stay valid only until the next load. Foreign keys are collected from
 * constraints and then copied onto view columns that depend on a base-table column of the same
 * name. Functions are kept per name as a list, so overloads share one entry.
 */
#include "devstack/gateway/SchemaCache.h"

#include "devstack/gateway/Db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lf::devstack {

// Linear search in column order. With duplicate names the first wins, and nullptr means the
// relation has no such column.
const Column *Relation::column(const QString &name) const
{
    for (const Column &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// Compares as sets of names, ignoring order. With uniqueSets holding ["b","a"],
// isUnique({"a","b"}) is true but isUnique({"a"}) is false, because only an exact match counts and
// a superset of a unique set does not. Sorting both sides also matters because the catalog query
// does not order the index columns.
bool Relation::isUnique(const QStringList &cols) const
{
    QStringList wanted = cols;
    wanted.sort();
    for (QStringList set : uniqueSets) {
        set.sort();
        if (set == wanted)
            return true;
    }
    return false;
}

const Relation *SchemaCache::relation(const QString &name) const
{
    auto it = m_relations.constFind(name);
    return it == m_relations.constEnd() ? nullptr : &it.value();
}

QList<const Function *> SchemaCache::functions(const QString &name) const
{
    QList<const Function *> out;
    auto it = m_functions.constFind(name);
    if (it != m_functions.constEnd()) {
        for (const Function &f : it.value())
            out.append(&f);
    }
    return out;
}

// Each catalog query aggregates its rows into one JSON array in row 0, column 0, coalesced to '[]'
// so an empty schema yields an empty array. On failure it returns an empty array and sets *error,
// which is how load detects failure, so the string passed in must be non-null and start empty.
static QJsonArray queryJson(Db &db, const QByteArray &sql, const QString &schema, QString *error)
{
    PgResult r = db.exec(sql, {schema.toUtf8()});
    if (!r.ok) {
        *error = r.error.message;
        return {};
    }
    return QJsonDocument::fromJson(r.cell(0, 0)).array();
}

static QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &item : v.toArray())
        out.append(item.toString());
    return out;
}

// Steps run in a fixed order. Relations come first because the view step looks views up with
// relation(), and foreign keys come next because the view step copies them. A failing query
// returns false, with the maps holding only what earlier steps added.
bool SchemaCache::load(Db &db, const QString &schema, QString *error)
{
    m_schema = schema;
    m_relations.clear();
    m_foreignKeys.clear();
    m_functions.clear();

    // Kinds r, v, m, p and f are read, and only v and m count as views. Columns leave out system
    // columns (attnum 0 or less) and dropped ones and keep their table order. Unique sets come
    // from unique indexes that have no WHERE predicate.
    const QJsonArray rels = queryJson(db, R"SQL(
SELECT coalesce(json_agg(json_build_object(
  'name', c.relname, 'view', c.relkind IN ('v', 'm'),
  'columns', (SELECT json_agg(json_build_object('name', a.attname, 'type', format_type(a.atttypid, a.atttypmod)) ORDER BY a.attnum)
              FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped),
  'unique', (SELECT coalesce(json_agg((SELECT json_agg(a.attname) FROM pg_attribute a
                                       WHERE a.attrelid = c.oid AND a.attnum = ANY (i.indkey))), '[]')
             FROM pg_index i WHERE i.indrelid = c.oid AND i.indisunique AND i.indpred IS NULL))), '[]')
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname = $1 AND c.relkind IN ('r', 'v', 'm', 'p', 'f')
)SQL", schema, error);
    if (!error->isEmpty())
        return false;
    for (const QJsonValue &v : rels) {
        const QJsonObject o = v.toObject();
        Relation rel;
        rel.name = o.value(QLatin1String("name")).toString();
        rel.isView = o.value(QLatin1String("view")).toBool();
        for (const QJsonValue &c : o.value(QLatin1String("columns")).toArray()) {
            rel.columns.append({c.toObject().value(QLatin1String("name")).toString(),
                                c.toObject().value(QLatin1String("type")).toString()});
        }
        for (const QJsonValue &u : o.value(QLatin1String("unique")).toArray())
            rel.uniqueSets.append(strings(u));
        m_relations.insert(rel.name, rel);
    }

    // Only keys whose two ends both lie in this schema are read. WITH ORDINALITY keeps each column
    // list in constraint order, so fromColumns[i] refers to toColumns[i].
    const QJsonArray fks = queryJson(db, R"SQL(
SELECT coalesce(json_agg(json_build_object(
  'name', con.conname, 'from', src.relname, 'to', tgt.relname,
  'fromColumns', (SELECT json_agg(a.attname ORDER BY k.o) FROM unnest(con.conkey) WITH ORDINALITY k(n, o)
                  JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.n),
  'toColumns', (SELECT json_agg(a.attname ORDER BY k.o) FROM unnest(con.confkey) WITH ORDINALITY k(n, o)
                JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.n))), '[]')
FROM pg_constraint con
JOIN pg_class src ON src.oid = con.conrelid JOIN pg_namespace ns ON ns.oid = src.relnamespace
JOIN pg_class tgt ON tgt.oid = con.confrelid JOIN pg_namespace nt ON nt.oid = tgt.relnamespace
WHERE con.contype = 'f' AND ns.nspname = $1 AND nt.nspname = $1
)SQL", schema, error);
    if (!error->isEmpty())
        return false;
    for (const QJsonValue &v : fks) {
        const QJsonObject o = v.toObject();
        m_foreignKeys.append({o.value(QLatin1String("name")).toString(), o.value(QLatin1String("from")).toString(),
                              strings(o.value(QLatin1String("fromColumns"))), o.value(QLatin1String("to")).toString(),
                              strings(o.value(QLatin1String("toColumns")))});
    }

    // Views: the base-table columns each view's rule depends on. A view
    // column that carries the name of such a column inherits its
    // single-column foreign keys.
    const QJsonArray deps = queryJson(db, R"SQL(
SELECT coalesce(json_agg(DISTINCT jsonb_build_object('view', v.relname, 'table', t.relname, 'column', a.attname)), '[]')
FROM pg_rewrite r
JOIN pg_class v ON v.oid = r.ev_class JOIN pg_namespace nv ON nv.oid = v.relnamespace
JOIN pg_depend d ON d.classid = 'pg_rewrite'::regclass AND d.objid = r.oid
                AND d.refclassid = 'pg_class'::regclass AND d.refobjsubid > 0
JOIN pg_class t ON t.oid = d.refobjid AND t.oid <> v.oid
JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid
WHERE v.relkind IN ('v', 'm') AND nv.nspname = $1
)SQL", schema, error);
    if (!error->isEmpty())
        return false;
    // A snapshot of the constraint keys, taken because the loop appends to m_foreignKeys. Only
    // these keys may be copied, so a view built on another view inherits nothing through it.
    const QList<ForeignKey> baseKeys = m_foreignKeys;
    for (const QJsonValue &v : deps) {
        const QJsonObject o = v.toObject();
        const QString view = o.value(QLatin1String("view")).toString();
        const QString table = o.value(QLatin1String("table")).toString();
        const QString column = o.value(QLatin1String("column")).toString();
        const Relation *rel = relation(view);
        // Dependencies on columns that the view does not show under the same name are skipped.
        if (!rel || !rel->column(column))
            continue;
        for (const ForeignKey &fk : baseKeys) {
            // Only single-column keys carry over. Example: a view depends on orders.customer_id,
            // and orders(customer_id) references customers(id). If the view has a customer_id
            // column, it gains a key of the same name from the view to customers.
            if (fk.from == table && fk.fromColumns == QStringList{column})
                m_foreignKeys.append({fk.name, view, fk.fromColumns, fk.to, fk.toColumns});
        }
    }

    // Only plain functions (prokind 'f') are read. argNames is cut to the first pronargs names,
    // and argTypes lists the input argument types in order.
    const QJsonArray fns = queryJson(db, R"SQL(
SELECT coalesce(json_agg(json_build_object(
  'name', p.proname,
  'argNames', coalesce(p.proargnames[1:p.pronargs], ARRAY[]::text[]),
  'argTypes', (SELECT coalesce(json_agg(format_type(t.x, NULL) ORDER BY t.o), '[]')
               FROM unnest(p.proargtypes::oid[]) WITH ORDINALITY t(x, o)),
  'nargs', p.pronargs, 'ndefaults', p.pronargdefaults,
  'returnType', format_type(p.prorettype, NULL), 'returnsSet', p.proretset,
  'composite', (SELECT typtype = 'c' OR p.prorettype = 'record'::regtype FROM pg_type WHERE oid = p.prorettype),
  'volatile', p.provolatile = 'v')), '[]')
FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
WHERE n.nspname = $1 AND p.prokind = 'f'
)SQL", schema, error);
    if (!error->isEmpty())
        return false;
    for (const QJsonValue &v : fns) {
        const QJsonObject o = v.toObject();
        Function f;
        f.name = o.value(QLatin1String("name")).toString();
        const QStringList names = strings(o.value(QLatin1String("argNames")));
        const QStringList types = strings(o.value(QLatin1String("argTypes")));
        const int nargs = o.value(QLatin1String("nargs")).toInt();
        const int ndefaults = o.value(QLatin1String("ndefaults")).toInt();
        // A function is kept only when every input argument has a non-empty name. One with no
        // arguments passes, since zero names match zero arguments.
        bool named = names.size() == nargs;
        // Defaults belong to the trailing arguments: with nargs 3 and ndefaults 1, only index 2
        // gets hasDefault.
        for (int i = 0; i < nargs && named; ++i) {
            if (names[i].isEmpty())
                named = false;
            else
                f.args.append({names[i], types.value(i), i >= nargs - ndefaults});
        }
        if (!named)
            continue;   // only functions with named parameters are callable
        f.returnType = o.value(QLatin1String("returnType")).toString();
        f.returnsSet = o.value(QLatin1String("returnsSet")).toBool();
        // Compares the format_type text, so it matches exactly the spelling void.
        f.returnsVoid = f.returnType == QLatin1String("void");
        f.returnsComposite = o.value(QLatin1String("composite")).toBool();
        f.isVolatile = o.value(QLatin1String("volatile")).toBool();
        // Overloads of one name accumulate in the same list, in catalog order.
        m_functions[f.name].append(f);
    }
    return true;
}

} // namespace lf::devstack
