/*
 * Gives the integration tests a blocking way to reach a locally running backend over HTTP. send is
 * the one path to the network: it waits until the reply finishes or 30 seconds pass, then copies
 * status, body and lower-cased headers into an Answer. rest and auth build on send and add the
 * header sets of the data and auth interfaces. newMember, signIn, dropMember and createRecipe
 * chain these calls for setup and teardown, and the Member they fill holds the access token that
 * later rest calls send as bearer.
 */
#pragma once
// A small synchronous HTTP helper for the integration tests of the local
// backend: requests against 127.0.0.1:54321 (or another local port) with
// QNetworkAccessManager, answers with status, headers and body.
#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

namespace lf::test {

// Sent as apikey on every rest and auth call, and as the bearer when no token is given, which
// makes that call a guest request.
inline const QByteArray kPublishableKey = "sb_publishable_LoeffelsternLocalDevKey00000000";
inline const QString kDemoPassword = qEnvironmentVariableIsSet("LF_DEVSTACK_DEMO_PASSWORD")
                                         ? qEnvironmentVariable("LF_DEVSTACK_DEMO_PASSWORD")
                                         : QStringLiteral("Loeffelstern1");

using Header = QPair<QByteArray, QByteArray>;

// status stays 0 when the reply carries no HTTP status, since an invalid attribute converts to 0.
// doc() parses body on every call; a body that is not JSON yields an empty object and an empty
// array, so callers that test array().isEmpty() treat it as no rows.
struct Answer {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;   // lower-case names

    QJsonDocument doc() const { return QJsonDocument::fromJson(body); }
    QJsonObject object() const { return doc().object(); }
    QJsonArray array() const { return doc().array(); }
    // Lower-cases the requested name to match the keys that send stores, so lookups ignore case; a
    // missing header gives an empty array.
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// Each field stays empty when the sign-up or sign-in answer lacks it, so callers check id before
// using the member.
struct Member {
    QString id;
    QString email;
    QString password;
    QString accessToken;
    QString refreshToken;
};

class DevstackApi {
public:
    // The base has no trailing slash, so every path given to send must start with "/".
    explicit DevstackApi(quint16 port = 54321) : m_base(QStringLiteral("http://127.0.0.1:%1").arg(port)) {}

    // path may carry a query; extra headers are set as given.
    Answer send(const QByteArray &method, const QString &path, const QList<QPair<QByteArray, QByteArray>> &headers = {},
                const QByteArray &body = {}, QHttpMultiPart *multipart = nullptr)
    {
        QNetworkRequest request(QUrl(m_base + path));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = nullptr;
        // There are three ways to send: a multipart body when one is given; GET or HEAD with an
        // empty body as a bodiless request; anything else with body, even an empty one, as for
        // DELETE.
        if (multipart)
            reply = m_nam.sendCustomRequest(request, method, multipart);
        else if (body.isEmpty() && (method == "GET" || method == "HEAD"))
            reply = m_nam.sendCustomRequest(request, method);
        else
            reply = m_nam.sendCustomRequest(request, method, body);
        // Whichever comes first, the finished signal or the 30 000 ms timer, ends the wait; the
        // Answer is then built from the reply as it stands at that moment.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        // Names are stored lower-cased so that header() finds them whatever spelling the server
        // used.
        for (const auto &[name, value] : reply->rawHeaderPairs())
            a.headers.insert(name.toLower(), value);
        reply->deleteLater();
        return a;
    }

    // A data-API request with the client's headers: key, bearer (token or
    // key), profile header, JSON content type on writes.
    Answer rest(const QByteArray &method, const QString &pathAndQuery, const QString &token = {},
                const QByteArray &body = {}, QList<QPair<QByteArray, QByteArray>> extra = {})
    {
        // An empty token sends the publishable key as bearer, which is the guest case.
        QList<QPair<QByteArray, QByteArray>> h{{"apikey", kPublishableKey},
                                               {"Authorization", "Bearer " + (token.isEmpty() ? kPublishableKey : token.toUtf8())}};
        // Reads ask for the public schema with Accept-Profile; writes name it with Content-Profile
        // and declare JSON.
        if (method == "GET" || method == "HEAD")
            h.append(Header("Accept-Profile", "public"));
        else {
            h.append(Header("Content-Profile", "public"));
            h.append(Header("Content-Type", "application/json"));
        }
        // extra is applied after the defaults, and setRawHeader replaces an existing header, so an
        // extra entry can also override a default.
        h.append(extra);
        return send(method, QStringLiteral("/rest/v1/") + pathAndQuery, h, body);
    }

