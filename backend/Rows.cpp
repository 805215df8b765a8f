#include "backend/Rows.h"

#include <cmath>
#include <limits>

namespace lf {

namespace {
QJsonObject obj(const QJsonValue &v)
{
    return v.isObject() ? v.toObject() : QJsonObject();
}

QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

std::optional<QString> optText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

std::optional<double> optNumber(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return v.toDouble();
    return std::nullopt;
}

std::optional<int> optInt(const QJsonObject &o, const char *key)
{
    const auto d = optNumber(o, key);
    if (!d)
        return std::nullopt;
    const double t = std::trunc(*d);
    if (t < double(std::numeric_limits<int>::min()) || t > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(t);
}

int intOr0(const QJsonObject &o, const char *key)
{
    return optInt(o, key).value_or(0);
}

template<typename Row>
std::optional<Row> optRow(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isObject())
        return Row::fromJson(v);
    return std::nullopt;
}

template<typename Row>
QList<Row> rows(const QJsonObject &o, const char *key)
{
    return rowsFromJson<Row>(o.value(QLatin1String(key)));
}

QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

template<typename T>
QJsonValue orNullNum(const std::optional<T> &v)
{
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
    NorboldFamily r;
    r.json = obj(v);
    r.id = text(r.json, "id");
    r.name = text(r.json, "name");
    return r;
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
    Category r;
    r.json = obj(v);
    r.id = text(r.json, "id");
    r.name = text(r.json, "name");
    r.sort_order = optNumber(r.json, "sort_order").value_or(0);
    return r;
}

QJsonObject Category::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    if (json.contains(QLatin1String("sort_order")) || sort_order != 0)
        o.insert(QStringLiteral("sort_order"), sort_order);
    return o;
}

Profile Profile::fromJson(const QJsonValue &v)
{
    Profile r;
    r.json = obj(v);
    r.id = text(r.json, "id");
    r.display_name = text(r.json, "display_name");
    r.avatar_path = optText(r.json, "avatar_path");
    r.norbold_family_id = optText(r.json, "norbold_family_id");
    r.updated_at = text(r.json, "updated_at");
    r.norbold_family = optRow<NorboldFamily>(r.json, "norbold_family");
    return r;
}

QJsonObject Profile::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("display_name"), display_name);
    o.insert(QStringLiteral("avatar_path"), orNull(avatar_path));
    o.insert(QStringLiteral("norbold_family_id"), orNull(norbold_family_id));
    o.insert(QStringLiteral("updated_at"), updated_at);
    o.insert(QStringLiteral("norbold_family"), orNullRow(norbold_family));
    return o;
}

AuthorRef AuthorRef::fromJson(const QJsonValue &v)
{
    AuthorRef r;
    r.json = obj(v);
    r.display_name = text(r.json, "display_name");
    r.avatar_path = optText(r.json, "avatar_path");
    return r;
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
    RecipeTag r;
    r.json = obj(v);
    r.id = text(r.json, "id");
    r.tag = text(r.json, "tag");
    return r;
}

QJsonObject RecipeTag::toJson() const
{
    QJsonObject o = json;
    if (!id.isEmpty())
        o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("tag"), tag);
    return o;
}

Ingredient Ingredient::fromJson(const QJsonValue &v)
{
    Ingredient r;
    r.json = obj(v);
    r.name = text(r.json, "name");
    r.amount = optNumber(r.json, "amount");
    r.unit = optText(r.json, "unit");
    r.sort_order = intOr0(r.json, "sort_order");
    return r;
}

QJsonObject Ingredient::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("name"), name);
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
    Step r;
    r.json = obj(v);
    r.id = text(r.json, "id");
    r.instruction = text(r.json, "instruction");
    r.sort_order = intOr0(r.json, "sort_order");
    return r;
}

QJsonObject Step::toJson() const
{
    QJsonObject o = json;
    if (!id.isEmpty())
        o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("instruction"), instruction);
    o.insert(QStringLiteral("sort_order"), sort_order);
    return o;
}

Utensil Utensil::fromJson(const QJsonValue &v)
{
    Utensil r;
    r.json = obj(v);
    r.name = text(r.json, "name");
    return r;
}

QJsonObject Utensil::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("name"), name);
    return o;
}

FavoriteCount FavoriteCount::fromJson(const QJsonValue &v)
{
    FavoriteCount r;
    r.json = obj(v);
    r.count = intOr0(r.json, "count");
    return r;
}

QJsonObject FavoriteCount::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("count"), count);
    return o;
}

RecipeSummary RecipeSummary::fromJson(const QJsonValue &v)
{
    RecipeSummary r;
    r.json = obj(v);
    const QJsonObject &o = r.json;
    r.id = text(o, "id");
    r.title = text(o, "title");
    r.description = optText(o, "description");
    r.image_path = optText(o, "image_path");
    r.prep_time_minutes = optInt(o, "prep_time_minutes");
    r.servings = intOr0(o, "servings");
    r.created_at = text(o, "created_at");
    r.category = optRow<Category>(o, "category");
    r.tags = rows<RecipeTag>(o, "tags");
    r.ingredients = rows<Ingredient>(o, "ingredients");
    r.author = optRow<AuthorRef>(o, "author");
    r.recipe_favorite_counts = rows<FavoriteCount>(o, "recipe_favorite_counts");
    r.favorites_count = intOr0(o, "favorites_count");
    return r;
}

QJsonObject RecipeSummary::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("description"), orNull(description));
    o.insert(QStringLiteral("image_path"), orNull(image_path));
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
    RecipeDetail r;
    r.json = obj(v);
    const QJsonObject &o = r.json;
    r.id = text(o, "id");
    r.title = text(o, "title");
    r.description = optText(o, "description");
    r.image_path = optText(o, "image_path");
    r.prep_time_minutes = optInt(o, "prep_time_minutes");
    r.servings = intOr0(o, "servings");
    r.category_id = optText(o, "category_id");
    r.author_id = text(o, "author_id");
    r.created_at = text(o, "created_at");
    r.updated_at = text(o, "updated_at");
    r.category = optRow<Category>(o, "category");
    r.ingredients = rows<Ingredient>(o, "ingredients");
    r.steps = rows<Step>(o, "steps");
    r.tags = rows<RecipeTag>(o, "tags");
    r.utensils = rows<Utensil>(o, "utensils");
    r.author = optRow<AuthorRef>(o, "author");
    r.recipe_favorite_counts = rows<FavoriteCount>(o, "recipe_favorite_counts");
    r.favorites_count = intOr0(o, "favorites_count");
    const QJsonValue fav = o.value(QLatin1String("is_favorited"));
    r.is_favorited = fav.isBool() && fav.toBool();
    return r;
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
    o.insert(QStringLiteral("is_favorited"), is_favorited);
    return o;
}

Comment Comment::fromJson(const QJsonValue &v)
{
    Comment r;
    r.json = obj(v);
    const QJsonObject &o = r.json;
    r.id = text(o, "id");
    r.recipe_id = text(o, "recipe_id");
    r.author_id = text(o, "author_id");
    r.content = text(o, "content");
    r.created_at = text(o, "created_at");
    r.author = optRow<AuthorRef>(o, "author");
    return r;
}

QJsonObject Comment::toJson() const
{
    QJsonObject o = json;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("recipe_id"), recipe_id);
    o.insert(QStringLiteral("author_id"), author_id);
    o.insert(QStringLiteral("content"), content);
    o.insert(QStringLiteral("created_at"), created_at);
    o.insert(QStringLiteral("author"), orNullRow(author));
    return o;
}

} // namespace lf
