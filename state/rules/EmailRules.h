#pragma once

#include <QString>

namespace lf {

// The HTML standard's "valid e-mail address".
bool isValidEmail(QStringView text);

// The e-mail field's value sanitising: line breaks removed, ASCII white
// space stripped at both ends.
QString sanitizeEmail(QStringView text);

} // namespace lf