    Answer auth(const QByteArray &method, const QString &pathAndQuery, const QJsonObject &body = {},
                const QString &token = {}, bool versioned = true)
    {
        QList<QPair<QByteArray, QByteArray>> h{{"apikey", kPublishableKey},
                                               {"Authorization", "Bearer " + (token.isEmpty() ? kPublishableKey : token.toUtf8())}};
        if (versioned)
            h.append(Header("X-Supabase-Api-Version", "2024-01-01"));
        QByteArray payload;
        // Only non-GET calls send a body; for GET the given body is ignored.
        if (method != "GET") {
            h.append(Header("Content-Type", "application/json;charset=UTF-8"));
            payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        return send(method, QStringLiteral("/auth/v1/") + pathAndQuery, h, payload);
    }

    // Id128 gives the UUID as 32 hex digits without braces or dashes; the first 12 give each call
    // a new address such as "t-owner-<12 hex>@example.test".
    static QString uniqueEmail(const QString &tag)
    {
        return QStringLiteral("t-%1-%2@example.test").arg(tag, QUuid::createUuid().toString(QUuid::Id128).left(12));
    }

    // Signs up a fresh member (automatic confirmation), optionally with a
    // profile row, and answers the session's tokens.
    Member newMember(const QString &tag, bool withProfile = true)
    {
        // All members share one fixed password, and their tokens are read straight from the
        // sign-up answer.
        Member m;
        m.email = uniqueEmail(tag);
        m.password = QStringLiteral("Test1234pw");
        const Answer a = auth("POST", QStringLiteral("signup"),
                              {{QStringLiteral("email"), m.email},
                               {QStringLiteral("password"), m.password},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("display_name"), tag}}}});
        const QJsonObject s = a.object();
        m.accessToken = s.value(QLatin1String("access_token")).toString();
        m.refreshToken = s.value(QLatin1String("refresh_token")).toString();
        m.id = s.value(QLatin1String("user")).toObject().value(QLatin1String("id")).toString();
        // The profile row is written only when sign-up returned an id, using the member's own
        // token; its answer is not checked.
        if (withProfile && !m.id.isEmpty()) {
            rest("POST", QStringLiteral("profiles"), m.accessToken,
                 QJsonDocument(QJsonObject{{QStringLiteral("id"), m.id}, {QStringLiteral("display_name"), tag}})
                     .toJson(QJsonDocument::Compact));
        }
        return m;
    }

    Member signIn(const QString &email, const QString &password)
    {
        Member m;
        m.email = email;
        m.password = password;
        const QJsonObject s = auth("POST", QStringLiteral("token?grant_type=password"),
                                   {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}})
                                  .object();
        m.accessToken = s.value(QLatin1String("access_token")).toString();
        m.refreshToken = s.value(QLatin1String("refresh_token")).toString();
        m.id = s.value(QLatin1String("user")).toObject().value(QLatin1String("id")).toString();
        return m;
    }

    // Removes a test member: their recipes first (they would stay), then the
    // account with everything else.
    void dropMember(const Member &m)
    {
        // A member whose sign-up failed has no id, so there is nothing to remove.
        if (m.id.isEmpty())
            return;
        rest("DELETE", QStringLiteral("recipes?author_id=eq.") + m.id, m.accessToken);
        // Both calls carry the member's own token, so they run as that member; the account removal
        // is sent an empty JSON object as body.
        rest("POST", QStringLiteral("rpc/delete_account"), m.accessToken, "{}");
    }

    // A recipe of the member through the remote function; answers its id.
    QString createRecipe(const Member &m, const QString &title)
    {
        // Each list holds one entry, with sort_order 0 where the list has one.
        const QJsonObject args{
            {QStringLiteral("p_title"), title},
            {QStringLiteral("p_servings"), 2},
            {QStringLiteral("p_ingredients"),
             QJsonArray{QJsonObject{{QStringLiteral("amount"), 250}, {QStringLiteral("unit"), QStringLiteral("g")},
                                    {QStringLiteral("name"), QStringLiteral("Mehl")}, {QStringLiteral("sort_order"), 0}}}},
            {QStringLiteral("p_steps"),
             QJsonArray{QJsonObject{{QStringLiteral("instruction"), QStringLiteral("Rühren")}, {QStringLiteral("sort_order"), 0}}}},
            {QStringLiteral("p_tags"), QJsonArray{QJsonObject{{QStringLiteral("tag"), QStringLiteral("Test")}}}},
            {QStringLiteral("p_utensils"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Schüssel")}}}},
        };
        const Answer a = rest("POST", QStringLiteral("rpc/create_recipe_with_related"), m.accessToken,
                              QJsonDocument(args).toJson(QJsonDocument::Compact));
        // A 200 answer is a JSON string holding the id, so stripping the quotes leaves the bare
        // id; any other status gives an empty string, which callers check.
        return a.status == 200 ? QString::fromUtf8(a.body).remove(QLatin1Char('"')) : QString();
    }

    const QString &base() const { return m_base; }

private:
    QString m_base;
    QNetworkAccessManager m_nam;
};

inline QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace lf::test
