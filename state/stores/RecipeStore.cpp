/*
 * Reads, writes and deletes recipes through the store's backend, and keeps the recipe list that
 * QML views read. fetchRecipes replaces that list with converted summary rows, while fetchRecipe
 * returns one detailed row with the member's favorite flag and its ingredients and steps sorted.
 * Create and update first upload a picked photo under the member's id, then write the recipe
 * fields and hand the related lists to remote functions; update removes a replaced photo
 * afterwards without waiting. The loading and submitting flags bracket their operations, and
 * deleteRecipe and updateFavoritesCount change the cached list by republishing an edited copy.
 */
#include "state/stores/RecipeStore.h"

#include "state/i18n/Catalogue.h"
#include "state/rules/RecipeRows.h"
#include "state/stores/AuthStore.h"

#include <QJsonArray>

#include <algorithm>

namespace lf {

// Projection for the list: the recipe's summary columns plus embedded category, tags, ingredient
// names, author and favorite counts. An alias before a colon, such as category: or author:, sets
// the key that the embedded value appears under in each row.
const QString listSelect = QStringLiteral(
    "id, title, description, image_path, prep_time_minutes, servings, created_at,\n"
    "category:categories(id, name),\n"
    "tags:recipe_tags(tag),\n"
    "ingredients(name),\n"
    "author:profiles!author_id(display_name, avatar_path),\n"
    "recipe_favorite_counts(count)");

// Projection for one recipe: all of its columns and all columns of its embedded rows, which
// fetchRecipe reorders afterwards. The recipe_favorite_counts rows are what favoritesCountOf
// reads.
const QString detailSelect = QStringLiteral(
    "*,\n"
    "category:categories(*),\n"
    "ingredients(*),\n"
    "steps(*),\n"
    "tags:recipe_tags(*),\n"
    "utensils:recipe_utensils(*),\n"
    "author:profiles!author_id(display_name, avatar_path),\n"
    "recipe_favorite_counts(count)");

namespace {
const QString Recipes = QStringLiteral("recipes");

// The localized message that uploads, creates, updates and deletes return when no user id is
// known.
QString notAuthenticated()
{
    return t(QStringLiteral("common.notAuthenticated"));
}

// Maps an absent value to JSON null, so an update clears the column instead of leaving the key
// out.
QJsonValue orNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Sorts the rows of an embedded list by sort_order; equal keys keep their order.
void sortBySortOrder(QJsonObject &row, const QString &field)
{
    // A missing field or a non-array value leaves the row untouched.
    const QJsonValue v = row.value(field);
    if (!v.isArray())
        return;
    QJsonArray in = v.toArray();
    std::vector<QJsonValue> items(in.begin(), in.end());
    // Elements without a numeric sort_order sort as 0, so they come before rows with positive
    // orders; e.g. orders 2, none, 1 become none, 1, 2.
    const auto key = [](const QJsonValue &e) {
        const QJsonValue s = e.toObject().value(QLatin1String("sort_order"));
        return s.isDouble() ? s.toDouble() : 0.0;
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const QJsonValue &a, const QJsonValue &b) { return key(a) < key(b); });
    QJsonArray out;
    for (const QJsonValue &e : items)
        out.append(e);
    // insert overwrites the existing field with the reordered array.
    row.insert(field, out);
}

// The list arguments shared by both remote functions.
void addRelated(QJsonObject &args, const RecipeDraft &d)
{
    // Ingredients and steps are converted to rows and then passed through toJson, while tags and
    // utensils are inserted exactly as their converters return them.
    args.insert(QStringLiteral("p_ingredients"), toJson(toIngredientRows(d.ingredients)));
    args.insert(QStringLiteral("p_steps"), toJson(toStepRows(d.steps)));
    args.insert(QStringLiteral("p_tags"), toTagRows(d.tags));
    args.insert(QStringLiteral("p_utensils"), toUtensilRows(d.utensils));
}

// The stored image_path of a recipe read as one row: a text, or none for null.
std::optional<QString> imagePathOf(const QJsonValue &row)
{
    // A row that is not an object, has no image_path, or holds a non-string there yields none, so
    // such a recipe is treated as having no photo.
    const QJsonValue v = row.toObject().value(QLatin1String("image_path"));
    if (v.isString())
        return v.toString();
    return std::nullopt;
}
} // namespace

int favoritesCountOf(const QJsonObject &row)
{
    const QJsonValue counts = row.value(QLatin1String("recipe_favorite_counts"));
    if (!counts.isArray() || counts.toArray().isEmpty())
        return 0;
    // Only the first embedded count row is read; a count that is not a number also gives 0.
    const QJsonValue c = counts.toArray().first().toObject().value(QLatin1String("count"));
    return c.isDouble() ? std::max(0, c.toInt()) : 0;
}

