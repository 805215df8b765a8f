/*
 * Provides the case mapping and white-space handling used by the rules. fullLower and fullUpper
 * rely on Qt's full case mapping, and fullLower adds the final-sigma rule by rescanning the source
 * code point by code point. trimWhiteSpace and splitWords both classify characters through
 * isWhiteSpace.
 */
#include "state/rules/TextCase.h"

#include <QChar>

namespace lf {

namespace {

// Reads the code point starting at unit i and its length in UTF-16 units; a high surrogate without
// a following low one is returned as itself with length 1.
char32_t codePointAt(QStringView s, qsizetype i, qsizetype *length)
{
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    *length = 1;
    return c.unicode();
}

// Mirror of codePointAt for the code point ending just before unit `end`; a lone low surrogate is
// returned as itself with length 1. Requires end > 0.
char32_t codePointBefore(QStringView s, qsizetype end, qsizetype *length)
{
    const QChar c = s[end - 1];
    if (c.isLowSurrogate() && end >= 2 && s[end - 2].isHighSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(s[end - 2], c);
    }
    *length = 1;
    return c.unicode();
}

// Unicode "Cased": letters with a case, and the other lower/upper-case marks.
bool isCased(char32_t c)
{
    if (QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c))
        return true;
    // Other_Lowercase / Other_Uppercase characters that are not Ll/Lu/Lt.
    return (c >= 0x02B0 && c <= 0x02B8) || (c >= 0x02C0 && c <= 0x02C1) || (c >= 0x02E0 && c <= 0x02E4)
        || c == 0x0345 || c == 0x037A || (c >= 0x1D2C && c <= 0x1D6A) || c == 0x1D78
        || (c >= 0x1D9B && c <= 0x1DBF) || c == 0x2071 || c == 0x207F || (c >= 0x2090 && c <= 0x209C)
        || (c >= 0x2160 && c <= 0x217F) || (c >= 0x24B6 && c <= 0x24E9) || (c >= 0x2C7C && c <= 0x2C7D)
        || (c >= 0xA69C && c <= 0xA69D) || c == 0xA770 || (c >= 0xA7F8 && c <= 0xA7F9)
        || (c >= 0xAB5C && c <= 0xAB5F) || (c >= 0x1F130 && c <= 0x1F149)
        || (c >= 0x1F150 && c <= 0x1F169) || (c >= 0x1F170 && c <= 0x1F189);
}

// Unicode "Case_Ignorable": marks, format characters, modifiers and the
// word-internal punctuation of the word-break rules.
bool isCaseIgnorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    switch (c) {
    case 0x0027: case 0x002E: case 0x003A: case 0x00B7: case 0x0387: case 0x055F:
    case 0x05F4: case 0x2018: case 0x2019: case 0x2024: case 0x2027: case 0xFE13:
    case 0xFE52: case 0xFE55: case 0xFF07: case 0xFF0E: case 0xFF1A:
        return true;
    default:
        return false;
    }
}

// The final-sigma condition for the capital sigma at [pos, pos + 1).
bool isFinalSigma(QStringView s, qsizetype pos)
{
    // Looks back past case-ignorable characters; the first other one must be cased, otherwise
    // (including at the start of the text) the sigma is not final.
    bool casedBefore = false;
    for (qsizetype i = pos; i > 0;) {
        qsizetype len = 0;
        const char32_t c = codePointBefore(s, i, &len);
        i -= len;
        if (isCaseIgnorable(c))
            continue;
        casedBefore = isCased(c);
        break;
    }
    if (!casedBefore)
        return false;
    // Then looks ahead the same way: the first non-ignorable character must not be cased, and
    // reaching the end counts as final. Example: in "ΟΔΟΣ" the Σ has Ο before and nothing after,
    // so it becomes ς; in "ΣΑ" nothing cased precedes, so it becomes σ.
    for (qsizetype i = pos + 1; i < s.size();) {
        qsizetype len = 0;
        const char32_t c = codePointAt(s, i, &len);
        i += len;
        if (isCaseIgnorable(c))
            continue;
        return !isCased(c);
    }
    return true;
}

} // namespace

QString fullLower(QStringView text)
{
    // Qt applies the unconditional special casings (İ → i̇); the one
    // context-dependent default rule, final sigma, is applied here.
    QString lower = text.toString().toLower();
    if (!text.contains(QChar(0x03A3)))
        return lower;
    // Σ maps to one code unit, so positions before the first multi-unit
    // mapping line up; walk the source and rebuild to stay exact.
    QString out;
    out.reserve(lower.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype len = 0;
        const char32_t c = codePointAt(text, i, &len);
        // The test runs on the source text, so an earlier Σ still counts as cased: "ΟΣΣ" lowers to
        // "οσς".
        if (c == 0x03A3)
            out += QChar(isFinalSigma(text, i) ? 0x03C2 : 0x03C3);
        else
            out += text.mid(i, len).toString().toLower();
        i += len;
    }
    return out;
}

QString fullUpper(QStringView text)
{
    return text.toString().toUpper();
}

bool isWhiteSpace(char32_t c)
{
    switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020:
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString trimWhiteSpace(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Each listed white-space character is a single UTF-16 unit, so testing units is enough; a
    // surrogate never matches.
    while (begin < end && isWhiteSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QStringList splitWords(QStringView text)
{
    QStringList words;
    qsizetype start = -1;
    // The loop runs one past the end and treats the end as white space, so the last word is
    // flushed: "  a  bc " gives ["a", "bc"], and empty or all-space text gives an empty list.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || isWhiteSpace(text[i].unicode());
        if (space && start >= 0) {
            words.append(text.sliced(start, i - start).toString());
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

} // namespace lf
