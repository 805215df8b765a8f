#pragma once

#include <QString>
#include <QVariantMap>

namespace lf {

// Looks a dotted key up in the German text catalogue and fills its
// {{placeholders}} from `values`. A key that does not resolve gives the key.
QString t(const QString &key, const QVariantMap &values = {});

} // namespace lf
