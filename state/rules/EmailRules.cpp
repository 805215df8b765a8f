/*
 * Checks and cleans the text of an e-mail field. isValidEmail splits at the first '@', checks each
 * character before it against the allowed local-part set, then walks the domain one label at a
 * time between dots. sanitizeEmail drops line breaks anywhere, then trims ASCII white space from
 * both ends. Both work on UTF-16 code units, so any non-ASCII character fails validation.
 */
#include "state/rules/EmailRules.h"

namespace lf {

namespace {

bool isAsciiAlnum(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isLocalPartChar(char16_t c)
{
    if (isAsciiAlnum(c))
        return true;
    switch (c) {
    case u'.': case u'!': case u'#': case u'$': case u'%': case u'&': case u'\'':
    case u'*': case u'+': case u'/': case u'=': case u'?': case u'^': case u'_':
    case u'`': case u'{': case u'|': case u'}': case u'~': case u'-':
        return true;
    default:
        return false;
    }
}

// A label: 1 to 63 letters, digits and hyphens, starting and ending with a
// letter or digit.
bool isDomainLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > 63)
        return false;
    if (!isAsciiAlnum(label.front().unicode()) || !isAsciiAlnum(label.back().unicode()))
        return false;
    for (const QChar c : label) {
        if (!isAsciiAlnum(c.unicode()) && c != u'-')
            return false;
    }
    return true;
}

bool isAsciiWhiteSpace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

} // namespace

bool isValidEmail(QStringView text)
{
    const qsizetype at = text.indexOf(u'@');
    // Fails when there is no '@' (index -1) or the local part is empty. A second '@' ends up in
    // the domain and fails the label check.
    if (at <= 0)
        return false;
    for (const QChar c : text.first(at)) {
        if (!isLocalPartChar(c.unicode()))
            return false;
    }
    const QStringView domain = text.sliced(at + 1);
    qsizetype start = 0;
    while (true) {
        const qsizetype dot = domain.indexOf(u'.', start);
        // Each label runs to the next dot or to the end. An empty domain, two dots in a row, or a
        // leading or trailing dot all give an empty label and fail.
        const QStringView label = domain.sliced(start, (dot < 0 ? domain.size() : dot) - start);
        if (!isDomainLabel(label))
            return false;
        if (dot < 0)
            return true;
        start = dot + 1;
    }
}

QString sanitizeEmail(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Line breaks are removed wherever they are, so "a\nb" becomes "ab" rather than being
        // rejected.
        if (c != u'\n' && c != u'\r')
            out += c;
    }
    qsizetype begin = 0;
    qsizetype end = out.size();
    // Only the five ASCII white-space characters are trimmed. Other Unicode spaces stay in the
    // result.
    while (begin < end && isAsciiWhiteSpace(out[begin]))
        ++begin;
    while (end > begin && isAsciiWhiteSpace(out[end - 1]))
        --end;
    return out.sliced(begin, end - begin);
}

} // namespace lf
