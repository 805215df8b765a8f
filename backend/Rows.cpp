/*
 * Converts the data API's JSON rows into typed structs and back. Each fromJson lists a row type's
 * known columns in a static table of Field entries. readRow walks the incoming object once, hands
 * each matching key to its reader, and keeps the whole object in json. The readers never fail: a
 * value of the wrong type becomes an empty string, zero, none or an empty list. Each toJson starts
 * from the kept object and writes the typed fields over it, so columns the struct does not know
 * survive the round trip.
 */
#include "backend/Rows.h"

#include <array>
#include <cmath>
#include <limits>

namespace lf {

namespace {
// Readers of one field's value: a wrong type gives the field's empty value.
QString text(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

std::optional<QString> optText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

std::optional<double> optNumber(const QJsonValue &v)
{
    // Only finite JSON numbers count; a number written as a string, such as "2", gives none.
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return v.toDouble();
    return std::nullopt;
}

double numberOr0(const QJsonValue &v)
{
    return optNumber(v).value_or(0);
}

std::optional<int> optInt(const QJsonValue &v)
{
    const auto d = optNumber(v);
    if (!d)
        return std::nullopt;
    // Truncates toward zero, so 2.9 becomes 2 and -2.9 becomes -2. A value past int's range, such
    // as 3e9, gives none rather than wrapping, and intOr0 then gives 0.
    const double t = std::trunc(*d);
    if (t < double(std::numeric_limits<int>::min()) || t > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(t);
}

int intOr0(const QJsonValue &v)
{
    return optInt(v).value_or(0);
}

bool isTrue(const QJsonValue &v)
{
    // Only a JSON true counts; the string "true" or the number 1 gives false.
    return v.isBool() && v.toBool();
}

template<typename Row>
std::optional<Row> optRow(const QJsonValue &v)
{
    // Null, an array or any other non-object value gives none, so an embedded row that arrived as
    // null reads as absent.
    if (v.isObject())
        return Row::fromJson(v);
    return std::nullopt;
}

// A row type's known fields: the column name and how its value is read.
template<typename Row>
struct Field
{
    // Compared with each object key in readRow, so it must equal the column name exactly, case
    // included.
    QLatin1String key;
    void (*read)(Row &, const QJsonValue &);
};

// `member` is both the column name and the row's member.
#define LF_FIELD(Row, member, reader) \
    Field<Row> { QLatin1String(#member), [](Row &r, const QJsonValue &v) { r.member = reader(v); } }

// Keeps the whole object and reads the known fields in one pass over it
// (looking every field up by name costs about twice as much on long lists).
template<typename Row, std::size_t N>
Row readRow(const QJsonValue &v, const std::array<Field<Row>, N> &fields)
{
    Row r;
    // A non-object gives a default row whose json is empty, so its toJson writes only the typed
    // fields.
    if (!v.isObject())
        return r;
    r.json = v.toObject();
    // Each key is compared with the table's entries in order, and the first match reads it. Keys
    // that no entry names stay only in json. A field missing from the object keeps the member's
    // default.
    for (auto it = r.json.constBegin(), end = r.json.constEnd(); it != end; ++it) {
        const QString key = it.key();
        for (const Field<Row> &f : fields) {
            if (key == f.key) {
                f.read(r, it.value());
                break;
            }
        }
    }
    return r;
}

QJsonValue orNull(const std::optional<QString> &v)
{
    // None is written as JSON null rather than leaving the key out, so the key is always present
    // in the output.
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

template<typename T>
QJsonValue orNullNum(const std::optional<T> &v)
{
    // Widened to double because QJsonValue keeps every number as a double; an int 30 goes out as
    // 30.
    return v ? QJsonValue(double(*v)) : QJsonValue(QJsonValue::Null);
}

template<typename Row>
QJsonValue orNullRow(const std::optional<Row> &v)
{
    return v ? QJsonValue(v->toJson()) : QJsonValue(QJsonValue::Null);
}
} // namespace

NorboldFamily NorboldFamily::fromJson(const QJsonValue &v)
{
    // Built once, on first use; std::array deduces the element type and count from the entries.
    static const std::array fields{
        LF_FIELD(NorboldFamily, id, text),
        LF_FIELD(NorboldFamily, name, text),
    };
    return readRow(v, fields);
}

QJsonObject NorboldFamily::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    return o;
}

Category Category::fromJson(const QJsonValue &v)
{
    static const std::array fields{
        LF_FIELD(Category, id, text),
        LF_FIELD(Category, name, text),
        LF_FIELD(Category, sort_order, numberOr0),
    };
    return readRow(v, fields);
}

QJsonObject Category::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    // sort_order is written only when the source row had it or it is nonzero. A Category made in
    // code with the default 0 therefore gains no key it never had.
    if (json.contains(QLatin1String("sort_order")) || sort_order != 0)
        o.insert(QStringLiteral("sort_order"), sort_order);
    return o;
}

Profile Profile::fromJson(const QJsonValue &v)
{
    static const std::array fields{
        LF_FIELD(Profile, id, text),
        LF_FIELD(Profile, display_name, text),
        LF_FIELD(Profile, avatar_path, optText),
        LF_FIELD(Profile, norbold_family_id, optText),
        LF_FIELD(Profile, updated_at, text),
        LF_FIELD(Profile, norbold_family, optRow<NorboldFamily>),
    };
    return readRow(v, fields);
}

QJsonObject Profile::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("display_name"), display_name);
    o.insert(QStringLiteral("avatar_path"), orNull(avatar_path));
    o.insert(QStringLiteral("norbold_family_id"), orNull(norbold_family_id));
    o.insert(QStringLiteral("updated_at"), updated_at);
    // Writes null when the embedded family is absent. A profile read without that column still
    // gets norbold_family: null on the way back.
    o.insert(QStringLiteral("norbold_family"), orNullRow(norbold_family));
    return o;
}

AuthorRef AuthorRef::fromJson(const QJsonValue &v)
{
    static const std::array fields{
        LF_FIELD(AuthorRef, display_name, text),
        LF_FIELD(AuthorRef, avatar_path, optText),
    };
    return readRow(v, fields);
}

QJsonObject AuthorRef::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("display_name"), display_name);
    o.insert(QStringLiteral("avatar_path"), orNull(avatar_path));
    return o;
}

