#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace lf {

// Looks a dotted key up in the German text catalogue and fills its
// {{placeholders}} from `values` (texts verbatim, integers as plain digits;
// white space inside the braces is ignored). A key that does not resolve
// gives the key itself; a placeholder without a value stays as it is.
QString t(const QString &key, const QVariantMap &values = {});

// Fills the {{placeholders}} of `text` as t does.
QString fillPlaceholders(const QString &text, const QVariantMap &values);

// True when `key` names a text of the catalogue.
bool hasText(const QString &key);
// Every key of the catalogue.
QStringList catalogueKeys();

// Build settings shown by the screens.
QString exampleEmail();
// The info screen's link targets, keyed by the catalogue key of each
// link's label (info.instagram, info.supportFeedback, info.linkMeatless,
// info.linkProVeg, info.linkVeganuary, info.linkEatThis).
QVariantMap infoLinkTargets();

} // namespace lf
