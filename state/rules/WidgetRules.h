#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lf {

// Number stepper commit: the whole number at the start of the entry text
// when it is at least `min`; none when nothing is to be reported.
std::optional<int> stepperCommitValue(QStringView entryText, int min);

// Tag input add: the new list, or none when nothing is to be reported.
std::optional<QStringList> tagInputAdd(const QStringList &tags, QStringView entryText);

inline constexpr int comboboxShownMax = 50;

struct ComboboxFilterResult
{
    QList<qsizetype> shown; // positions in the option list, at most 50
    qsizetype moreCount = 0; // matching options beyond the shown ones
};

// Options whose lower-cased label contains the lower-cased, untrimmed search.
ComboboxFilterResult comboboxFilter(const QStringList &labels, const QString &search);

} // namespace lf
