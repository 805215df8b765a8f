/*
 * Maps auth API error messages to German catalogue texts through a fixed lookup table, and checks
 * the sign-up password rule in one pass over the code units.
 */
#include "state/rules/AuthRules.h"

#include "state/i18n/Catalogue.h"

namespace lf {

QString authErrorText(const QString &message, const QString &fallbackKey)
{
    struct Entry
    {
        const char *message;
        const char *key;
    };
    static constexpr Entry map[] = {
        {"Invalid login credentials", "auth.login.errorInvalidCredentials"},
        {"Email not confirmed", "auth.login.errorEmailNotConfirmed"},
        {"User already registered", "auth.register.errorEmailTaken"},
        {"Password should be at least 8 characters", "auth.register.errorPasswordLength"},
    };
    for (const Entry &entry : map) {
        // The comparison is exact and case-sensitive, so a message that differs in any character
        // falls through to fallbackKey.
        if (message == QLatin1String(entry.message))
            return t(QString::fromLatin1(entry.key));
    }
    return t(fallbackKey);
}

bool meetsPasswordRule(const QString &password)
{
    bool lower = false;
    bool upper = false;
    bool digit = false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        lower = lower || (u >= u'a' && u <= u'z');
        upper = upper || (u >= u'A' && u <= u'Z');
        digit = digit || (u >= u'0' && u <= u'9');
    }
    // The flags collect over the whole string, so order does not matter: "abcdefG1" passes, and
    // "ABCDEFG1" fails for lack of a lower-case letter.
    return password.size() >= 8 && lower && upper && digit;
}

} // namespace lf
