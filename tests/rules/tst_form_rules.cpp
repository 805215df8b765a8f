/*
 * Table-driven Qt tests for the form rules in the lf namespace. They cover mapping auth server
 * messages to German text, the password rule, reading a leading number, turning recipe drafts into
 * JSON rows, image file stems, and stepper and tag input commits. They also cover combobox search
 * filtering and e-mail validation and cleanup. Each check pairs a _data slot that builds a row
 * table with a slot that fetches one row and compares it against a single rule function. No rule
 * keeps state between calls, so the rows can run in any order.
 */
#include "state/rules/AuthRules.h"
#include "state/rules/EmailRules.h"
#include "state/rules/RecipeRows.h"
#include "state/rules/WidgetRules.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using Amount = std::optional<double>;
using OptionalInt = std::optional<int>;
// QTest::addColumn and QFETCH need a registered metatype, so std::optional<double> and
// std::optional<int> must be declared before they can serve as data columns.
Q_DECLARE_METATYPE(Amount)
Q_DECLARE_METATYPE(OptionalInt)

class TstFormRules : public QObject
{
    Q_OBJECT

private slots:
    // Only exact, case-sensitive messages map to their own text; any other message, including
    // another minimum length or an empty string, falls back to the generic text.
    void authErrorText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("credentials") << "Invalid login credentials" << "E-Mail oder Passwort ist falsch.";
        QTest::newRow("not confirmed") << "Email not confirmed" << QString::fromUtf8("E-Mail wurde noch nicht bestätigt.");
        QTest::newRow("taken") << "User already registered" << "Diese E-Mail ist bereits registriert.";
        QTest::newRow("length") << "Password should be at least 8 characters"
                                << "Das Passwort muss mindestens 8 Zeichen lang sein.";
        QTest::newRow("another number falls back") << "Password should be at least 6 characters"
                                                   << "Anmeldung fehlgeschlagen. Bitte versuche es erneut.";
        QTest::newRow("case counts") << "invalid login credentials"
                                     << "Anmeldung fehlgeschlagen. Bitte versuche es erneut.";
        QTest::newRow("empty message") << "" << "Anmeldung fehlgeschlagen. Bitte versuche es erneut.";
    }

    void authErrorText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        // The second argument names the fallback text, and the rows expect it to resolve to
        // "Anmeldung fehlgeschlagen. Bitte versuche es erneut."
        QCOMPARE(lf::authErrorText(message, QStringLiteral("auth.login.errorGeneric")), text);
    }

    // The rule requires at least 8 UTF-16 code units plus an ASCII lower-case letter, an ASCII
    // upper-case letter and an ASCII digit. Umlauts and spaces count toward the length but satisfy
    // none of the three classes, and Ä is not an upper-case letter for this rule.
    void passwordRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("meets");
        QTest::newRow("8 ASCII with all three") << "abcdEF12" << true;
        QTest::newRow("digit replaced by a letter") << "abcdEFgh" << false;
        QTest::newRow("seven characters") << "abcDE12" << false;
        QTest::newRow("no lower case") << "ABCDEF12" << false;
        QTest::newRow("only upper case is Ä") << QString::fromUtf8("abcdÄf12") << false;
        QTest::newRow("umlauts and spaces count toward length") << QString::fromUtf8("aB1 äöü") << false;
        // "aB1 äöü" is 7 units and fails; adding ß makes it 8, which is enough.
        QTest::newRow("umlaut fills the length") << QString::fromUtf8("aB1 äöüß") << true;
        QTest::newRow("non-BMP counts twice") << QString::fromUtf8("aB1x😀😀") << true; // 5 characters, 8 units
        QTest::newRow("Arabic-Indic digit is no digit") << QString::fromUtf8("abcdEFgh٣") << false;
        QTest::newRow("fullwidth letters are not ASCII") << QString::fromUtf8("ａｂｃＤＥ１２３") << false;
    }

    void passwordRule()
    {
        QFETCH(QString, password);
        QFETCH(bool, meets);
        QCOMPARE(lf::meetsPasswordRule(password), meets);
    }

    // Reading skips leading whitespace, including no-break space. It then takes an optional sign,
    // digits with at most one decimal point, and an exponent only when digits follow it. It stops
    // at the first other character and needs at least one digit in the mantissa.
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Amount>("number");
        QTest::newRow("250") << "250" << Amount(250);
        QTest::newRow("1.5") << "1.5" << Amount(1.5);
        QTest::newRow(".5") << ".5" << Amount(0.5);
        QTest::newRow("5.") << "5." << Amount(5);
        QTest::newRow("leading blank") << " 3" << Amount(3);
        QTest::newRow("leading no-break space") << QString::fromUtf8("\u00a03") << Amount(3);
        QTest::newRow("2 Stück") << QString::fromUtf8("2 Stück") << Amount(2);
        // The decimal separator is only '.', so "1,5" reads as 1 and the comma ends the number.
        QTest::newRow("comma stops") << "1,5" << Amount(1);
        QTest::newRow("second point stops") << "1.2.3" << Amount(1.2);
        QTest::newRow("sign") << "-2.5" << Amount(-2.5);
        QTest::newRow("plus sign") << "+4" << Amount(4);
        QTest::newRow("exponent") << "1e3g" << Amount(1000);
        QTest::newRow("exponent with sign") << "2.5E-1" << Amount(0.25);
        QTest::newRow("exponent without digits ignored") << "3e" << Amount(3);
        QTest::newRow("letters") << "Prise" << Amount();
        QTest::newRow("blank") << " " << Amount();
        QTest::newRow("lone point") << "." << Amount();
        QTest::newRow("lone sign") << "-" << Amount();
        QTest::newRow("Infinity is not a number here") << "Infinity" << Amount();
        // A value too large for a double gives no number, while one too small underflows to 0.
        QTest::newRow("too large for a double") << "1e400" << Amount();
        QTest::newRow("too small reads as zero") << "1e-400" << Amount(0);
        QTest::newRow("negative zero is zero") << "-0" << Amount(0);
        QTest::newRow("fullwidth digit") << QString::fromUtf8("１") << Amount();
    }

    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(Amount, number);
        const Amount read = lf::leadingNumber(text);
        QCOMPARE(read, number);
        // Zero must come back as +0: "-0" and underflow must not leave a negative zero, which
        // would compare equal to 0 but print as "-0".
        if (read && *read == 0)
            QVERIFY(!std::signbit(*read));
    }

    // Converts drafts, which hold amount text, unit and name, into JSON rows: amount via
    // leadingNumber, an empty unit as null, the name untouched and sort_order from list position.
    void ingredientAndStepRows()
    {
        const QList<lf::IngredientDraft> drafts = {
            {QStringLiteral(""), QStringLiteral("g"), QStringLiteral("Mehl ")},
            {QStringLiteral(" "), QStringLiteral(""), QStringLiteral("Salz")},
            {QStringLiteral("1,5"), QStringLiteral("Stk"), QStringLiteral(" Ei")},
        };
        // " " has no digit and gives a null amount, while "1,5" reads as 1; names such as "Mehl "
        // and " Ei" keep their blanks.
        const QJsonArray rows = lf::toJson(lf::toIngredientRows(drafts));
        // The byte comparison can list keys alphabetically because QJsonObject keeps its keys
        // sorted regardless of insertion order.
        QCOMPARE(QJsonDocument(rows).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"amount":null,"name":"Mehl ","sort_order":0,"unit":"g"},)"
                            R"({"amount":null,"name":"Salz","sort_order":1,"unit":null},)"
                            R"({"amount":1,"name":" Ei","sort_order":2,"unit":"Stk"}])"));
        // Step instructions keep their trailing newline, and tags are passed through verbatim;
        // "a&b" needs no escaping in JSON, and an empty tag list gives an empty array.
        const QJsonArray steps = lf::toJson(lf::toStepRows({{QStringLiteral("Kochen\n")}, {QStringLiteral("Essen")}}));
        QCOMPARE(QJsonDocument(steps).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"instruction":"Kochen\n","sort_order":0},{"instruction":"Essen","sort_order":1}])"));
        QCOMPARE(QJsonDocument(lf::toTagRows({QStringLiteral("vegan"), QStringLiteral("a&b")})).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"tag":"vegan"},{"tag":"a&b"}])"));
        QCOMPARE(QJsonDocument(lf::toUtensilRows({QStringLiteral("Topf")})).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"name":"Topf"}])"));
        QCOMPARE(lf::toTagRows({}).size(), 0);
    }

    // A stem is the millisecond timestamp, a hyphen, then the fraction written as base-36 digits
    // 0–9a–z, with no digits for zero. For example 0.5 × 36 = 18 → "i", and 0.75 × 36 = 27 → "r".
    void uniqueImageStem_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("stem");
        QTest::newRow("zero: no digits") << 0.0 << "1700000000123-";
        QTest::newRow("half") << 0.5 << "1700000000123-i";
        // Expanding 1/32: × 36 = 1.125 → "1", then 0.125 × 36 = 4.5 → "4", then 0.5 × 36 = 18 →
        // "i", giving "14i".
        QTest::newRow("1/32") << (1.0 / 32) << "1700000000123-14i";
        QTest::newRow("3/4") << 0.75 << "1700000000123-r";
    }

    void uniqueImageStem()
    {
        QFETCH(double, fraction);
        QFETCH(QString, stem);
        QCOMPARE(lf::uniqueImageStem(1700000000123, fraction), stem);
    }

    void uniqueImageStemIsFresh()
    {
        static const QRegularExpression form(QStringLiteral("^[0-9]{13}-[0-9a-z]{1,9}$"));
        // 0.1 does not end in base 36, so the digits are capped at nine: "1" plus "-" plus nine
        // digits gives 11 characters.
        QCOMPARE(lf::uniqueImageStem(1, 0.1).size(), 2 + 9); // nine digits at most
        const QString a = lf::uniqueImageStem();
        const QString b = lf::uniqueImageStem();
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        // The no-argument overload supplies its own time and fraction; its output must have a
        // 13-digit timestamp and 1–9 digits, and two calls in a row are expected to differ.
        QVERIFY(a != b);
    }

    // The integer is read after leading blanks, with an optional sign, up to the first non-digit
    // ("12abc" → 12, "3.7" → 3). Text with no digits, a value below min, or a value beyond int
    // gives no value.
    void stepperCommit_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("min");
        QTest::addColumn<OptionalInt>("reported");
        QTest::newRow("7") << "7" << 1 << OptionalInt(7);
        QTest::newRow("12abc") << "12abc" << 1 << OptionalInt(12);
        QTest::newRow("3.7") << "3.7" << 1 << OptionalInt(3);
        QTest::newRow("leading blanks") << "  45" << 0 << OptionalInt(45);
        QTest::newRow("at min") << "1" << 1 << OptionalInt(1);
        QTest::newRow("0 with min 1") << "0" << 1 << OptionalInt();
        QTest::newRow("0 with min 0") << "0" << 0 << OptionalInt(0);
        QTest::newRow("-3") << "-3" << 1 << OptionalInt();
        QTest::newRow("+5") << "+5" << 1 << OptionalInt(5);
        QTest::newRow("letters") << "abc" << 0 << OptionalInt();
        QTest::newRow("empty") << "" << 0 << OptionalInt();
        QTest::newRow("blank") << "  " << 0 << OptionalInt();
        QTest::newRow("sign alone") << "-" << 0 << OptionalInt();
        QTest::newRow("int max") << "2147483647" << 1 << OptionalInt(2147483647);
        // A value that does not fit in int is refused rather than clamped to the maximum.
        QTest::newRow("beyond int is refused") << "99999999999999999999" << 1 << OptionalInt();
    }

    void stepperCommit()
    {
        QFETCH(QString, entry);
        QFETCH(int, min);
        QFETCH(OptionalInt, reported);
        QCOMPARE(lf::stepperCommitValue(entry, min), reported);
    }

    // The entry is trimmed, including no-break spaces, and refused when blank or already present
    // by exact, case-sensitive comparison. Otherwise the returned list is the old tags with the
    // entry appended; commas are not treated as separators.
    void tagAdd_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("reported"); // {"<none>"}: nothing reported
        // tagInputAdd returns an optional list, and this sentinel stands for an empty result in
        // the table.
        const QStringList none{QStringLiteral("<none>")};
        QTest::newRow("append trimmed") << QStringList{"vegan"} << "  scharf " << QStringList{"vegan", "scharf"};
        QTest::newRow("duplicate after trim") << QStringList{"vegan"} << " vegan " << none;
        QTest::newRow("case counts") << QStringList{"vegan"} << "Vegan" << QStringList{"vegan", "Vegan"};
        QTest::newRow("blank") << QStringList{} << " \t" << none;
        QTest::newRow("no-break space trimmed") << QStringList{} << QString::fromUtf8("\u00a0süß\u00a0")
                                                << QStringList{QString::fromUtf8("süß")};
        QTest::newRow("commas not split") << QStringList{} << "a, b" << QStringList{"a, b"};
    }

    void tagAdd()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, entry);
        QFETCH(QStringList, reported);
        const auto result = lf::tagInputAdd(tags, entry);
        QCOMPARE(result.value_or(QStringList{QStringLiteral("<none>")}), reported);
    }

    // Labels "Nord i" for every i divisible by 10 and "Gruppe i" otherwise. The search is a
    // case-insensitive substring match that is not trimmed; shown lists the indices of the first
    // 50 matches in label order, and moreCount counts the matches left over.
    void comboboxFilter_data()
    {
        QTest::addColumn<int>("optionCount");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("more");
        QTest::addColumn<int>("firstShown");
        // Labels: "Gruppe <i>", every 10th also "Nord".
        QTest::newRow("1000 options, no search") << 1000 << "" << 50 << 950 << 0;
        QTest::newRow("exactly 50") << 50 << "" << 50 << 0 << 0;
        // With 510 labels, "nord" matches indices 0, 10, …, 500, which is 51 matches: 50 are shown
        // and 1 is counted as more.
        QTest::newRow("51 matches") << 510 << "nord" << 50 << 1 << 0;
        QTest::newRow("upper-case search") << 30 << "NORD" << 3 << 0 << 0;
        QTest::newRow("search not trimmed") << 30 << "nord " << 3 << 0 << 0;
        // "nord " matches because "Nord 0" continues with a space, but " nord" needs a space
        // before "Nord", which no label has.
        QTest::newRow("search not trimmed, no match") << 30 << " nord" << 0 << 0 << -1;
        QTest::newRow("nothing matches") << 30 << "xyz" << 0 << 0 << -1;
        // "gruppe 2" matches index 2 and 21–29 (20 is a "Nord" label), which gives 10 matches
        // starting at 2.
        QTest::newRow("order kept") << 30 << "gruppe 2" << 10 << 0 << 2;
    }

    void comboboxFilter()
    {
        QFETCH(int, optionCount);
        QFETCH(QString, search);
        QFETCH(int, shown);
        QFETCH(int, more);
        QFETCH(int, firstShown);
        QStringList labels;
        for (int i = 0; i < optionCount; ++i)
            labels.append(i % 10 == 0 ? QStringLiteral("Nord %1").arg(i) : QStringLiteral("Gruppe %1").arg(i));
        const lf::ComboboxFilterResult result = lf::comboboxFilter(labels, search);
        QCOMPARE(result.shown.size(), shown);
        QCOMPARE(result.moreCount, more);
        QCOMPARE(result.shown.isEmpty() ? -1 : int(result.shown.first()), firstShown);
        // Shown indices must rise strictly, so filtering keeps the original order and never
        // repeats an entry.
        for (qsizetype i = 1; i < result.shown.size(); ++i)
            QVERIFY(result.shown[i - 1] < result.shown[i]);
    }

    // Case folding covers umlauts ("ÖL" finds "Ölberg"), but ß and "ss" are not treated as equal:
    // each finds only the label spelled that way.
    void comboboxFilterUnicode()
    {
        const QStringList labels{QString::fromUtf8("Ölberg"), QString::fromUtf8("Straße"), QStringLiteral("Strasse")};
        QCOMPARE(lf::comboboxFilter(labels, QString::fromUtf8("ÖL")).shown, QList<qsizetype>{0});
        QCOMPARE(lf::comboboxFilter(labels, QString::fromUtf8("ß")).shown, QList<qsizetype>{1});
        QCOMPARE(lf::comboboxFilter(labels, QStringLiteral("ss")).shown, QList<qsizetype>{2});
    }

    // Valid addresses have exactly one @, a non-empty local part of ASCII letters, digits and the
    // listed specials, with dots anywhere. The domain is one or more dot-separated labels of ASCII
    // letters, digits and hyphens; each label holds 1–63 characters and must not start or end with
    // a hyphen, and no dot is required.
    void email_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "max@beispiel.de" << true;
        QTest::newRow("no dot in domain") << "max@localhost" << true;
        QTest::newRow("special local characters") << "a.b+c!#$%&'*/=?^_`{|}~-@x.y" << true;
        QTest::newRow("dots anywhere in local part") << ".max..@x.de" << true;
        QTest::newRow("hyphen inside label") << "a@my-host.de" << true;
        // Label length is checked per label, so 63 'x' characters pass and 64 fail.
        QTest::newRow("63-character label") << "a@" + QString(63, u'x') + ".de" << true;
        QTest::newRow("64-character label") << "a@" + QString(64, u'x') + ".de" << false;
        QTest::newRow("no at sign") << "max.beispiel.de" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("empty local part") << "@x.de" << false;
        QTest::newRow("empty domain") << "max@" << false;
        QTest::newRow("two at signs") << "a@b@c.de" << false;
        QTest::newRow("label starts with hyphen") << "a@-x.de" << false;
        QTest::newRow("label ends with hyphen") << "a@x-.de" << false;
        QTest::newRow("empty label") << "a@x..de" << false;
        QTest::newRow("trailing dot") << "a@x.de." << false;
        QTest::newRow("space") << "max @x.de" << false;
        QTest::newRow("umlaut in local part") << QString::fromUtf8("jörg@x.de") << false;
        QTest::newRow("umlaut in domain") << QString::fromUtf8("a@bücher.de") << false;
        QTest::newRow("underscore in domain") << "a@my_host.de" << false;
    }

    void email()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(lf::isValidEmail(text), valid);
    }

    // Cleanup trims ASCII whitespace such as tab and form feed from both ends and removes CR and
    // LF anywhere. An inner blank and a no-break space are left in place, so a cleaned value can
    // still fail isValidEmail.
    void emailSanitising_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("trimmed") << " \t max@x.de \f" << "max@x.de";
        QTest::newRow("line breaks removed inside") << "max@\r\nx.de" << "max@x.de";
        QTest::newRow("line break at the end") << "max@x.de\n" << "max@x.de";
        QTest::newRow("inner space kept") << "max @x.de" << "max @x.de";
        QTest::newRow("no-break space is not stripped") << QString::fromUtf8("\u00a0max@x.de")
                                                        << QString::fromUtf8("\u00a0max@x.de");
    }

    void emailSanitising()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(lf::sanitizeEmail(text), value);
    }
};

// Runs the slots with a core application and no GUI; the .moc include provides the meta-object
// code for the Q_OBJECT class declared here.
QTEST_GUILESS_MAIN(TstFormRules)
#include "tst_form_rules.moc"