QJsonObject toRecipeSummary(QJsonObject row)
{
    row.insert(QStringLiteral("favorites_count"), favoritesCountOf(row));
    return row;
}

QJsonObject toRecipeDetail(QJsonObject row, bool isFavorited)
{
    row.insert(QStringLiteral("favorites_count"), favoritesCountOf(row));
    row.insert(QStringLiteral("is_favorited"), isFavorited);
    return row;
}

QList<QJsonObject> toRecipeSummaries(const QJsonValue &data)
{
    QList<QJsonObject> out;
    // Non-array data yields an empty list and non-object elements are skipped, so a malformed
    // answer publishes no rows instead of failing.
    if (!data.isArray())
        return out;
    const QJsonArray rows = data.toArray();
    out.reserve(rows.size());
    for (const QJsonValue &r : rows) {
        if (r.isObject())
            out.append(toRecipeSummary(r.toObject()));
    }
    return out;
}

QCoro::Task<QList<QJsonObject>> loadCategories(StoreBackend backend)
{
    // A failed read and a non-array answer both give the empty list; the failure itself is not
    // reported to the caller.
    const DataAnswer a = co_await backend.query(
        DataQuery::list(QStringLiteral("categories")).select(QStringLiteral("*")).order(QStringLiteral("sort_order")));
    QList<QJsonObject> out;
    if (a.ok() && a.data.isArray()) {
        for (const QJsonValue &r : a.data.toArray()) {
            if (r.isObject())
                out.append(r.toObject());
        }
    }
    co_return out;
}

// The model's field list becomes its roles in this order, so QML delegates bind to these names;
// favorites_count is the field that toRecipeSummary adds.
RecipeStore::RecipeStore(BackendClient *client, AuthStore *auth, QObject *parent)
    : QObject(parent),
      m_backend(client),
      m_auth(auth),
      m_model({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("description"),
               QStringLiteral("image_path"), QStringLiteral("prep_time_minutes"), QStringLiteral("servings"),
               QStringLiteral("created_at"), QStringLiteral("category"), QStringLiteral("tags"),
               QStringLiteral("ingredients"), QStringLiteral("author"), QStringLiteral("favorites_count")})
{
}

QVariantList RecipeStore::recipesList() const
{
    return m_model.variantList();
}

void RecipeStore::setRecipes(QList<QJsonObject> rows)
{
    // Emits after every publish, even when the rows are equal, because the recipes and
    // recipesModel properties both notify through recipesChanged.
    m_model.setRows(std::move(rows));
    emit recipesChanged();
}

void RecipeStore::setLoading(bool on)
{
    // Only real changes emit, so repeated calls with the same value do not wake bindings.
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    emit isLoadingChanged();
}

void RecipeStore::setSubmitting(bool on)
{
    if (m_isSubmitting == on)
        return;
    m_isSubmitting = on;
    emit isSubmittingChanged();
}

// ---------------------------------------------------------------------------
// Reads

QCoro::Task<Outcome<>> RecipeStore::fetchRecipes()
{
    setLoading(true);
    const DataAnswer a =
        co_await m_backend.query(DataQuery::list(Recipes).select(listSelect).order(QStringLiteral("created_at"), false));
    // On failure the previously published list stays in place; only the loading flag is cleared
    // before the failure returns.
    if (!a.ok()) {
        setLoading(false);
        co_return Outcome<>::failure(StoreFailure::fromData(a));
    }
    publishRecipes(a.data);
    // Loading is cleared only after the new rows are published, so a view never sees loading end
    // while the old list is still shown.
    setLoading(false);
    co_return done();
}

QCoro::Task<std::optional<QJsonObject>> RecipeStore::fetchRecipe(QString id)
{
    const DataAnswer a =
        co_await m_backend.query(DataQuery::single(Recipes).select(detailSelect).eq(QStringLiteral("id"), id));
    // A failed read or an answer that is not one object gives none.
    if (!a.ok() || !a.data.isObject())
        co_return std::nullopt;

    bool favorited = false;
    // With no auth store or no signed-in user the favorites lookup is skipped and is_favorited
    // stays false.
    const QString uid = m_auth ? m_auth->userId() : QString();
    if (!uid.isEmpty()) {
        const DataAnswer f = co_await m_backend.query(DataQuery::maybeSingle(QStringLiteral("favorites"))
                                                          .select(QStringLiteral("id"))
                                                          .eq(QStringLiteral("user_id"), uid)
                                                          .eq(QStringLiteral("recipe_id"), id));
        // An object means a favorites row exists for this user and recipe; a failed lookup counts
        // as not favorited instead of failing the whole read.
        favorited = f.ok() && f.data.isObject();
    }

    QJsonObject detail = toRecipeDetail(a.data.toObject(), favorited);
    // Ingredients and steps are reordered here; tags and utensils keep the order the backend
    // returned.
    sortBySortOrder(detail, QStringLiteral("ingredients"));
    sortBySortOrder(detail, QStringLiteral("steps"));
    co_return detail;
}

