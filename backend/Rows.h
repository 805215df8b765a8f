#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace lf {

// Row types of the data API. Field names are the backend's column names.
//
// fromJson() never fails: a missing field or one of the wrong type gives that
// field's empty value (empty text, 0, none, empty list). `json` keeps the
// whole object as it arrived, unknown fields included; toJson() writes it back
// with the typed fields laid over it.

struct NorboldFamily
{
    QString id;
    QString name;
    QJsonObject json;
    static NorboldFamily fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

struct Category
{
    QString id;
    QString name;
    double sort_order = 0;
    QJsonObject json;
    static Category fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

struct Profile
{
    QString id;
    QString display_name;
    std::optional<QString> avatar_path;
    std::optional<QString> norbold_family_id;
    QString updated_at;
    std::optional<NorboldFamily> norbold_family;
    QJsonObject json;
    static Profile fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

// The embedded author of a recipe or comment.
struct AuthorRef
{
    QString display_name;
    std::optional<QString> avatar_path;
    QJsonObject json;
    static AuthorRef fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

struct RecipeTag
{
    QString id;
    QString tag;
    QJsonObject json;
    static RecipeTag fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

struct Ingredient
{
    QString name;
    std::optional<double> amount;
    std::optional<QString> unit;
    int sort_order = 0;
    QJsonObject json;
    static Ingredient fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

struct Step
{
    QString id;
    QString instruction;
    int sort_order = 0;
    QJsonObject json;
    static Step fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

struct Utensil
{
    QString name;
    QJsonObject json;
    static Utensil fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

struct FavoriteCount
{
    int count = 0;
    QJsonObject json;
    static FavoriteCount fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

// A row of `recipes` read with the list projection.
struct RecipeSummary
{
    QString id;
    QString title;
    std::optional<QString> description;
    std::optional<QString> image_path;
    std::optional<int> prep_time_minutes;
    int servings = 0;
    QString created_at;
    std::optional<Category> category; // id and name
    QList<RecipeTag> tags;
    QList<Ingredient> ingredients; // name only
    std::optional<AuthorRef> author;
    QList<FavoriteCount> recipe_favorite_counts;
    int favorites_count = 0; // set by the recipe store
    QJsonObject json;
    static RecipeSummary fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

// A row of `recipes` read with the detail projection.
struct RecipeDetail
{
    QString id;
    QString title;
    std::optional<QString> description;
    std::optional<QString> image_path;
    std::optional<int> prep_time_minutes;
    int servings = 0;
    std::optional<QString> category_id;
    QString author_id;
    QString created_at;
    QString updated_at;
    std::optional<Category> category;
    QList<Ingredient> ingredients;
    QList<Step> steps;
    QList<RecipeTag> tags;
    QList<Utensil> utensils;
    std::optional<AuthorRef> author;
    QList<FavoriteCount> recipe_favorite_counts;
    int favorites_count = 0;   // set by the recipe store
    bool is_favorited = false; // set by the recipe store
    QJsonObject json;
    static RecipeDetail fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

struct Comment
{
    QString id;
    QString recipe_id;
    QString author_id;
    QString content;
    QString created_at;
    std::optional<AuthorRef> author;
    QJsonObject json;
    static Comment fromJson(const QJsonValue &v);
    QJsonObject toJson() const;
};

// Parses every element of a JSON array (anything else gives an empty list).
template<typename Row>
QList<Row> rowsFromJson(const QJsonValue &v)
{
    QList<Row> out;
    if (!v.isArray())
        return out;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue &e : a)
        out.append(Row::fromJson(e));
    return out;
}

template<typename Row>
QJsonArray rowsToJson(const QList<Row> &rows)
{
    QJsonArray a;
    for (const Row &r : rows)
        a.append(r.toJson());
    return a;
}

} // namespace lf
