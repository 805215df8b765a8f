/*
 * Forwards each QML call on the I18n singleton to the free catalogue functions, so QML and C++
 * read the same texts and link targets.
 */
#include "state/i18n/I18n.h"

#include "state/i18n/Catalogue.h"

namespace lf {

QString I18n::t(const QString &key, const QVariantMap &values) const
{
    return lf::t(key, values);
}

QString I18n::linkTarget(const QString &key) const
{
    return lf::infoLinkTargets().value(key).toString();
}

QString I18n::exampleEmail() const
{
    return lf::exampleEmail();
}

QVariantMap I18n::linkTargets() const
{
    return lf::infoLinkTargets();
}

} // namespace lf
