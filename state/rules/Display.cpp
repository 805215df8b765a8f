/*
 * Turns names and timestamps into display values: one or two initials and a hashed avatar colour
 * from a name, and a relative age phrase from an ISO 8601 timestamp. The avatar colour list is
 * built once from the palette, so both keep the same order. relativeTime parses the timestamp,
 * takes the whole seconds between it and now, and lets relativeTimePhrase pick a catalogue key and
 * count that t() turns into text. The current time comes from rulesNow, which reads an atomically
 * stored clock function, so a replacement set by setRulesClock applies to every later call.
 */
#include "state/rules/Display.h"

#include "state/i18n/Catalogue.h"
#include "state/rules/TextCase.h"

#include <QRegularExpression>

#include <atomic>
#include <cstdint>

namespace lf {

namespace {

// Null means the system UTC clock. The pointer is atomic so that setRulesClock and rulesNow can
// run on different threads without a data race.
std::atomic<RulesClock> clockOverride{nullptr};

// The first character of a word, a surrogate pair kept whole.
QString firstCharacter(const QString &word)
{
    // Without this check, a character outside the Basic Multilingual Plane, such as many emoji,
    // would be cut to half of its surrogate pair.
    if (word.size() >= 2 && word[0].isHighSurrogate() && word[1].isLowSurrogate())
        return word.first(2);
    return word.first(1);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // C++ division truncates toward zero, so when the signs differ and there is a remainder the
    // quotient steps down by one: floorDiv(-1500, 1000) gives -2, not -1.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

const QList<NamedColor> &palette()
{
    static const QList<NamedColor> colors = {
        {"emerald", "#1D738A"}, {"petrol", "#429FA1"}, {"violet", "#74056F"},
        {"purple", "#9B0687"},  {"darkBlue", "#285DA7"},
    };
    return colors;
}

const QStringList &avatarColors()
{
    // Built once from palette in the same order, so index i here is the colour of palette entry i.
    static const QStringList colors = [] {
        QStringList list;
        for (const NamedColor &c : palette())
            list.append(QString::fromLatin1(c.color));
        return list;
    }();
    return colors;
}

QString initialsOf(const QString &name)
{
    const QStringList words = splitWords(name);
    if (words.isEmpty())
        return QStringLiteral("?");
    // Uses the first and last word only: "one two three" gives "OT", and a single word gives one
    // letter.
    QString initials = firstCharacter(words.first());
    if (words.size() >= 2)
        initials += firstCharacter(words.last());
    return fullUpper(initials);
}

int avatarColorIndexOf(const QString &name)
{
    // A 31-multiplier hash over UTF-16 code units that wraps modulo 2^32: "ab" gives 97 * 31 + 98
    // = 3105, and 3105 % 5 = 0.
    std::uint32_t h = 0;
    for (const QChar c : name)
        h = h * 31u + c.unicode();
    // Reading the hash as a signed 32-bit value and taking the magnitude in 64 bits avoids
    // overflow on INT32_MIN. The result stays in 0..4, one index for each of the five colours.
    const std::int64_t magnitude = std::abs(std::int64_t(std::int32_t(h)));
    return int(magnitude % 5);
}

QString avatarColorOf(const QString &name)
{
    return avatarColors().at(avatarColorIndexOf(name));
}

RelativeTimePhrase relativeTimePhrase(qint64 seconds)
{
    struct Row
    {
        qint64 bound;
        qint64 unit;
        const char *singular;
        const char *plural;
    };
    // A row counts ages below its bound in its unit, rounding down. A bound of 0 marks the last
    // row, which has no upper limit.
    static constexpr Row rows[] = {
        {3600, 60, "time.minutesSingular", "time.minutesPlural"},
        {86400, 3600, "time.hoursSingular", "time.hoursPlural"},
        {604800, 86400, "time.daysSingular", "time.daysPlural"},
        {2592000, 604800, "time.weeksSingular", "time.weeksPlural"},
        {31536000, 2592000, "time.monthsSingular", "time.monthsPlural"},
        {0, 31536000, "time.yearsSingular", "time.yearsPlural"},
    };
    // Also covers negative ages, which are timestamps in the future.
    if (seconds < 60)
        return {QStringLiteral("time.justNow"), -1};
    for (const Row &row : rows) {
        if (row.bound != 0 && seconds >= row.bound)
            continue;
        // For 7200 seconds, the minutes row is skipped because the age is at least 3600, so n =
        // 7200 / 3600 = 2 and the result is hoursPlural with count 2. From 3600 to 7199 seconds, n
        // is 1 and the singular key is used, with no count.
        const qint64 n = floorDiv(seconds, row.unit);
        if (n == 1)
            return {QString::fromLatin1(row.singular), -1};
        return {QString::fromLatin1(row.plural), n};
    }
    return {}; // not reached: the last row has no bound
}

QDateTime parseTimestamp(const QString &timestamp)
{
    // Cut fractions of a second to milliseconds (the backend sends
    // microseconds); Qt would round them instead.
    static const QRegularExpression fraction(QStringLiteral("^([^.]*T[0-9:]+\\.[0-9]{1,3})[0-9]*"));
    QString text = timestamp.trimmed();
    // Keeps at most three digits after the point, so ".123456" becomes ".123". The match ends at
    // the last digit, so a zone suffix such as "Z" or "+01:00" is kept.
    text.replace(fraction, QStringLiteral("\\1"));
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString relativeTime(const QString &timestamp, const QDateTime &now)
{
    const QDateTime then = parseTimestamp(timestamp);
    if (!then.isValid() || !now.isValid())
        return {};
    // The millisecond difference is rounded down to seconds, so a timestamp 500 ms in the future
    // gives -1 and reads as "just now".
    const qint64 seconds = floorDiv(now.toMSecsSinceEpoch() - then.toMSecsSinceEpoch(), 1000);
    const RelativeTimePhrase phrase = relativeTimePhrase(seconds);
    if (phrase.count < 0)
        return t(phrase.key);
    return t(phrase.key, {{QStringLiteral("count"), phrase.count}});
}

QString relativeTime(const QString &timestamp)
{
    return relativeTime(timestamp, rulesNow());
}

void setRulesClock(RulesClock clock)
{
    clockOverride.store(clock);
}

QDateTime rulesNow()
{
    const RulesClock clock = clockOverride.load();
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

} // namespace lf
