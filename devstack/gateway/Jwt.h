#pragma once
// HS256 JSON Web Tokens: signing the access tokens the auth routes issue and
// verifying the ones that come back.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace lf::devstack {

QByteArray signJwt(const QJsonObject &claims, const QByteArray &secret);

enum class JwtStatus { Valid, Malformed, BadSignature, Expired };

struct JwtCheck {
    JwtStatus status = JwtStatus::Malformed;
    QJsonObject claims;
    QString reason;   // for error messages; never contains the token
};

JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds);

// Random text of the given length from [A-Za-z0-9], from the system's
// cryptographic source.
QByteArray randomToken(int length);

} // namespace lf::devstack
