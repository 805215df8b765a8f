#pragma once

#include <QString>

#include <optional>

namespace lf {

// The shortest decimal text that reads back as the same number, with a
// point as the separator (1.5 → "1.5", 250 → "250"); empty for none.
QString amountText(std::optional<double> amount);

} // namespace lf