// ---------------------------------------------------------------------------
// Photo

QCoro::Task<Outcome<QString>> RecipeStore::uploadImage(PickedImageFile file)
{
    const QString uid = m_auth ? m_auth->userId() : QString();
    // The photo's object path is the user id, a slash and the value of uniqueImageStem(), so a
    // signed-in user is required before anything is sent; upsert is false.
    if (uid.isEmpty())
        co_return Outcome<QString>::failure(StoreFailure{notAuthenticated()});
    const UploadResult up = co_await m_backend.upload(std::move(file), Buckets::RecipeImages,
                                                      uid + QStringLiteral("/") + uniqueImageStem(), false);
    if (!up.ok())
        co_return Outcome<QString>::failure(StoreFailure::fromStorage(up.error()));
    // The value is the stored path returned by the upload, which create and update write to
    // image_path.
    co_return Outcome<QString>::success(up.value());
}

// ---------------------------------------------------------------------------
// Create and update

QCoro::Task<Outcome<QString>> RecipeStore::createRecipe(RecipeDraft draft)
{
    // The flag wraps all of createSteps, so every early return inside it still leads to the flag
    // being cleared here.
    setSubmitting(true);
    Outcome<QString> result = co_await createSteps(std::move(draft));
    setSubmitting(false);
    co_return result;
}

QCoro::Task<Outcome<QString>> RecipeStore::createSteps(RecipeDraft draft)
{
    // Checked before any upload, so a create without a signed-in user stores no photo.
    if (!m_auth || m_auth->userId().isEmpty())
        co_return Outcome<QString>::failure(StoreFailure{notAuthenticated()});

    std::optional<QString> imagePath;
    if (draft.imageFile) {
        Outcome<QString> up = co_await uploadImage(*draft.imageFile);
        // A failed upload ends the create with that failure before any recipe is written.
        if (!up.ok())
            co_return up;
        imagePath = up.value();
    }

    // Absent values are left out of the call so that the function's defaults apply.
    QJsonObject args{{QStringLiteral("p_title"), draft.title}, {QStringLiteral("p_servings"), draft.servings}};
    // An empty description counts as absent, like a missing prep time or category, and is left out
    // of the call.
    if (!draft.description.isEmpty())
        args.insert(QStringLiteral("p_description"), draft.description);
    if (imagePath)
        args.insert(QStringLiteral("p_image_path"), *imagePath);
    if (draft.prep_time_minutes)
        args.insert(QStringLiteral("p_prep_time_minutes"), *draft.prep_time_minutes);
    if (draft.category_id)
        args.insert(QStringLiteral("p_category_id"), *draft.category_id);
    addRelated(args, draft);

    const DataAnswer a =
        co_await m_backend.query(DataQuery::rpc(QStringLiteral("create_recipe_with_related"), args));
    if (!a.ok())
        co_return Outcome<QString>::failure(StoreFailure::fromData(a));
    // The function may answer a JSON string or another scalar; a number such as 42 becomes "42". A
    // null answer turns into the empty text and is treated as a failed create.
    const QString id = a.data.isString() ? a.data.toString() : a.data.toVariant().toString();
    if (id.isEmpty())
        co_return Outcome<QString>::failure(StoreFailure{t(QStringLiteral("recipe.editor.errorCreateFailed"))});
    co_return Outcome<QString>::success(id);
}

QCoro::Task<Outcome<>> RecipeStore::updateRecipe(QString id, RecipeDraft draft)
{
    // As in createRecipe, the flag wraps all of updateSteps so that every early return still
    // clears it.
    setSubmitting(true);
    Outcome<> result = co_await updateSteps(std::move(id), std::move(draft));
    setSubmitting(false);
    co_return result;
}

