#include "state/rules/RecipeRows.h"

#include "state/rules/TextCase.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace lf {

namespace {

// Only ASCII digits count; other Unicode digits end the number.
bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

std::optional<double> leadingNumber(QStringView text)
{
    qsizetype i = 0;
    // Builds an ASCII copy of the numeric prefix and parses it with std::from_chars.
    while (i < text.size() && isWhiteSpace(text[i].unicode()))
        ++i;
    std::string number;
    // A plus sign is dropped, because std::from_chars does not accept a leading '+'.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    int digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        number += char(text[i++].unicode());
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        std::string fraction = ".";
        qsizetype j = i + 1;
        while (j < text.size() && isDigit(text[j])) {
            fraction += char(text[j++].unicode());
            ++digits;
        }
        // The point is kept only when there is a digit on either side of it, so "5." and ".5" both
        // parse, while "." alone gives none.
        if (digits > 0) {
            number += fraction;
            i = j;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // The exponent is appended only when it has digits: "3e5g" reads as 300000, and "2e" reads as
    // 2.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        std::string exponent = "e";
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            if (text[j] == u'-')
                exponent += '-';
            ++j;
        }
        const qsizetype expStart = j;
        while (j < text.size() && isDigit(text[j]))
            exponent += char(text[j++].unicode());
        if (j > expStart)
            number += exponent;
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports both overflow and underflow as out of range. A negative exponent means
    // underflow, so "1e-999" gives 0, while "1e999" gives none.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large for a double is not a number the backend can store;
        // too small reads as zero.
        const auto e = number.find('e');
        const bool negativeExponent = e != std::string::npos && number.size() > e + 1 && number[e + 1] == '-';
        if (!negativeExponent)
            return std::nullopt;
        return 0.0;
    }
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    // Turns "-0" into 0.0.
    return value == 0 ? 0.0 : value; // no negative zero
}

QList<IngredientRow> toIngredientRows(const QList<IngredientDraft> &drafts)
{
    QList<IngredientRow> rows;
    rows.reserve(drafts.size());
    int position = 0;
    for (const IngredientDraft &draft : drafts) {
        IngredientRow row;
        // An empty field, or a text such as "some" with no leading number, is sent as a null
        // amount. An empty unit is sent as null too.
        row.amount = draft.amount.isEmpty() ? std::nullopt : leadingNumber(draft.amount);
        if (!draft.unit.isEmpty())
            row.unit = draft.unit;
        row.name = draft.name;
        // sort_order is the zero-based position in the editor.
        row.sort_order = position++;
        rows.append(row);
    }
    return rows;
}

QList<StepRow> toStepRows(const QList<StepDraft> &drafts)
{
    QList<StepRow> rows;
    rows.reserve(drafts.size());
    int position = 0;
    for (const StepDraft &draft : drafts)
        rows.append({draft.instruction, position++});
    return rows;
}

QJsonArray toJson(const QList<IngredientRow> &rows)
{
    QJsonArray array;
    for (const IngredientRow &row : rows) {
        array.append(QJsonObject{
            {QStringLiteral("amount"), row.amount ? QJsonValue(*row.amount) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("unit"), row.unit ? QJsonValue(*row.unit) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("name"), row.name},
            {QStringLiteral("sort_order"), row.sort_order},
        });
    }
    return array;
}

QJsonArray toJson(const QList<StepRow> &rows)
{
    QJsonArray array;
    for (const StepRow &row : rows) {
        array.append(QJsonObject{
            {QStringLiteral("instruction"), row.instruction},
            {QStringLiteral("sort_order"), row.sort_order},
        });
    }
    return array;
}

QJsonArray toTagRows(const QStringList &tags)
{
    QJsonArray array;
    for (const QString &tag : tags)
        array.append(QJsonObject{{QStringLiteral("tag"), tag}});
    return array;
}

QJsonArray toUtensilRows(const QStringList &utensils)
{
    QJsonArray array;
    for (const QString &name : utensils)
        array.append(QJsonObject{{QStringLiteral("name"), name}});
    return array;
}

QString uniqueImageStem(qint64 nowMs, double fraction)
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString stem = QString::number(nowMs) + u'-';
    double rest = fraction;
    // Emits up to nine base-36 digits and stops early once the fraction is used up: 0.5 becomes
    // 18, which is 'i', leaving 0, so the stem ends "-i". The clamp keeps rounding drift inside
    // the digit table.
    for (int i = 0; i < 9 && rest > 0; ++i) {
        rest *= 36;
        const int digit = std::clamp(int(rest), 0, 35);
        stem += QLatin1Char(digits[digit]);
        rest -= digit;
    }
    return stem;
}

QString uniqueImageStem()
{
    return uniqueImageStem(QDateTime::currentMSecsSinceEpoch(), QRandomGenerator::global()->generateDouble());
}

} // namespace lf
