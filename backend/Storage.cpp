/*
 * Provides the storage half of the backend client together with its string helpers. An upload
 * checks the media type, derives the object path from the file name's extension, builds a
 * multipart form, awaits an access token and sends one POST through the transport. A removal sends
 * one DELETE with a JSON body of prefixes and returns any error as a value. The public addresses
 * are built locally and percent-encoded. storageErrorFromReply turns a failed or missing reply
 * into a StorageError for both requests.
 */
#include "backend/Storage.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace lf {

const QStringList &allowedImageTypes()
{
    static const QStringList types{QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                                   QStringLiteral("image/webp"), QStringLiteral("image/gif")};
    return types;
}

QString imageExtension(const QString &fileName)
{
    // Only the last point counts: "my.photo.PNG" gives "png". ".png" has its point at 0, which is
    // not the last index, so it also gives "png".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot == fileName.size() - 1)
        return QStringLiteral("jpg");
    return fileName.mid(dot + 1).toLower();
}

QString normalizeObjectPath(const QString &path)
{
    QString p = path;
    // Only one leading and one trailing slash are dropped before runs are folded. So "/a//b/"
    // becomes "a/b", but "//a" becomes "/a".
    if (p.startsWith(u'/'))
        p.remove(0, 1);
    if (p.endsWith(u'/'))
        p.chop(1);
    static const QRegularExpression runs(QStringLiteral("/{2,}"));
    p.replace(runs, QStringLiteral("/"));
    return p;
}

QString encodeUri(const QString &address)
{
    static const char hex[] = "0123456789ABCDEF";
    // Besides letters and digits, these ASCII characters are kept as they are, so the scheme,
    // host, path and query separators survive. Every other byte of the UTF-8 form is escaped.
    static const QByteArray keep = ";,/?:@&=+$-_.!~*'()#";
    const QByteArray utf8 = address.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // The ASCII check keeps bytes of multi-byte characters out of the keep test. "ä" (UTF-8 C3
        // A4) becomes "%C3%A4", a space becomes "%20", and an existing "%20" becomes "%2520"
        // because "%" is not kept.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || (c < 0x80 && keep.contains(char(c)))) {
            out.append(QChar(c));
        } else {
            out.append(u'%');
            // The high nibble comes first, then the low one: byte 0x20 gives '2' and '0'.
            out.append(QChar(hex[c >> 4]));
            out.append(QChar(hex[c & 0xF]));
        }
    }
    return out;
}

StorageError storageErrorFromReply(const HttpReply &reply)
{
    StorageError e;
    if (!reply.arrived) {
        // When nothing arrived, status stays 0 and statusCode stays empty. errorText is preferred,
        // and errorKind is used only when errorText is empty.
        e.message = reply.errorText.isEmpty() ? reply.errorKind : reply.errorText;
        return e;
    }
    e.status = reply.status;
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &perr);
    // A body that is empty, only whitespace or not JSON falls back to the status line. With an
    // empty statusText, a 404 gives "HTTP 404 error" and statusCode "404".
    if (perr.error != QJsonParseError::NoError || reply.body.trimmed().isEmpty()) {
        e.message = !reply.statusText.isEmpty() ? reply.statusText
                                                 : QStringLiteral("HTTP %1 error").arg(reply.status);
        e.statusCode = QString::number(reply.status);
        return e;
    }
    const QJsonObject o = doc.object();
    auto str = [&o](const char *key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString())
            return v.toString();
        return std::nullopt;
    };
    // The first string found wins, in the order msg, message, error_description, error, then
    // error.message. Non-string values are skipped. A JSON array body gives an empty object here
    // and so ends in the compact-JSON branch.
    if (auto m = str("msg"))
        e.message = *m;
    else if (auto m2 = str("message"))
        e.message = *m2;
    else if (auto m3 = str("error_description"))
        e.message = *m3;
    else if (auto m4 = str("error"))
        e.message = *m4;
    else if (o.value(QLatin1String("error")).isObject()
             && o.value(QLatin1String("error")).toObject().value(QLatin1String("message")).isString())
        e.message = o.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
    else
        e.message = QString::fromUtf8(reply.body.isEmpty() ? QByteArray("{}") : doc.toJson(QJsonDocument::Compact));

    // Unlike the message, a code may be numeric: {"statusCode": 413} gives "413" through
    // QString::number.
    auto codeOf = [&o](const char *key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString())
            return v.toString();
        if (v.isDouble())
            return QString::number(v.toDouble());
        return std::nullopt;
    };
    // The body's statusCode is preferred over code. If neither is present, the HTTP status is used
    // as text.
    if (auto c = codeOf("statusCode"))
        e.statusCode = *c;
    else if (auto c2 = codeOf("code"))
        e.statusCode = *c2;
    else
        e.statusCode = QString::number(reply.status);
    return e;
}

Storage::Storage(QString storageUrl, QString publishableKey, QByteArray clientInfo,
                 HttpTransport *transport, AccessTokenProvider tokenProvider)
    : m_storageUrl(std::move(storageUrl)), m_key(std::move(publishableKey)),
      m_clientInfo(std::move(clientInfo)), m_transport(transport),
      m_tokenProvider(std::move(tokenProvider))
{
}

