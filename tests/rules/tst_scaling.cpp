/*
 * Tests the C++ ingredient rules directly. An amount is scaled by chosen over stored servings,
 * converted between g/kg and ml/l, and formatted as text with dot grouping and comma decimals.
 * Amounts are also written back as editor text and read again. Each `_data` table feeds the slot
 * of the same name through QFETCH, and Amount is registered as a metatype so that optional
 * doubles, with an empty optional for a missing amount, can sit in those tables.
 */
#include "state/rules/NumberText.h"
#include "state/rules/RecipeRows.h"
#include "state/rules/Scaling.h"

#include <QTest>

#include <cmath>
#include <limits>

using Amount = std::optional<double>;
// QTest::addColumn and QFETCH need a registered metatype for std::optional<double>.
Q_DECLARE_METATYPE(Amount)

class TstScaling : public QObject
{
    Q_OBJECT

private slots:
    // Scaling, conversion and formatting together, as a displayed line.
    void scaledLine_data()
    {
        QTest::addColumn<Amount>("amount");
        QTest::addColumn<QString>("unit"); // "-": no unit
        // Stored and chosen servings; the amount is multiplied by chosen/stored.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("text"); // "-": no amount
        QTest::addColumn<QString>("shownUnit");
        // 500 × 8/4 = 1000 g, which reaches 1000 and becomes 1 kg.
        QTest::newRow("500 g x2 → 1 kg") << Amount(500) << "g" << 4 << 8 << "1" << "kg";
        QTest::newRow("500 g /2 → 250 g") << Amount(500) << "g" << 4 << 2 << "250" << "g";
        // 1.5 × 1/4 = 0.375 kg, below 1, so it is shown as 375 g.
        QTest::newRow("1.5 kg /4 → 375 g") << Amount(1.5) << "kg" << 4 << 1 << "375" << "g";
        QTest::newRow("0.5 l as stored → 500 ml") << Amount(0.5) << "l" << 2 << 2 << "500" << "ml";
        QTest::newRow("1500 g as stored → 1,5 kg") << Amount(1500) << "g" << 2 << 2 << "1,5" << "kg";
        QTest::newRow("200 ml x5 → 1 l") << Amount(200) << "ml" << 4 << 20 << "1" << "l";
        // 750 × 3/2 = 1125 ml = 1.125 l, rounded to two decimals as "1,13".
        QTest::newRow("750 ml x1.5 → 1,13 l") << Amount(750) << "ml" << 2 << 3 << "1,13" << "l";
        QTest::newRow("3 EL → 4,5 EL") << Amount(3) << "EL" << 4 << 6 << "4,5" << "EL";
        QTest::newRow("1 Stk /3 → 0,33") << Amount(1) << "Stk" << 3 << 1 << "0,33" << "Stk";
        QTest::newRow("2 Stk /3 → 0,67") << Amount(2) << "Stk" << 3 << 1 << "0,67" << "Stk";
        QTest::newRow("0 kg → 0 g") << Amount(0) << "kg" << 4 << 4 << "0" << "g";
        // A negative kilogram amount is below 1 too, so it converts down to grams.
        QTest::newRow("negative kg converts down") << Amount(-2) << "kg" << 1 << 1 << "-2.000" << "g";
        QTest::newRow("null amount") << Amount() << "g" << 4 << 8 << "-" << "g";
        QTest::newRow("null amount, no unit") << Amount() << "-" << 4 << 8 << "-" << "-";
        // Zero stored servings leave the amount unscaled.
        QTest::newRow("zero stored servings: no scaling") << Amount(1500) << "g" << 0 << 8 << "1.500" << "g";
        // With zero stored servings 0.125 kg also stays in kg, unlike the 0 kg row with 4 stored
        // servings, and only the text is rounded.
        QTest::newRow("zero stored servings, rounded") << Amount(0.125) << "kg" << 0 << 3 << "0,13" << "kg";
        QTest::newRow("1234.5 l stays l") << Amount(1234.5) << "l" << 1 << 1 << "1.234,5" << "l";
        // The unit is chosen from the unrounded 999.996 g, which is below 1000, so the grams stay
        // even though the text rounds to "1.000".
        QTest::newRow("999.996 g stays g") << Amount(999.996) << "g" << 1 << 1 << "1.000" << "g";
        // 1999.999 g is at least 1000, so it becomes 1.999999 kg, which rounds to "2".
        QTest::newRow("1999.999 g → 2 kg") << Amount(1999.999) << "g" << 1 << 1 << "2" << "kg";
        QTest::newRow("exactly 1000 ml → 1 l") << Amount(1000) << "ml" << 1 << 1 << "1" << "l";
        // Unit matching is case-sensitive: "G" is not converted.
        QTest::newRow("unit case counts") << Amount(5000) << "G" << 1 << 1 << "5.000" << "G";
        QTest::newRow("other unit passes") << Amount(2000) << "Prise" << 1 << 1 << "2.000" << "Prise";
        QTest::newRow("no unit, no conversion") << Amount(0.5) << "-" << 1 << 1 << "0,5" << "-";
    }

