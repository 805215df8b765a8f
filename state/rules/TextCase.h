#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace lf {

// Full, locale-independent Unicode case mapping. A character may map to
// several (İ → i + U+0307, ß → SS); the lower-case mapping applies the
// final-sigma rule. Nothing else is folded: ß and ss stay different.
QString fullLower(QStringView text);
QString fullUpper(QStringView text);

// White space as the member's input is trimmed and split by the rules:
// tab, line feed, vertical tab, form feed, carriage return, space, the
// no-break spaces (U+00A0, U+202F, U+FEFF), every other Unicode space
// separator, and the line and paragraph separators.
bool isWhiteSpace(char32_t c);
QString trimWhiteSpace(QStringView text);
// The words of `text`: the runs between white space, empty runs dropped.
QStringList splitWords(QStringView text);

} // namespace lf
