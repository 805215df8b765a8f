/*
 * Parses the data API's select parameter by recursive descent over one string, with a single
 * cursor m_pos that every helper advances. run drives parseItems, which alternates parseItem with
 * commas. An item may open a parenthesised list, which recurses one level deeper. The first
 * failure stores its message in m_error and every caller returns false at once, so the error
 * describes the first problem found. Parser keeps a reference to the text, so it must not outlive
 * that text; parseSelect creates and runs it within one expression.
 */
#include "devstack/gateway/SelectParser.h"

namespace lf::devstack {
namespace {

class Parser {
public:
    explicit Parser(const QString &text) : m_text(text) {}

    SelectParse run()
    {
        SelectParse out;
        // Blank input selects everything: one Star item, as if "*" had been given.
        if (m_text.trimmed().isEmpty()) {
            out.ok = true;
            out.items.append(SelectItem{SelectItem::Kind::Star, {}, QStringLiteral("*"), {}, {}});
            return out;
        }
        // Parsing must reach the end of the text. A stray ")" at top level stops parseItems early
        // and is reported here.
        if (!parseItems(out.items, 0) || m_pos != m_text.size()) {
            if (m_error.isEmpty())
                m_error = unexpected(QStringLiteral("\",\" or end of input"));
            out.error = m_error;
            out.items.clear();
            return out;
        }
        out.ok = true;
        return out;
    }

private:
    static bool isNameChar(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    }

    // Columns are 1-based. In "a b" the name ends at index 1 and the blank is skipped, so the
    // message reads unexpected "b" ... (column 3).
    QString unexpected(const QString &expecting) const
    {
        const QString got = m_pos < m_text.size() ? QStringLiteral("\"%1\"").arg(m_text.at(m_pos))
                                                  : QStringLiteral("end of input");
        return QStringLiteral("unexpected %1 expecting %2 (column %3)").arg(got, expecting).arg(m_pos + 1);
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Returns an empty string both when no name is present and for an empty quoted name, and
    // callers treat either as a missing name.
    QString name()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('"')) {
            // A quoted name; "" inside stands for one quote.
            QString out;
            ++m_pos;
            while (m_pos < m_text.size()) {
                const QChar c = m_text.at(m_pos++);
                if (c == QLatin1Char('"')) {
                    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('"')) {
                        out.append(c);
                        ++m_pos;
                        continue;
                    }
                    return out;
                }
                out.append(c);
            }
            // An unclosed quote consumes the rest of the text and counts as missing, so the error
            // points at end of input.
            m_pos = m_text.size();
            return {};
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text.at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    bool peek(QChar c)
    {
        skipBlanks();
        return m_pos < m_text.size() && m_text.at(m_pos) == c;
    }

    bool parseItems(QList<SelectItem> &items, int depth)
    {
        // Top level is depth 0, so at most eight nested embeddings are accepted.
        if (depth > 8) {
            m_error = QStringLiteral("embedding is nested too deeply");
            return false;
        }
        do {
            SelectItem item;
            if (!parseItem(item, depth))
                return false;
            items.append(std::move(item));
        } while (peek(QLatin1Char(',')) && ++m_pos);
        return true;
    }

    bool parseItem(SelectItem &item, int depth)
    {
        if (peek(QLatin1Char('*'))) {
            ++m_pos;
            item.kind = SelectItem::Kind::Star;
            item.name = QStringLiteral("*");
            return true;
        }
        QString first = name();
        if (first.isEmpty()) {
            m_error = unexpected(QStringLiteral("field name (* or [a..z0..9_$])"));
            return false;
        }
        // A single colon separates the alias. A double colon is left alone here and then fails the
        // column-end check below.
        if (peek(QLatin1Char(':')) && !(m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char(':'))) {
            ++m_pos;
            item.alias = first;
            first = name();
            if (first.isEmpty()) {
                m_error = unexpected(QStringLiteral("field name (* or [a..z0..9_$])"));
                return false;
            }
        }
        item.name = first;
        // Any number of !hints may follow. left and inner only mark the join type and are skipped,
        // while a second real hint is an error.
        while (peek(QLatin1Char('!'))) {
            ++m_pos;
            const QString hint = name();
            if (hint.isEmpty()) {
                m_error = unexpected(QStringLiteral("embed hint"));
                return false;
            }
            // Join-type markers; the hint proper is the other one.
            if (hint == QLatin1String("left") || hint == QLatin1String("inner"))
                continue;
            if (!item.hint.isEmpty()) {
                m_error = unexpected(QStringLiteral("\"(\""));
                return false;
            }
            item.hint = hint;
        }
        if (peek(QLatin1Char('('))) {
            ++m_pos;
            item.kind = SelectItem::Kind::Embed;
            if (peek(QLatin1Char(')'))) {
                ++m_pos;   // an empty list embeds nothing but is allowed
                return true;
            }
            if (!parseItems(item.children, depth + 1))
                return false;
            if (!peek(QLatin1Char(')'))) {
                m_error = unexpected(QStringLiteral("\",\" or \")\""));
                return false;
            }
            ++m_pos;
            return true;
        }
        // A hint without a parenthesised list is rejected, so hints appear only on embeds.
        if (!item.hint.isEmpty()) {
            m_error = unexpected(QStringLiteral("\"(\""));
            return false;
        }
        item.kind = SelectItem::Kind::Column;
        skipBlanks();
        // A column must end at a comma, a closing parenthesis or the end of the text.
        if (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char(',') && m_text.at(m_pos) != QLatin1Char(')')) {
            m_error = unexpected(QStringLiteral("\",\", \"(\" or \")\""));
            return false;
        }
        return true;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

SelectParse parseSelect(const QString &text)
{
    return Parser(text).run();
}

} // namespace lf::devstack