    void scaledLine()
    {
        QFETCH(Amount, amount);
        QFETCH(QString, unit);
        QFETCH(int, stored);
        QFETCH(int, chosen);
        QFETCH(QString, text);
        QFETCH(QString, shownUnit);
        // "-" in the table stands for a missing unit.
        const std::optional<QString> storedUnit = unit == "-" ? std::nullopt : std::optional(unit);
        const QList<lf::ScaledIngredient> lines =
            lf::scaleIngredients({{amount, storedUnit, QStringLiteral("Mehl")}}, stored, chosen);
        QCOMPARE(lines.size(), 1);
        // Missing amounts and units map to the table's "-" marker.
        QCOMPARE(lines[0].amount.value_or(QStringLiteral("-")), text);
        QCOMPARE(lines[0].unit.value_or(QStringLiteral("-")), shownUnit);
        QCOMPARE(lines[0].name, QStringLiteral("Mehl"));
    }

    void scaleAmountOrder()
    {
        // amount × (chosen / stored), in that order: 1 × (1/3) × 3 is not 1.
        const lf::ScaledAmount scaled = lf::scaleAmount(1.0, QStringLiteral("EL"), 3, 1);
        // Exact double equality holds only if the same order of operations is used; 1 × 3 × (1/3)
        // would differ in the last bit.
        QCOMPARE(*scaled.amount, 1.0 * (1.0 / 3.0));
    }

    void formatAmount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Formatting rounds to at most two decimals, drops trailing zeros, groups thousands with
        // "." and writes the decimal comma.
        QTest::newRow("2") << 2.0 << "2";
        QTest::newRow("4.5") << 4.5 << "4,5";
        QTest::newRow("0.25") << 0.25 << "0,25";
        QTest::newRow("1000") << 1000.0 << "1.000";
        QTest::newRow("999") << 999.0 << "999";
        QTest::newRow("1234.5") << 1234.5 << "1.234,5";
        QTest::newRow("1234567.891") << 1234567.891 << "1.234.567,89";
        // 1.005 is stored as a double slightly below 1.005, so it rounds down to "1".
        QTest::newRow("1.005 is below the half") << 1.005 << "1";
        QTest::newRow("2.675 rounds up") << 2.675 << "2,68";
        QTest::newRow("12.345 rounds up") << 12.345 << "12,35";
        QTest::newRow("0.125 rounds up") << 0.125 << "0,13";
        QTest::newRow("0.005") << 0.005 << "0,01";
        QTest::newRow("0.004") << 0.004 << "0";
        QTest::newRow("9.999") << 9.999 << "10";
        QTest::newRow("trailing zero dropped") << 1.10 << "1,1";
        QTest::newRow("negative") << -1234.5 << "-1.234,5";
        // Negative halves round toward positive: -0.125 gives "-0,12", and -0.005 gives "0" with
        // no minus sign.
        QTest::newRow("negative half goes up") << -0.125 << "-0,12";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative rounds to zero") << -0.004 << "0";
        QTest::newRow("negative half to zero") << -0.005 << "0";
        // 1e15 still prints in full with grouping, not in exponent form.
        QTest::newRow("large") << 1e15 << "1.000.000.000.000.000";
    }

    void formatAmount()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // "none" shows a missing result as a mismatch instead of an empty string.
        QCOMPARE(lf::formatAmount(value).value_or(QStringLiteral("none")), text);
    }

    void formatAmountOfNull()
    {
        // A missing amount gives no text at all, not an empty string.
        QVERIFY(!lf::formatAmount(std::nullopt).has_value());
    }

    // The editor writes a stored amount back as text; reading it again must
    // give the same number.
    void amountText_data()
    {
        // The text uses a "." decimal and the shortest digits that read back as the same double,
        // with exponent form below 1e-6 and from 1e21 up, as JavaScript prints numbers.
        QTest::addColumn<Amount>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << Amount() << "";
        QTest::newRow("1.5") << Amount(1.5) << "1.5";
        QTest::newRow("250") << Amount(250) << "250";
        QTest::newRow("0.1") << Amount(0.1) << "0.1";
        // Keeps every digit of 0.1 + 0.2, so reading it back gives that exact double and not 0.3.
        QTest::newRow("0.1 + 0.2") << Amount(0.1 + 0.2) << "0.30000000000000004";
        QTest::newRow("1/3") << Amount(1.0 / 3.0) << "0.3333333333333333";
        QTest::newRow("zero") << Amount(0) << "0";
        // Negative zero is written as plain "0".
        QTest::newRow("negative zero") << Amount(-0.0) << "0";
        QTest::newRow("negative") << Amount(-2.25) << "-2.25";
        QTest::newRow("small") << Amount(0.000001) << "0.000001";
        QTest::newRow("tiny") << Amount(1e-7) << "1e-7";
        QTest::newRow("large") << Amount(1e20) << "100000000000000000000";
        QTest::newRow("huge") << Amount(1.5e21) << "1.5e+21";
    }

    void amountText()
    {
        QFETCH(Amount, amount);
        QFETCH(QString, text);
        QCOMPARE(lf::amountText(amount), text);
        // Reads the written text back. Zero rows, negative zero among them, expect plain 0.0.
        if (amount)
            QCOMPARE(lf::leadingNumber(text), amount == 0.0 ? Amount(0.0) : amount);
    }
};

// Runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TstScaling)
#include "tst_scaling.moc"