QCoro::Task<Outcome<>> RecipeStore::updateSteps(QString id, RecipeDraft draft)
{
    if (!m_auth || m_auth->userId().isEmpty())
        co_return Outcome<>::failure(StoreFailure{notAuthenticated()});

    // The current image_path is read first, so it can be written back when no new photo is picked
    // and removed after it is replaced.
    const DataAnswer stored = co_await m_backend.query(
        DataQuery::single(Recipes).select(QStringLiteral("image_path")).eq(QStringLiteral("id"), id));
    if (!stored.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(stored));
    const std::optional<QString> storedPath = imagePathOf(stored.data);

    // Without a new photo the stored path is written back unchanged, so an update never clears a
    // photo by leaving it out.
    std::optional<QString> newPath = storedPath;
    bool uploaded = false;
    if (draft.imageFile) {
        Outcome<QString> up = co_await uploadImage(*draft.imageFile);
        if (!up.ok())
            co_return Outcome<>::failure(up.error());
        newPath = up.value();
        uploaded = true;
    }

    // Unlike create, every column is sent: an empty description, missing prep time and missing
    // category become null and clear the stored values; updated_at comes from the backend clock.
    const QJsonObject changes{
        {QStringLiteral("title"), draft.title},
        {QStringLiteral("description"),
         draft.description.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(draft.description)},
        {QStringLiteral("image_path"), orNull(newPath)},
        {QStringLiteral("prep_time_minutes"),
         draft.prep_time_minutes ? QJsonValue(*draft.prep_time_minutes) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("servings"), draft.servings},
        {QStringLiteral("category_id"), orNull(draft.category_id)},
        {QStringLiteral("updated_at"), m_backend.nowIso()},
    };
    // The old photo is removed only after this update succeeds, so a failed update leaves the row
    // pointing at a file that still exists.
    const DataAnswer updated =
        co_await m_backend.query(DataQuery::update(Recipes, changes).eq(QStringLiteral("id"), id));
    if (!updated.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(updated));

    // The replaced photo goes in the background; nobody waits for it.
    if (uploaded && storedPath && !storedPath->isEmpty() && *storedPath != newPath)
        removeOldPhoto(*storedPath);

    // The related lists are replaced after the recipe row; if this call fails, the row changes
    // above are already stored and the failure is returned.
    QJsonObject args{{QStringLiteral("p_recipe_id"), id}};
    addRelated(args, draft);
    const DataAnswer related = co_await m_backend.query(DataQuery::rpc(QStringLiteral("update_recipe_related"), args));
    if (!related.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(related));
    co_return done();
}

// Runs without being awaited by updateSteps, so its failure is only logged under lcStores and
// never reaches the caller.
QCoro::Task<> RecipeStore::removeOldPhoto(QString path)
{
    const QStringList paths{path};
    const StorageAnswer a = co_await m_backend.remove(Buckets::RecipeImages, paths);
    if (a.error)
        qCWarning(lcStores).noquote() << "Failed to cleanup old recipe image:" << a.error->message;
}

// ---------------------------------------------------------------------------
// Delete and counts

QCoro::Task<Outcome<>> RecipeStore::deleteRecipe(QString id)
{
    if (!m_auth || m_auth->userId().isEmpty())
        co_return Outcome<>::failure(StoreFailure{notAuthenticated()});

    // The image path is read before the row is deleted, since afterwards it can no longer be
    // looked up.
    const DataAnswer stored = co_await m_backend.query(
        DataQuery::single(Recipes).select(QStringLiteral("image_path")).eq(QStringLiteral("id"), id));
    if (!stored.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(stored));
    const std::optional<QString> storedPath = imagePathOf(stored.data);

    const DataAnswer removed = co_await m_backend.query(DataQuery::remove(Recipes).eq(QStringLiteral("id"), id));
    if (!removed.ok())
        co_return Outcome<>::failure(StoreFailure::fromData(removed));

    // Storage removal follows the row delete and its answer is not inspected, so a leftover file
    // does not turn a completed delete into a failure.
    if (storedPath && !storedPath->isEmpty()) {
        const QStringList paths{*storedPath};
        co_await m_backend.remove(Buckets::RecipeImages, paths);
    }

    // The cached list is copied and republished only when it held the id, so deleting a recipe
    // absent from the list emits no change.
    QList<QJsonObject> rows = recipes();
    const auto dropped = rows.removeIf(
        [&](const QJsonObject &r) { return r.value(QLatin1String("id")).toString() == id; });
    if (dropped > 0)
        setRecipes(std::move(rows));
    co_return done();
}

void RecipeStore::updateFavoritesCount(const QString &id, int change)
{
    // Adjusts only the cached list, with no backend call: every row with the id changes, a missing
    // favorites_count reads as 0, and the result is clamped at 0, e.g. 1 with change -2 gives 0.
    QList<QJsonObject> rows = recipes();
    bool touched = false;
    for (QJsonObject &r : rows) {
        if (r.value(QLatin1String("id")).toString() != id)
            continue;
        const int count = r.value(QLatin1String("favorites_count")).toInt();
        r.insert(QStringLiteral("favorites_count"), std::max(0, count + change));
        touched = true;
    }
    // Nothing is republished when no row matched.
    if (touched)
        setRecipes(std::move(rows));
}

} // namespace lf
