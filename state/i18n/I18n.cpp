#include "state/i18n/I18n.h"

#include "state/i18n/Catalogue.h"

namespace lf {

QString I18n::t(const QString &key, const QVariantMap &values) const
{
    return lf::t(key, values);
}

} // namespace lf
