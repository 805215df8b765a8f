#pragma once

#include "state/rules/RecipeRows.h"
#include "state/stores/RowListModel.h"
#include "state/stores/StoreTypes.h"

#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace lf {

class AuthStore;

// The recipe form that the editor hands to createRecipe and updateRecipe.
struct RecipeDraft
{
    QString title;
    QString description;
    std::optional<PickedImageFile> imageFile;
    std::optional<int> prep_time_minutes;
    int servings = 1;
    std::optional<QString> category_id;
    QStringList tags;
    QStringList utensils;
    QList<IngredientDraft> ingredients;
    QList<StepDraft> steps;
};

// The projections of recipe reads, as stored (white space is removed when sent).
extern const QString listSelect;
extern const QString detailSelect;

// The count of the first embedded `recipe_favorite_counts` row; 0 when the
// field is missing, not a list, or empty (and never below 0).
int favoritesCountOf(const QJsonObject &row);
// The row with `favorites_count` added.
QJsonObject toRecipeSummary(QJsonObject row);
// The row with `favorites_count` and `is_favorited` added.
QJsonObject toRecipeDetail(QJsonObject row, bool isFavorited);
// The list rows of a list answer, each converted with toRecipeSummary.
QList<QJsonObject> toRecipeSummaries(const QJsonValue &data);

// Every Category row, ordered by sort_order; the empty list when the read fails.
QCoro::Task<QList<QJsonObject>> loadCategories(StoreBackend backend);

// The one owner of recipe data: the list of all recipes, one recipe in full,
// and creating, updating and deleting recipes with their photo and related rows.
class RecipeStore : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantList recipes READ recipesList NOTIFY recipesChanged)
    Q_PROPERTY(lf::RowListModel *recipesModel READ recipesModel NOTIFY recipesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)

public:
    RecipeStore(BackendClient *client, AuthStore *auth, QObject *parent = nullptr);

    const QList<QJsonObject> &recipes() const { return m_model.rows(); }
    RowListModel *recipesModel() { return &m_model; }
    QVariantList recipesList() const;
    bool isLoading() const { return m_isLoading; }
    bool isSubmitting() const { return m_isSubmitting; }

    QCoro::Task<Outcome<>> fetchRecipes();
    // None when the recipe is missing or the read failed.
    QCoro::Task<std::optional<QJsonObject>> fetchRecipe(QString id);
    QCoro::Task<Outcome<QString>> createRecipe(RecipeDraft draft);
    QCoro::Task<Outcome<>> updateRecipe(QString id, RecipeDraft draft);
    QCoro::Task<Outcome<>> deleteRecipe(QString id);
    void updateFavoritesCount(const QString &id, int change);
    QCoro::Task<Outcome<QString>> uploadImage(PickedImageFile file);

    QCoro::Task<QList<QJsonObject>> loadCategories() { return lf::loadCategories(m_backend); }

    // Converts the rows of a list answer and publishes them as `recipes`
    // (the last step of fetchRecipes).
    void publishRecipes(const QJsonValue &data) { setRecipes(toRecipeSummaries(data)); }

signals:
    void recipesChanged();
    void isLoadingChanged();
    void isSubmittingChanged();

protected:
    StoreBackend m_backend;

private:
    void setRecipes(QList<QJsonObject> rows);
    void setLoading(bool on);
    void setSubmitting(bool on);
    QCoro::Task<Outcome<QString>> createSteps(RecipeDraft draft);
    QCoro::Task<Outcome<>> updateSteps(QString id, RecipeDraft draft);
    QCoro::Task<> removeOldPhoto(QString path);

    AuthStore *m_auth;
    RowListModel m_model;
    bool m_isLoading = false;
    bool m_isSubmitting = false;
};

} // namespace lf
