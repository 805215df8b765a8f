/*
 * Table-driven Qt tests for the display helpers in the lf namespace: initials for a name, an
 * avatar colour picked from a fixed five-colour palette by a string hash, and a German
 * relative-age phrase for an ISO timestamp. Each check pairs a _data slot that fills a row table
 * with a slot that fetches one row and compares. The relative-time tests pass a fixed "now" so
 * results do not depend on the clock. The last test instead swaps the clock through setRulesClock
 * and then clears it again.
 */
#include "state/rules/Display.h"

#include <QTest>

class TstDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Initials come from the first letter of the first and last words only, upper-cased, with "?"
    // when no word is left; a middle word such as "Maria" is skipped, and a single word gives one
    // letter.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "Max Mustermann" << "MM";
        QTest::newRow("three words: first and last") << "Anna Maria Schmidt" << "AS";
        QTest::newRow("one word") << "max" << "M";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("spaces only") << "   " << "?";
        QTest::newRow("surrounding and repeated spaces") << "  max   mustermann  " << "MM";
        // Tabs, CR and LF count as separators and are trimmed from both ends, so the two words
        // still yield "MM".
        QTest::newRow("tabs and line breaks") << "\tmax\n\r\nmeier\t" << "MM";
        // No-break and other Unicode space characters split and trim like ordinary blanks, and a
        // name made only of them counts as empty.
        QTest::newRow("no-break spaces split and trim")
            << QString::fromUtf8("\u00a0jörg\u202fschmidt\u3000") << QString::fromUtf8("JS");
        QTest::newRow("no-break spaces only") << QString::fromUtf8("\u00a0\ufeff\u2007") << "?";
        // Upper-casing uses the full mapping, so a leading ß turns into the two letters "SS"
        // rather than one character.
        QTest::newRow("leading ß becomes SS") << QString::fromUtf8("ßara") << "SS";
        QTest::newRow("umlauts") << QString::fromUtf8("über ärger") << QString::fromUtf8("ÜÄ");
        // A first letter made of a surrogate pair is kept and upper-cased as one character, not
        // cut to its first code unit.
        QTest::newRow("outside the BMP kept whole") << QString::fromUtf8("𐐨x 😀y") << QString::fromUtf8("𐐀😀");
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(lf::initialsOf(name), initials);
    }

    // The expected indices match h = 31 × h + c over UTF-16 code units, taken modulo the five
    // palette entries: "?" gives 63 → 3, "Max Mustermann" gives 434221126 → 1, and the empty
    // string gives 0 → 0.
    void avatarColor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("? (h 63)") << "?" << 3;
        QTest::newRow("Max Mustermann (h 434221126)") << "Max Mustermann" << 1;
        QTest::newRow("Unbekannt (wraps negative)") << "Unbekannt" << 1;
        // The label says this name hashes to exactly -2^31; the expected 3 equals 2^31 mod 5, so
        // the magnitude of the remainder is used even at the most negative int.
        QTest::newRow("hash exactly -2^31") << "Gycxe~" << 3;
        QTest::newRow("empty (h 0)") << "" << 0;
        QTest::newRow("leading space counts") << " ?" << 0; // 32 × 31 + 63 = 1055
        // U+1F600 as D83D DE00: 55357 × 31 + 56832 = 1772899 → 4.
        QTest::newRow("outside the BMP: two code units") << QString::fromUtf8("😀") << 4;
    }

    void avatarColor()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(lf::avatarColorIndexOf(name), index);
        QCOMPARE(lf::avatarColorOf(name), lf::avatarColors().at(index));
    }

    // Pins the palette order, because every index above selects an entry by position; "?" has
    // index 3 and so maps to the fourth colour.
    void paletteOrder()
    {
        QCOMPARE(lf::avatarColors(),
                 (QStringList{"#1D738A", "#429FA1", "#74056F", "#9B0687", "#285DA7"}));
        QCOMPARE(lf::avatarColorOf(QStringLiteral("?")), QStringLiteral("#9B0687"));
    }

    // Bands are floored: under 60 s is "gerade eben", then minutes, hours, days under 7, weeks as
    // days / 7 (29 → 4), months as days / 30 (364 → 12), and years as days / 365. Negative ages,
    // i.e. timestamps in the future, also read as "gerade eben".
    void relativeTime_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("phrase");
        const qint64 day = 86400;
        QTest::newRow("0") << qint64(0) << "gerade eben";
        QTest::newRow("59 s") << qint64(59) << "gerade eben";
        QTest::newRow("60 s") << qint64(60) << "vor 1 Minute";
        QTest::newRow("119 s") << qint64(119) << "vor 1 Minute";
        QTest::newRow("120 s") << qint64(120) << "vor 2 Minuten";
        QTest::newRow("3599 s") << qint64(3599) << "vor 59 Minuten";
        QTest::newRow("3600 s") << qint64(3600) << "vor 1 Stunde";
        QTest::newRow("86399 s") << qint64(86399) << "vor 23 Stunden";
        QTest::newRow("1 day") << day << "vor 1 Tag";
        QTest::newRow("6 days") << 6 * day + 86399 << "vor 6 Tagen";
        QTest::newRow("7 days") << 7 * day << "vor 1 Woche";
        QTest::newRow("29 days") << 29 * day << "vor 4 Wochen";
        QTest::newRow("30 days") << 30 * day << "vor 1 Monat";
        QTest::newRow("364 days") << 364 * day << "vor 12 Monaten";
        QTest::newRow("365 days") << 365 * day << "vor 1 Jahr";
        QTest::newRow("730 days") << 730 * day << "vor 2 Jahren";
        QTest::newRow("ten minutes ahead") << qint64(-600) << "gerade eben";
        QTest::newRow("far future") << qint64(-400) * day << "gerade eben";
    }

    void relativeTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, phrase);
        // A fixed "now" makes each row exact; the timestamp is built by stepping back the given
        // number of seconds and printing it with milliseconds.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2024-06-01T12:00:00.000Z"), Qt::ISODateWithMs);
        const QString timestamp = now.addSecs(-seconds).toString(Qt::ISODateWithMs);
        QCOMPARE(lf::relativeTime(timestamp, now), phrase);
    }

    // The age is floored in milliseconds: 59.999 s is still "just now", and
    // half a second in the future is -1 s, not 0.
    void relativeTimeMilliseconds_data()
    {
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("phrase");
        // now: 12:01:00.000Z
        QTest::newRow("59.999 s") << "2024-06-01T12:00:00.001Z" << "gerade eben";
        QTest::newRow("60 s exactly") << "2024-06-01T12:00:00.000Z" << "vor 1 Minute";
        // The fraction is cut after milliseconds, so .0009 counts as .000 and the age is exactly
        // 60 s; rounding it up to .001 would give 59.999 s and "gerade eben".
        QTest::newRow("microseconds are cut, not rounded") << "2024-06-01T12:00:00.0009+00:00" << "vor 1 Minute";
        // The +02:00 offset converts to the same instant as 12:00 UTC, which is 60 s before "now".
        QTest::newRow("offset") << "2024-06-01T14:00:00+02:00" << "vor 1 Minute";
        QTest::newRow("no fraction, Z") << "2024-06-01T11:59:00Z" << "vor 2 Minuten";
        // Text that does not parse as a timestamp, and the empty string, both give an empty phrase
        // rather than a guess.
        QTest::newRow("not a timestamp") << "gestern" << "";
        QTest::newRow("empty") << "" << "";
    }

    void relativeTimeMilliseconds()
    {
        QFETCH(QString, timestamp);
        QFETCH(QString, phrase);
        const QDateTime now = QDateTime::fromString(QStringLiteral("2024-06-01T12:01:00.000Z"), Qt::ISODateWithMs);
        QCOMPARE(lf::relativeTime(timestamp, now), phrase);
    }

    // The one-argument overload reads "now" from the clock installed here, so a timestamp one day
    // earlier reads "vor 1 Tag". After the clock is cleared with nullptr, a decades-old timestamp
    // must still read as past, but only the "vor " prefix is checked because the number depends on
    // when the test runs.
    void relativeTimeReadsInjectedClock()
    {
        lf::setRulesClock([] {
            return QDateTime::fromString(QStringLiteral("2024-06-01T12:00:00Z"), Qt::ISODate);
        });
        QCOMPARE(lf::relativeTime(QStringLiteral("2024-05-31T12:00:00Z")), QStringLiteral("vor 1 Tag"));
        lf::setRulesClock(nullptr);
        QCOMPARE(lf::relativeTime(QStringLiteral("2000-01-01T00:00:00Z")).left(4), QStringLiteral("vor "));
    }
};

// Runs the slots with a core application and no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstDisplay)
#include "tst_display.moc"
