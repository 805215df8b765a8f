/*
 * Tests the Rules QML singleton and the RecipeFilter type from inside QML. Each `calls` row is a
 * JavaScript expression that a small generated component passes through JSON.stringify, so nulls,
 * arrays and objects are compared exactly as QML receives them. All components share one engine,
 * whose import path is set once in initTestCase before any component is built. recipeFilter drives
 * a single RecipeFilter through property writes and method calls, and checks how its page and
 * filter properties follow.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links the statically built Rules plugin, so that `import Loeffelstern.Rules` resolves without a
// plugin file on disk.
Q_IMPORT_QML_PLUGIN(Loeffelstern_RulesPlugin)

// The Rules singleton as QML code calls it: absent values are null, lists
// and maps arrive as JavaScript arrays and objects.
class TstRulesQml : public QObject
{
    Q_OBJECT

private:
    // One engine for every component the test builds; it lives as long as the test object.
    QQmlEngine m_engine;

    // Returns the stringified value, or "error: " plus the component's errors, so a broken
    // expression shows up as a readable QCOMPARE mismatch instead of a crash.
    QString evaluate(const QString &expression)
    {
        QQmlComponent component(&m_engine);
        // The expression is inserted verbatim into a property binding, so it must be one complete
        // JavaScript expression. The qrc URL only names the data for error messages; the content
        // comes from setData.
        component.setData(QStringLiteral("import QtQml\nimport Loeffelstern.Rules\nQtObject { property string result: JSON.stringify(%1) }")
                              .arg(expression).toUtf8(),
                          QUrl(QStringLiteral("qrc:/test.qml")));
        // create() returns null when the QML fails to compile or to instantiate; the unique_ptr
        // deletes the object when the call ends.
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            return QStringLiteral("error: ") + component.errorString();
        return object->property("result").toString();
    }

private slots:
    void initTestCase()
    {
        // Adds the resource root, where the Rules module is looked up.
        m_engine.addImportPath(QStringLiteral(":/"));
    }

    // Keys in the expected JSON are sorted, not in the order the expression wrote them:
    // "amount","name","unit" for an input written as amount, unit, name.
    void calls_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("json");
        QTest::newRow("initials") << "Rules.initialsOf('max mustermann')" << R"("MM")";
        QTest::newRow("colour") << "Rules.avatarColorOf('?')" << R"("#9B0687")";
        QTest::newRow("palette") << "Rules.palette.darkBlue" << R"("#285DA7")";
        QTest::newRow("avatarColors") << "Rules.avatarColors.length" << "5";
        // Groups thousands with a dot and uses a comma for decimals: 1234.5 → "1.234,5".
        QTest::newRow("format") << "Rules.formatAmount(1234.5)" << R"("1.234,5")";
        QTest::newRow("format null") << "Rules.formatAmount(null)" << "null";
        // 500 g × 8/4 = 1000 g, which reaches a kilogram and is returned as the number 1 with unit
        // "kg".
        QTest::newRow("scale") << "Rules.scaleAmount(500, 'g', 4, 8)" << R"({"amount":1,"unit":"kg"})";
        QTest::newRow("scale null") << "Rules.scaleAmount(null, null, 4, 8)" << R"({"amount":null,"unit":null})";
        // 1.5 kg × 1/4 = 0.375 kg, shown as "375" g; here the amount arrives as text. A null
        // amount and unit pass through as null.
        QTest::newRow("ingredients")
            << "Rules.scaleIngredients([{amount: 1.5, unit: 'kg', name: 'Mehl'}, {amount: null, unit: null, name: 'Salz'}], 4, 1)"
            << R"([{"amount":"375","name":"Mehl","unit":"g"},{"amount":null,"name":"Salz","unit":null}])";
        QTest::newRow("auth error") << "Rules.authErrorText('Email not confirmed', 'auth.login.errorGeneric')"
                                    << QString::fromUtf8(R"("E-Mail wurde noch nicht bestätigt.")");
        QTest::newRow("password") << "Rules.meetsPasswordRule('abcdEF12')" << "true";
        // '12abc' yields its leading number 12; the second call yields null.
        QTest::newRow("stepper") << "[Rules.stepperCommitValue('12abc', 1), Rules.stepperCommitValue('0', 1)]" << "[12,null]";
        // The added tag is trimmed, and the duplicate check is case-sensitive: ' Vegan ' is added
        // next to 'vegan', while 'vegan' again gives null.
        QTest::newRow("tag add") << "[Rules.tagInputAdd(['vegan'], ' Vegan '), Rules.tagInputAdd(['vegan'], 'vegan')]"
                                 << R"([["vegan","Vegan"],null])";
        // 'NO' matches 'Nord' regardless of case; 'Süd' is left out and none are counted as more.
        QTest::newRow("combobox")
            << "Rules.comboboxFilter([{value: 'a', label: 'Nord'}, {value: 'b', label: 'Süd'}], 'NO')"
            << R"({"moreCount":0,"shown":[{"label":"Nord","value":"a"}]})";
        QTest::newRow("email") << "[Rules.isValidEmail('a@b.de'), Rules.isValidEmail('ab.de')]" << "[true,false]";
        QTest::newRow("sanitize") << "Rules.sanitizeEmail(' a@b.de\\n')" << R"("a@b.de")";
        QTest::newRow("amount text") << "[Rules.amountText(1.5), Rules.amountText(null)]" << R"(["1.5",""])";
        // Ten pages around page 4 give 1, 3, 4, 5 and 10, with a 0 in each place where pages are
        // skipped (2, and 6 to 9).
        QTest::newRow("window") << "Rules.pageNumberWindow(10, 4)" << "[1,0,3,4,5,0,10]";
        // 13 items fill 2 pages. A requested page 3 of 2 is shown as 2, page 2 goes back to 1, and
        // next on the last page stays at 2.
        QTest::newRow("pages") << "[Rules.pageCount(13), Rules.shownPage(3, 2), Rules.previousPage(2), Rules.nextPage(2, 2)]"
                               << "[2,2,1,2]";
        // Page 2 of 13 items holds only the 13th, which matches the 12 per page implied by
        // pageCount(13) = 2.
        QTest::newRow("page content") << "Rules.pageContent([1,2,3,4,5,6,7,8,9,10,11,12,13], 2)" << "[13]";
        // The search is trimmed and case-insensitive, and matches the title (a), an ingredient
        // name (b) or a tag (c). most_popular orders by favorites_count 4, 1, 0, giving b, a, c.
        QTest::newRow("filter")
            << "Rules.filterRecipes(["
               "{id: 'a', title: 'Nudelsalat', description: null, ingredients: [], tags: [], category: null, favorites_count: 1},"
               "{id: 'b', title: 'Reis', description: 'x', ingredients: [{name: 'Bandnudeln'}], tags: [], category: {id: 'c'}, favorites_count: 4},"
               "{id: 'c', title: 'Brot', description: null, ingredients: [], tags: [{tag: 'nudel'}], category: {id: 'c'}, favorites_count: 0}"
               "], ' NUDEL ', null, 'most_popular').map(r => r.id)"
            << R"(["b","a","c"])";
        // A category id keeps only recipes whose category.id equals it; a null category never
        // matches.
        QTest::newRow("filter by category")
            << "Rules.filterRecipes([{id: 'a', title: 'A', category: null}, {id: 'b', title: 'B', category: {id: 'c'}}], '', 'c', 'newest').map(r => r.id)"
            << R"(["b"])";
    }

    void calls()
    {
        QFETCH(QString, expression);
        QFETCH(QString, json);
        QCOMPARE(evaluate(expression), json);
    }

    // A screen's filter: pages follow the list, the inputs reset the page,
    // a shorter list only clamps it.
    void recipeFilter()
    {
        QQmlComponent component(&m_engine);
        // make(n, word) builds n recipes with ids word+i and favorites_count i; odd i get category
        // "odd", even i get null.
        component.setData(R"(
            import QtQml
            import Loeffelstern.Rules
            RecipeFilter {
                function make(n, word) {
                    let list = [];
                    for (let i = 0; i < n; ++i)
                        list.push({id: word + i, title: word + " " + i, description: null, ingredients: [],
                                   tags: [], category: i % 2 ? {id: "odd"} : null, favorites_count: i});
                    return list;
                }
                recipes: make(25, "Suppe")
            })", QUrl(QStringLiteral("qrc:/filter.qml")));
        std::unique_ptr<QObject> filter(component.create());
        QVERIFY2(filter, qPrintable(component.errorString()));
        // 25 recipes at 12 per page give 3 pages.
        QCOMPARE(filter->property("pageCount").toInt(), 3);
        // With only three pages the window has no 0 gaps.
        QCOMPARE(filter->property("pageWindow").toList(), (QVariantList{1, 2, 3}));
        QMetaObject::invokeMethod(filter.get(), "goToPage", Q_ARG(int, 3));
        // Page 3 holds the 25th recipe alone.
        QCOMPARE(filter->property("pageContent").toList().size(), 1);
        // A list read that brings fewer recipes keeps the requested page.
        QVariant shorter;
        // Calls the QML function make; its JavaScript array comes back as a QVariant and is
        // written straight back into recipes.
        QMetaObject::invokeMethod(filter.get(), "make", Q_RETURN_ARG(QVariant, shorter), Q_ARG(QVariant, 13),
                                  Q_ARG(QVariant, QStringLiteral("Suppe")));
        filter->setProperty("recipes", shorter);
        QCOMPARE(filter->property("requestedPage").toInt(), 3);
        // 13 recipes give 2 pages, so the requested page 3 is shown as 2.
        QCOMPARE(filter->property("shownPage").toInt(), 2);
        // Steps back from the shown page 2, not from the requested 3.
        QMetaObject::invokeMethod(filter.get(), "previousPage");
        QCOMPARE(filter->property("shownPage").toInt(), 1);
        QMetaObject::invokeMethod(filter.get(), "goToPage", Q_ARG(int, 2));
        // Changing the search resets the requested page to 1, although page 2 was just chosen.
        filter->setProperty("search", QStringLiteral(" SUPPE 1"));
        QCOMPARE(filter->property("requestedPage").toInt(), 1);
        QCOMPARE(filter->property("filteredCount").toInt(), 4); // 1, 10, 11, 12
        // Of the four matches only the odd ids 1 and 11 keep category "odd"; most_popular then
        // puts 11 (favorites_count 11) before 1.
        filter->setProperty("categoryId", QStringLiteral("odd"));
        filter->setProperty("sortKey", QStringLiteral("most_popular"));
        QStringList ids;
        for (const QVariant &row : filter->property("filtered").toList())
            ids.append(row.toMap().value(QStringLiteral("id")).toString());
        QCOMPARE(ids, (QStringList{"Suppe11", "Suppe1"}));
        // A null categoryId removes the category filter, so all four search matches count again.
        filter->setProperty("categoryId", QVariant::fromValue(nullptr));
        QCOMPARE(filter->property("filteredCount").toInt(), 4);
    }
};

// Runs the tests under a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(TstRulesQml)
#include "tst_rules_qml.moc"