RecipeTag RecipeTag::fromJson(const QJsonValue &v)
{
    static const std::array fields{
        LF_FIELD(RecipeTag, id, text),
        LF_FIELD(RecipeTag, tag, text),
    };
    return readRow(v, fields);
}

QJsonObject RecipeTag::toJson() const
{
    QJsonObject o = json;
    // An empty id is left out, so a tag built in code without one gains no id key.
    if (!id.isEmpty())
        o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("tag"), tag);
    return o;
}

Ingredient Ingredient::fromJson(const QJsonValue &v)
{
    static const std::array fields{
        LF_FIELD(Ingredient, name, text),
        LF_FIELD(Ingredient, amount, optNumber),
        LF_FIELD(Ingredient, unit, optText),
        LF_FIELD(Ingredient, sort_order, intOr0),
    };
    return readRow(v, fields);
}

QJsonObject Ingredient::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("name"), name);
    // amount and unit follow the same rule as sort_order: they are written when they arrived, even
    // as null, or when they are now set. An amount that arrived and was then cleared goes out as
    // null, not omitted.
    if (json.contains(QLatin1String("amount")) || amount)
        o.insert(QStringLiteral("amount"), orNullNum(amount));
    if (json.contains(QLatin1String("unit")) || unit)
        o.insert(QStringLiteral("unit"), orNull(unit));
    if (json.contains(QLatin1String("sort_order")) || sort_order != 0)
        o.insert(QStringLiteral("sort_order"), sort_order);
    return o;
}

Step Step::fromJson(const QJsonValue &v)
{
    static const std::array fields{
        LF_FIELD(Step, id, text),
        LF_FIELD(Step, instruction, text),
        LF_FIELD(Step, sort_order, intOr0),
    };
    return readRow(v, fields);
}

QJsonObject Step::toJson() const
{
    QJsonObject o = json;
    // As with tags, an empty id is not written; sort_order, unlike Ingredient's, is always
    // written.
    if (!id.isEmpty())
        o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("instruction"), instruction);
    o.insert(QStringLiteral("sort_order"), sort_order);
    return o;
}

Utensil Utensil::fromJson(const QJsonValue &v)
{
    static const std::array fields{
        LF_FIELD(Utensil, name, text),
    };
    return readRow(v, fields);
}

QJsonObject Utensil::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("name"), name);
    return o;
}

FavoriteCount FavoriteCount::fromJson(const QJsonValue &v)
{
    static const std::array fields{
        LF_FIELD(FavoriteCount, count, intOr0),
    };
    return readRow(v, fields);
}

QJsonObject FavoriteCount::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("count"), count);
    return o;
}

RecipeSummary RecipeSummary::fromJson(const QJsonValue &v)
{
    // Nested lists go through rowsFromJson, so a tags value that is not an array reads as an empty
    // list. favorites_count is read as well when the server sends it.
    static const std::array fields{
        LF_FIELD(RecipeSummary, id, text),
        LF_FIELD(RecipeSummary, title, text),
        LF_FIELD(RecipeSummary, description, optText),
        LF_FIELD(RecipeSummary, image_path, optText),
        LF_FIELD(RecipeSummary, prep_time_minutes, optInt),
        LF_FIELD(RecipeSummary, servings, intOr0),
        LF_FIELD(RecipeSummary, created_at, text),
        LF_FIELD(RecipeSummary, category, optRow<Category>),
        LF_FIELD(RecipeSummary, tags, rowsFromJson<RecipeTag>),
        LF_FIELD(RecipeSummary, ingredients, rowsFromJson<Ingredient>),
        LF_FIELD(RecipeSummary, author, optRow<AuthorRef>),
        LF_FIELD(RecipeSummary, recipe_favorite_counts, rowsFromJson<FavoriteCount>),
        LF_FIELD(RecipeSummary, favorites_count, intOr0),
    };
    return readRow(v, fields);
}

