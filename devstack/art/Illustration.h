#pragma once
// Procedural illustrations for the sample community: a dish seen from
// above, drawn from the recipe's title and category, and simple avatar
// portraits. Everything is drawn here; no picture comes from elsewhere.
#include <QImage>
#include <QString>

namespace lf::devstack {

QImage drawDish(const QString &title, const QString &category, QSize size);
QImage drawAvatar(const QString &name, QSize size);

} // namespace lf::devstack
