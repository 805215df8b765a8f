/*
 * Builds and checks compact three-part tokens: base64url header, base64url JSON claims and an
 * HMAC-SHA256 over the first two parts, all without padding. verifyJwt runs its checks in a fixed
 * order: part count, decoding, header algorithm, signature, claims shape and then expiry. The
 * first failure ends the check, and a token counts as Valid only if every step passes. randomToken
 * draws from the system random source.
 */
#include "devstack/gateway/Jwt.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace lf::devstack {

static constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

static QByteArray hs256(const QByteArray &data, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
}

QByteArray signJwt(const QJsonObject &claims, const QByteArray &secret)
{
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(kB64);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kB64);
    const QByteArray input = header + '.' + payload;
    // The signature covers the encoded text "header.payload", not the raw JSON, so verifyJwt
    // recomputes it over parts[0] + '.' + parts[1] exactly as received.
    return input + '.' + hs256(input, secret).toBase64(kB64);
}

static bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Every byte is compared, whatever position the first difference is at, so the running time
    // depends only on the length.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSeconds)
{
    JwtCheck out;
    const QList<QByteArray> parts = token.split('.');
    // Early returns leave status at its default Malformed; only the signature and expiry failures
    // set their own status.
    if (parts.size() != 3) {
        out.reason = QStringLiteral("Expected 3 parts in JWT; got %1").arg(parts.size());
        return out;
    }
    const auto header = QByteArray::fromBase64Encoding(parts[0], kB64);
    const auto payload = QByteArray::fromBase64Encoding(parts[1], kB64);
    const auto signature = QByteArray::fromBase64Encoding(parts[2], kB64);
    if (!header || !payload || !signature) {
        out.reason = QStringLiteral("JWT cryptographic operation failed");
        return out;
    }
    const QJsonDocument headerDoc = QJsonDocument::fromJson(*header);
    if (!headerDoc.isObject() || headerDoc.object().value(QLatin1String("alg")).toString() != QLatin1String("HS256")) {
        out.reason = QStringLiteral("Wrong or unsupported encoding algorithm");
        return out;
    }
    // The signature is checked before the claims are parsed, so claims from a token with a bad
    // signature are never read.
    if (!sameBytes(hs256(parts[0] + '.' + parts[1], secret), *signature)) {
        out.status = JwtStatus::BadSignature;
        out.reason = QStringLiteral("JWSError JWSInvalidSignature");
        return out;
    }
    const QJsonDocument payloadDoc = QJsonDocument::fromJson(*payload);
    if (!payloadDoc.isObject()) {
        out.reason = QStringLiteral("JWT claims are not a JSON object");
        return out;
    }
    out.claims = payloadDoc.object();
    const QJsonValue exp = out.claims.value(QLatin1String("exp"));
    // Only a numeric exp is checked; a missing or non-numeric exp never expires. A token with exp
    // 1000 counts as expired already at nowSeconds 1000.
    if (exp.isDouble() && qint64(exp.toDouble()) <= nowSeconds) {
        out.status = JwtStatus::Expired;
        out.reason = QStringLiteral("JWT expired");
        return out;
    }
    out.status = JwtStatus::Valid;
    return out;
}

QByteArray randomToken(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out;
    out.reserve(length);
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out.append(alphabet[rng->bounded(62)]);
    return out;
}

} // namespace lf::devstack