QJsonObject RecipeSummary::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("description"), orNull(description));
    o.insert(QStringLiteral("image_path"), orNull(image_path));
    // prep_time_minutes goes out as a number or null. A value truncated on read, such as 12.5 read
    // as 12, is written back as 12.
    o.insert(QStringLiteral("prep_time_minutes"), orNullNum(prep_time_minutes));
    o.insert(QStringLiteral("servings"), servings);
    o.insert(QStringLiteral("created_at"), created_at);
    o.insert(QStringLiteral("category"), orNullRow(category));
    o.insert(QStringLiteral("tags"), rowsToJson(tags));
    o.insert(QStringLiteral("ingredients"), rowsToJson(ingredients));
    o.insert(QStringLiteral("author"), orNullRow(author));
    o.insert(QStringLiteral("recipe_favorite_counts"), rowsToJson(recipe_favorite_counts));
    o.insert(QStringLiteral("favorites_count"), favorites_count);
    return o;
}

RecipeDetail RecipeDetail::fromJson(const QJsonValue &v)
{
    // Same reading rules as RecipeSummary, plus steps, utensils and is_favorited; is_favorited is
    // true only for a JSON true.
    static const std::array fields{
        LF_FIELD(RecipeDetail, id, text),
        LF_FIELD(RecipeDetail, title, text),
        LF_FIELD(RecipeDetail, description, optText),
        LF_FIELD(RecipeDetail, image_path, optText),
        LF_FIELD(RecipeDetail, prep_time_minutes, optInt),
        LF_FIELD(RecipeDetail, servings, intOr0),
        LF_FIELD(RecipeDetail, category_id, optText),
        LF_FIELD(RecipeDetail, author_id, text),
        LF_FIELD(RecipeDetail, created_at, text),
        LF_FIELD(RecipeDetail, updated_at, text),
        LF_FIELD(RecipeDetail, category, optRow<Category>),
        LF_FIELD(RecipeDetail, ingredients, rowsFromJson<Ingredient>),
        LF_FIELD(RecipeDetail, steps, rowsFromJson<Step>),
        LF_FIELD(RecipeDetail, tags, rowsFromJson<RecipeTag>),
        LF_FIELD(RecipeDetail, utensils, rowsFromJson<Utensil>),
        LF_FIELD(RecipeDetail, author, optRow<AuthorRef>),
        LF_FIELD(RecipeDetail, recipe_favorite_counts, rowsFromJson<FavoriteCount>),
        LF_FIELD(RecipeDetail, favorites_count, intOr0),
        LF_FIELD(RecipeDetail, is_favorited, isTrue),
    };
    return readRow(v, fields);
}

QJsonObject RecipeDetail::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("description"), orNull(description));
    o.insert(QStringLiteral("image_path"), orNull(image_path));
    o.insert(QStringLiteral("prep_time_minutes"), orNullNum(prep_time_minutes));
    o.insert(QStringLiteral("servings"), servings);
    o.insert(QStringLiteral("category_id"), orNull(category_id));
    o.insert(QStringLiteral("author_id"), author_id);
    o.insert(QStringLiteral("created_at"), created_at);
    o.insert(QStringLiteral("updated_at"), updated_at);
    o.insert(QStringLiteral("category"), orNullRow(category));
    o.insert(QStringLiteral("ingredients"), rowsToJson(ingredients));
    o.insert(QStringLiteral("steps"), rowsToJson(steps));
    o.insert(QStringLiteral("tags"), rowsToJson(tags));
    o.insert(QStringLiteral("utensils"), rowsToJson(utensils));
    o.insert(QStringLiteral("author"), orNullRow(author));
    o.insert(QStringLiteral("recipe_favorite_counts"), rowsToJson(recipe_favorite_counts));
    o.insert(QStringLiteral("favorites_count"), favorites_count);
    // is_favorited and favorites_count are always written, so a detail that came without them
    // gains false and 0.
    o.insert(QStringLiteral("is_favorited"), is_favorited);
    return o;
}

Comment Comment::fromJson(const QJsonValue &v)
{
    static const std::array fields{
        LF_FIELD(Comment, id, text),
        LF_FIELD(Comment, recipe_id, text),
        LF_FIELD(Comment, author_id, text),
        LF_FIELD(Comment, content, text),
        LF_FIELD(Comment, created_at, text),
        LF_FIELD(Comment, author, optRow<AuthorRef>),
    };
    return readRow(v, fields);
}

QJsonObject Comment::toJson() const
{
    // Every typed column is written, so a comment whose created_at was missing goes out with
    // created_at set to "".
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("recipe_id"), recipe_id);
    o.insert(QStringLiteral("author_id"), author_id);
    o.insert(QStringLiteral("content"), content);
    o.insert(QStringLiteral("created_at"), created_at);
    o.insert(QStringLiteral("author"), orNullRow(author));
    return o;
}

#undef LF_FIELD

} // namespace lf
