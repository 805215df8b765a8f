#pragma once
// multipart/form-data bodies (RFC 7578), as uploads arrive.
#include <QByteArray>
#include <QList>
#include <QString>

namespace lf::devstack {

struct FormPart {
    QString name;
    QString fileName;
    bool hasFileName = false;
    QByteArray contentType;
    QByteArray data;
};

// The boundary parameter of a Content-Type header, or empty.
QByteArray multipartBoundary(const QByteArray &contentType);

// Splits the body into its parts; false when it is not well formed.
bool parseMultipart(const QByteArray &body, const QByteArray &boundary, QList<FormPart> *parts);

} // namespace lf::devstack
