#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lf {

// The editor's rows as typed.
struct IngredientDraft
{
    QString amount;
    QString unit;
    QString name;
};

struct StepDraft
{
    QString instruction;
};

// Rows as sent to the backend's remote functions.
struct IngredientRow
{
    std::optional<double> amount;
    std::optional<QString> unit;
    QString name;
    int sort_order = 0;
};

struct StepRow
{
    QString instruction;
    int sort_order = 0;
};

// The number at the start of a text (white space, sign, digits with one
// point, exponent); none when the text does not begin with one.
std::optional<double> leadingNumber(QStringView text);

QList<IngredientRow> toIngredientRows(const QList<IngredientDraft> &drafts);
QList<StepRow> toStepRows(const QList<StepDraft> &drafts);

// JSON forms of the rows: null amount/unit as JSON null.
QJsonArray toJson(const QList<IngredientRow> &rows);
QJsonArray toJson(const QList<StepRow> &rows);
QJsonArray toTagRows(const QStringList &tags);         // [{ "tag": ... }]
QJsonArray toUtensilRows(const QStringList &utensils); // [{ "name": ... }]

// "<milliseconds since 1970>-<nine base-36 digits of a random fraction>".
QString uniqueImageStem();
QString uniqueImageStem(qint64 nowMs, double fraction);

} // namespace lf