namespace {
QByteArray quoteFileName(const QString &name)
{
    // The quote, CR and LF are percent-encoded so the name can neither close the quoted filename
    // parameter nor start a new header line.
    QByteArray n = name.toUtf8();
    n.replace('"', "%22");
    n.replace('\r', "%0D");
    n.replace('\n', "%0A");
    return n;
}
} // namespace

QCoro::Task<UploadResult> Storage::uploadImageFile(PickedImageFile file, QString bucket,
                                                   QString pathWithoutExtension, bool upsert)
{
    // This check runs before any token or request, so an empty media type also fails here, with
    // the message "Unsupported file type: " followed by nothing.
    if (!allowedImageTypes().contains(file.mediaType)) {
        StorageError e;
        e.message = QStringLiteral("Unsupported file type: ") + file.mediaType;
        co_return UploadResult::failure(e);
    }
    // The extension comes from the file name, not from the media type. The returned path is this
    // un-normalized text, while the URL below uses the normalized form: "/u/1" with "a.PNG"
    // answers "/u/1.png" and posts to ".../object/<bucket>/u/1.png".
    const QString objectPath = pathWithoutExtension + u'.' + imageExtension(file.name);

    // The form is held through a shared pointer that is handed to the request.
    auto multipart = std::make_shared<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart cache;
    cache.setRawHeader("Content-Disposition", "form-data; name=\"cacheControl\"");
    // The first part sets cacheControl to 3600. The file part follows with an empty field name and
    // the quoted file name.
    cache.setBody("3600");
    multipart->append(cache);
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition",
                          "form-data; name=\"\"; filename=\"" + quoteFileName(file.name) + "\"");
    filePart.setRawHeader("Content-Type", file.mediaType.toUtf8());
    filePart.setBody(file.content);
    multipart->append(filePart);

    // Without a token provider, the publishable key is also the bearer token. With a provider, a
    // token is awaited for every call.
    QString token = m_key;
    if (m_tokenProvider)
        token = co_await m_tokenProvider();
    HttpRequest r;
    r.method = "POST";
    r.url = QUrl(m_storageUrl + QStringLiteral("/object/") + bucket + u'/'
                 + normalizeObjectPath(objectPath));
    r.addHeader("apikey", m_key.toUtf8());
    r.addHeader("Authorization", "Bearer " + token.toUtf8());
    r.addHeader("X-Client-Info", m_clientInfo);
    // Without upsert, the header says false.
    r.addHeader("x-upsert", upsert ? "true" : "false");
    r.multipart = multipart;

    const HttpReply reply = co_await m_transport->send(std::move(r));
    if (!reply.success())
        co_return UploadResult::failure(storageErrorFromReply(reply));
    // Success answers the path built above.
    co_return UploadResult::success(objectPath);
}

QCoro::Task<StorageAnswer> Storage::removeObjects(QString bucket, QStringList paths)
{
    QString token = m_key;
    if (m_tokenProvider)
        token = co_await m_tokenProvider();
    HttpRequest r;
    r.method = "DELETE";
    r.url = QUrl(m_storageUrl + QStringLiteral("/object/") + bucket);
    r.addHeader("apikey", m_key.toUtf8());
    r.addHeader("Authorization", "Bearer " + token.toUtf8());
    r.addHeader("X-Client-Info", m_clientInfo);
    r.addHeader("Content-Type", "application/json");
    // For example, paths ["a.png"] give the compact body {"prefixes":["a.png"]}.
    r.body = QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}})
                 .toJson(QJsonDocument::Compact);

    const HttpReply reply = co_await m_transport->send(std::move(r));
    StorageAnswer answer;
    if (!reply.success()) {
        answer.error = storageErrorFromReply(reply);
        co_return answer;
    }
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &perr);
    // A successful answer with an empty body leaves data Undefined and sets no error. A non-empty
    // body that is not JSON becomes an error that carries the reply's status.
    if (perr.error == QJsonParseError::NoError)
        answer.data = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    else if (!reply.body.trimmed().isEmpty())
        answer.error = StorageError{QStringLiteral("The answer is not valid JSON: ") + perr.errorString(),
                                    reply.status, QString::number(reply.status)};
    co_return answer;
}

QString Storage::publicAddress(const QString &bucket, const QString &path) const
{
    QString p = path;
    // Every leading slash is removed, unlike normalizeObjectPath, and inner runs of slashes are
    // left as they are.
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    // The whole address, including the storage URL, is encoded. For the bucket "avatars" and the
    // path "/u/a b.png" the result ends in "/object/public/avatars/u/a%20b.png".
    return encodeUri(m_storageUrl + QStringLiteral("/object/public/") + bucket + u'/' + p);
}

QString Storage::recipeImageAddress(const QString &path) const
{
    return publicAddress(Buckets::RecipeImages, path);
}

QString Storage::avatarAddress(const QString &path) const
{
    return publicAddress(Buckets::Avatars, path);
}

} // namespace lf
