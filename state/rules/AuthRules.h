#pragma once

#include <QString>

namespace lf {

// The German text that the auth error map gives for an auth API message;
// the text of `fallbackKey` for any other message.
QString authErrorText(const QString &message, const QString &fallbackKey);

// At least 8 UTF-16 code units with an ASCII lower-case letter, an ASCII
// upper-case letter and an ASCII digit.
bool meetsPasswordRule(const QString &password);

} // namespace lf
