/*
 * Decides what the number stepper, tag input and combobox report from the text the user typed,
 * using TextCase's white-space and lower-case rules.
 */
#include "state/rules/WidgetRules.h"

#include "state/rules/TextCase.h"

#include <limits>

namespace lf {

std::optional<int> stepperCommitValue(QStringView entryText, int min)
{
    qsizetype i = 0;
    while (i < entryText.size() && isWhiteSpace(entryText[i].unicode()))
        ++i;
    bool negative = false;
    if (i < entryText.size() && (entryText[i] == u'+' || entryText[i] == u'-')) {
        negative = entryText[i] == u'-';
        ++i;
    }
    qint64 magnitude = 0;
    bool any = false;
    bool tooLarge = false;
    // Only the leading number counts: parsing stops at the first character that is not an ASCII
    // digit, so "12 kg" gives 12 and a lone sign gives none.
    for (; i < entryText.size(); ++i) {
        const char16_t c = entryText[i].unicode();
        if (c < u'0' || c > u'9')
            break;
        any = true;
        magnitude = magnitude * 10 + (c - u'0');
        // Capping at INT_MAX + 1 keeps long digit strings from overflowing and still lets
        // "-2147483648" through, while "2147483648" exceeds INT_MAX and is refused below.
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            tooLarge = true, magnitude = qint64(std::numeric_limits<int>::max()) + 1;
    }
    if (!any)
        return std::nullopt;
    const qint64 value = negative ? -magnitude : magnitude;
    // A number beyond the range of whole numbers the screens hold is refused
    // like a number below the minimum.
    if (tooLarge || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    if (value < min)
        return std::nullopt;
    return int(value);
}

std::optional<QStringList> tagInputAdd(const QStringList &tags, QStringView entryText)
{
    const QString tag = trimWhiteSpace(entryText);
    // The duplicate test uses the trimmed tag and is case-sensitive, so "Salt" can sit beside
    // "salt".
    if (tag.isEmpty() || tags.contains(tag, Qt::CaseSensitive))
        return std::nullopt;
    QStringList out = tags;
    out.append(tag);
    return out;
}

ComboboxFilterResult comboboxFilter(const QStringList &labels, const QString &search)
{
    ComboboxFilterResult result;
    const QString needle = fullLower(search);
    qsizetype matching = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // An empty search matches every label without lowering any.
        if (!search.isEmpty() && !fullLower(labels[i]).contains(needle))
            continue;
        if (matching < comboboxShownMax)
            result.shown.append(i);
        ++matching;
    }
    // Example: 120 matching options show the first 50 and report 70 more.
    result.moreCount = std::max<qsizetype>(0, matching - comboboxShownMax);
    return result;
}

} // namespace lf
