/*
 * Checks the text catalogue against the list of keys the client looks up, and tests lf::t with its
 * placeholder filling and fallback rules. The required keys come from a file named at build time,
 * one key per non-blank line. A failed lookup returns the key itself, so a key whose text equals
 * the key counts as missing. Placeholder filling is also tested on its own with fixed values, and
 * the info links must be six https targets whose keys all have texts.
 */
#include "state/i18n/Catalogue.h"

#include <QFile>
#include <QSet>
#include <QTest>

class TstCatalogue : public QObject
{
    Q_OBJECT

private:
    // Returns an empty list when the file cannot be opened. The caller's size check then fails
    // with a clear message instead of passing over no keys.
    static QStringList requiredKeys()
    {
        QFile file(QStringLiteral(LF_REQUIRED_KEYS_FILE));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList keys;
        // Trimming drops surrounding blanks and a trailing carriage return, and lines left empty
        // are skipped.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                keys.append(QString::fromUtf8(line.trimmed()));
        }
        return keys;
    }

private slots:
    // Every key looked up anywhere in the client names a text, and the
    // catalogue holds no other keys.
    void everyRequiredKeyResolves()
    {
        const QStringList keys = requiredKeys();
        // Requiring more than 200 keys stops a truncated or misplaced key file from passing with
        // nothing to check.
        QVERIFY2(keys.size() > 200, "required key list missing or short");
        QStringList missing;
        for (const QString &key : keys) {
            // A key counts as missing if hasText denies it, if t falls back to returning the key,
            // or if its text is empty.
            if (!lf::hasText(key) || lf::t(key) == key || lf::t(key).isEmpty())
                missing.append(key);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        const QSet<QString> required(keys.cbegin(), keys.cend());
        const QStringList all = lf::catalogueKeys();
        const QSet<QString> present(all.cbegin(), all.cend());
        QCOMPARE(present.size(), all.size()); // no key twice
        // Every catalogue key must be required somewhere. Required keys missing from the catalogue
        // were already caught above.
        QCOMPARE(present - required, QSet<QString>());
    }

    // Counts are written without digit grouping whatever their type, including 64-bit integers and
    // doubles from QML, and a plural text stays plural for 1. Values are inserted as given,
    // neither escaped nor expanded again, and a missing value leaves its placeholder. A key that
    // names no text comes back unchanged: a misspelling, a section, a path below a text, another
    // case or the empty string.
    void texts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        QTest::newRow("loading has no dots") << "common.loading" << none << "Laden";
        QTest::newRow("umlaut") << "common.back" << none << QString::fromUtf8("Zurück");
        QTest::newRow("unit label") << "units.Stk" << none << QString::fromUtf8("Stück");
        QTest::newRow("count 0") << "comments.title" << QVariantMap{{"count", 0}} << "Kommentare (0)";
        QTest::newRow("count without grouping")
            << "comments.title" << QVariantMap{{"count", 1234}} << "Kommentare (1234)";
        QTest::newRow("count as 64-bit") << "time.daysPlural" << QVariantMap{{"count", qint64(5)}} << "vor 5 Tagen";
        QTest::newRow("count from QML (double)")
            << "components.combobox.moreResults" << QVariantMap{{"count", 950.0}} << "950 weitere...";
        QTest::newRow("plural with 1 stays plural")
            << "time.minutesPlural" << QVariantMap{{"count", 1}} << "vor 1 Minuten";
        QTest::newRow("text value like integer")
            << "components.stepRow.accessibilityLabel" << QVariantMap{{"step", "3"}} << "Schritt 3 Anleitung";
        QTest::newRow("integer value")
            << "components.stepRow.accessibilityLabel" << QVariantMap{{"step", 3}} << "Schritt 3 Anleitung";
        QTest::newRow("value unescaped")
            << "components.tagInput.removeTag" << QVariantMap{{"tag", "<b>Salz & Pfeffer</b>"}}
            << "<b>Salz & Pfeffer</b> entfernen";
        QTest::newRow("value holding a placeholder is not expanded")
            << "components.tagInput.removeTag" << QVariantMap{{"tag", "{{tag}}"}} << "{{tag}} entfernen";
        QTest::newRow("missing value keeps placeholder")
            << "comments.title" << none << "Kommentare ({{count}})";
        QTest::newRow("missing section") << "commons.cancel" << none << "commons.cancel";
        QTest::newRow("missing sub-section") << "recipe.detial.notFound" << none << "recipe.detial.notFound";
        QTest::newRow("missing entry") << "common.cancle" << none << "common.cancle";
        QTest::newRow("path beyond a text") << "common.cancel.label" << none << "common.cancel.label";
        QTest::newRow("section itself") << "recipe.detail" << none << "recipe.detail";
        QTest::newRow("empty key") << "" << none << "";
        QTest::newRow("case counts") << "Common.cancel" << none << "Common.cancel";
        // The expected text is taken from exampleEmail rather than written out, so the row follows
        // the configured address.
        QTest::newRow("configured e-mail example") << "auth.login.emailPlaceholder" << none << lf::exampleEmail();
    }

    void texts()
    {
        QFETCH(QString, key);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        QCOMPARE(lf::t(key, values), expected);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // All rows are filled with count 7 and label Menge. Names in double braces may be padded
        // with spaces or tabs. Single braces and an unclosed pair stay as written, and an unknown
        // name is left in place while later known names are still filled.
        QTest::newRow("plain") << "a {{count}} b" << "a 7 b";
        QTest::newRow("white space inside") << "a {{ count }} b" << "a 7 b";
        QTest::newRow("tabs inside") << "{{\tlabel\t}}!" << "Menge!";
        QTest::newRow("several") << "{{label}}: {{count}}/{{ count}}" << "Menge: 7/7";
        QTest::newRow("single braces untouched") << "{count} {{count}" << "{count} {{count}";
        QTest::newRow("unknown name stays") << "{{other}} {{count}}" << "{{other}} 7";
    }

    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(lf::fillPlaceholders(text, {{"count", 7}, {"label", "Menge"}}), expected);
    }

    void infoLinksAreConfigured()
    {
        const QVariantMap links = lf::infoLinkTargets();
        QCOMPARE(links.size(), 6);
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            QVERIFY2(lf::hasText(it.key()), qPrintable(it.key()));
            QVERIFY2(it.value().toString().startsWith(u"https://"), qPrintable(it.value().toString()));
        }
        QVERIFY(!lf::t(QStringLiteral("info.instagram")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
