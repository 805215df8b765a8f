#pragma once

#include <QLoggingCategory>

namespace lf {
// Console lines of the backend client. Tokens, passwords and keys never go here.
Q_DECLARE_LOGGING_CATEGORY(lcBackend)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
} // namespace lf
