#include "state/i18n/Catalogue.h"

namespace lf {

QString t(const QString &key, const QVariantMap &values)
{
    Q_UNUSED(values);
    return key; // placeholder until the catalogue lands
}

} // namespace lf
