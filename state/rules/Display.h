#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace lf {

struct NamedColor
{
    const char *name;
    const char *color;
};

// The five avatar colours, in the order of avatarColors.
const QList<NamedColor> &palette();
const QStringList &avatarColors();

// One or two upper-case initials of a name; "?" for a blank name.
QString initialsOf(const QString &name);
// The colour of avatarColors that the name's hash picks.
QString avatarColorOf(const QString &name);
int avatarColorIndexOf(const QString &name);

// The catalogue key and count for an age of `seconds` (negative for the
// future). count is -1 when the phrase takes none.
struct RelativeTimePhrase
{
    QString key;
    qint64 count = -1;
};
RelativeTimePhrase relativeTimePhrase(qint64 seconds);

// The timestamp's instant; fractions below a millisecond are cut off.
// An invalid QDateTime when the text is no ISO 8601 timestamp.
QDateTime parseTimestamp(const QString &timestamp);

// The German phrase for the age of `timestamp` at `now`; empty when the
// timestamp cannot be read.
QString relativeTime(const QString &timestamp, const QDateTime &now);
// The same at the current time of the rules' clock (see setRulesClock).
QString relativeTime(const QString &timestamp);

// Replaces the clock that relativeTime reads (tests); nullptr restores the
// system clock.
using RulesClock = QDateTime (*)();
void setRulesClock(RulesClock clock);
QDateTime rulesNow();

} // namespace lf
