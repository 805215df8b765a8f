/*
 * Serves the object routes of the storage API. handle splits the subpath into bucket and name and
 * dispatches to upload (POST or PUT with a name), remove (DELETE on the bare bucket, with names in
 * the body) or publicRead (GET or HEAD under object/public/). Writes check the bucket with a plain
 * query first, then change rows between beginAsCaller and commit or rollback on the shared Db.
 * Files are touched only at paths from filePath. Every failure is a JSON body from error, whose
 * statusCode text can differ from the HTTP status, which defaults to 400.
 */
#include "devstack/gateway/StorageApi.h"

#include "devstack/gateway/Multipart.h"
#include "devstack/gateway/Settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

namespace lf::devstack {

namespace {

bool validBucketId(const QString &bucket)
{
    // Accepts 1 to 63 characters, the first a lowercase letter or digit: "avatars" and "a.b-c"
    // pass, "Avatars" and "-x" fail. With "/" excluded, a bucket is always one path segment.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,62}$"));
    return re.match(bucket).hasMatch();
}

// A PostgreSQL array literal of texts, every element quoted.
QByteArray textArray(const QStringList &values)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < values.size(); ++i) {
        QByteArray v = values[i].toUtf8();
        // Backslashes are doubled before quotes are escaped, because the reverse order would
        // double the backslash just added for a quote. Example: a"b becomes {"a\"b"}.
        v.replace('\\', "\\\\");
        v.replace('"', "\\\"");
        out += (i ? ",\"" : "\"") + v + '"';
    }
    return out + '}';
}

HttpResponse noSuchKey()
{
    // The body says 404 while the HTTP status stays at the default 400; noSuchBucket and
    // invalidKey behave the same way.
    return StorageApi::error(QStringLiteral("404"), QStringLiteral("not_found"), QStringLiteral("Object not found"),
                             QStringLiteral("NoSuchKey"));
}

HttpResponse noSuchBucket()
{
    return StorageApi::error(QStringLiteral("404"), QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"),
                             QStringLiteral("NoSuchBucket"));
}

HttpResponse invalidKey(const QString &name)
{
    return StorageApi::error(QStringLiteral("400"), QStringLiteral("InvalidKey"),
                             QStringLiteral("Invalid key: %1").arg(name), QStringLiteral("InvalidKey"));
}

HttpResponse storageDbError(const PgError &e)
{
    // 42501 is PostgreSQL's insufficient privilege, raised by a row-level security check. 23505 is
    // a unique violation, such as a repeated name without upsert. Both keep HTTP 400, and any
    // other code is logged and answered with 500.
    if (e.sqlstate == "42501")
        return StorageApi::error(QStringLiteral("403"), QStringLiteral("Unauthorized"),
                                 QStringLiteral("new row violates row-level security policy"),
                                 QStringLiteral("AccessDenied"));
    if (e.sqlstate == "23505")
        return StorageApi::error(QStringLiteral("409"), QStringLiteral("Duplicate"),
                                 QStringLiteral("The resource already exists"), QStringLiteral("ResourceAlreadyExists"));
    qWarning("storage: database error %s: %s", e.sqlstate.constData(), qPrintable(e.message));
    return StorageApi::error(QStringLiteral("500"), QStringLiteral("internal"), QStringLiteral("Internal Server Error"),
                             QStringLiteral("InternalError"), 500);
}

} // namespace

bool validObjectName(const QString &name)
{
    // Length is counted in UTF-16 units. Splitting on "/" then rejects "a//b", a trailing "a/" and
    // any "." or ".." segment, so "x/../y" fails.
    if (name.isEmpty() || name.size() > 1024 || name.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\'))
            return false;
    }
    for (const QString &segment : name.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

StorageApi::StorageApi(Db &db, const Settings &settings) : m_db(db), m_settings(settings) {}

HttpResponse StorageApi::error(const QString &statusCode, const QString &err, const QString &message,
                               const QString &code, int httpStatus)
{
    QJsonObject body{{QStringLiteral("statusCode"), statusCode},
                     {QStringLiteral("error"), err},
                     {QStringLiteral("message"), message}};
    if (!code.isEmpty())
        body.insert(QStringLiteral("code"), code);
    return HttpResponse::json(httpStatus, body);
}

bool StorageApi::isPublicRead(const HttpRequest &request)
{
    return (request.method == "GET" || request.method == "HEAD")
           && request.path.startsWith(QLatin1String("/storage/v1/object/public/"));
}

QString StorageApi::filePath(const QString &bucket, const QString &name) const
{
    if (!validBucketId(bucket) || !validObjectName(name))
        return {};
    const QString root = QDir::cleanPath(m_settings.storageRoot);
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + bucket + QLatin1Char('/') + name);
    // cleanPath may fold segments, so the result must still lie under root/bucket/. Example: root
    // /srv/s, bucket docs and name a/b.txt give /srv/s/docs/a/b.txt. Callers treat the empty
    // return as refusal.
    if (!path.startsWith(root + QLatin1Char('/') + bucket + QLatin1Char('/')))
        return {};
    return path;
}

HttpResponse StorageApi::handle(const HttpRequest &request, const QString &subpath, const Caller &caller)
{
    // subpath: object/<bucket>[/<name>] or object/public/<bucket>/<name>
    if (!subpath.startsWith(QLatin1String("object/")))
        return error(QStringLiteral("404"), QStringLiteral("Not Found"), QStringLiteral("Route not found"), {}, 404);
    const QString rest = subpath.mid(7);
    if (isPublicRead(request)) {
        // Drops the seven characters of "public/". Example: subpath
        // object/public/avatars/u1/me.png gives bucket avatars and name u1/me.png, and a tail
        // without "/" answers NoSuchKey.
        const QString tail = rest.mid(7);   // after "public/"
        const qsizetype slash = tail.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return noSuchKey();
        return publicRead(request, tail.left(slash), tail.mid(slash + 1));
    }
    // Only the first slash splits, so names keep inner slashes: object/docs/a/b.txt gives bucket
    // docs and name a/b.txt.
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString bucket = slash < 0 ? rest : rest.left(slash);
    const QString name = slash < 0 ? QString() : rest.mid(slash + 1);
    if (request.method == "DELETE" && slash < 0)
        return remove(request, bucket, caller);
    if ((request.method == "POST" || request.method == "PUT") && slash >= 0)
        return upload(request, bucket, name, caller);
    // Any other combination, such as GET outside public/ or POST without a name, gets HTTP 404.
    return error(QStringLiteral("404"), QStringLiteral("Not Found"), QStringLiteral("Route not found"), {}, 404);
}

HttpResponse StorageApi::upload(const HttpRequest &request, const QString &bucket, const QString &name,
                                const Caller &caller)
{
    if (!validObjectName(name))
        return invalidKey(name);
    const QString path = filePath(bucket, name);
    // The name has already passed its own check, so an empty path here blames the bucket id,
    // unless the id is valid and the prefix check refused.
    if (path.isEmpty())
        return validBucketId(bucket) ? invalidKey(name) : noSuchBucket();
    // Runs before beginAsCaller, so the limits come from this plain query.
    PgResult b = m_db.exec("SELECT file_size_limit, allowed_mime_types FROM storage.buckets WHERE id = $1",
                           {bucket.toUtf8()});
    if (!b.ok)
        return storageDbError(b.error);
    if (b.rows.isEmpty())
        return noSuchBucket();

    // The bytes: the file part of a multipart body, or the raw body.
    QByteArray data;
    QByteArray contentType;
    QString cacheControl = QString::fromUtf8(request.header("cache-control"));
    const QByteArray boundary = multipartBoundary(request.header("content-type"));
    if (!boundary.isEmpty()) {
        QList<FormPart> parts;
        if (!parseMultipart(request.body, boundary, &parts))
            return error(QStringLiteral("400"), QStringLiteral("Bad Request"),
                         QStringLiteral("The multipart body could not be read"), QStringLiteral("InvalidRequest"));
        const FormPart *file = nullptr;
        // A cacheControl field overrides the header. The first part with a file name or an empty
        // field name is the file, and later candidates are ignored.
        for (const FormPart &p : parts) {
            if (p.name == QLatin1String("cacheControl"))
                cacheControl = QString::fromUtf8(p.data).trimmed();
            else if (!file && (p.hasFileName || p.name.isEmpty()))
                file = &p;
        }
        if (!file)
            return error(QStringLiteral("400"), QStringLiteral("Bad Request"), QStringLiteral("No file was uploaded"),
                         QStringLiteral("InvalidRequest"));
        data = file->data;
        contentType = file->contentType;
    } else {
        data = request.body;
        contentType = request.header("content-type");
    }
    if (contentType.isEmpty())
        contentType = "application/octet-stream";
    // A NULL bucket limit becomes -1, meaning none, while maxUploadBytes applies in every case.
    // Example: a limit of 1000 and a 1500-byte body give EntityTooLarge.
    const qint64 bucketLimit = b.isNull(0, 0) ? -1 : b.cell(0, 0).toLongLong();
    if (data.size() > m_settings.maxUploadBytes || (bucketLimit >= 0 && data.size() > bucketLimit)) {
        return error(QStringLiteral("413"), QStringLiteral("Payload too large"),
                     QStringLiteral("The object exceeded the maximum allowed size"), QStringLiteral("EntityTooLarge"));
    }
    if (!b.isNull(0, 1)) {
        const QString allowed = QString::fromUtf8(b.cell(0, 1));   // {image/png,...}
        // The array arrives in PostgreSQL text form, e.g. {image/png,image/jpeg}. The braces are
        // cut and the rest split on commas. The match is exact, so image/PNG or "image/png;
        // charset=x" does not match image/png.
        const QStringList types = allowed.mid(1, allowed.size() - 2).split(QLatin1Char(','));
        if (!types.contains(QString::fromUtf8(contentType))) {
            return error(QStringLiteral("415"), QStringLiteral("invalid_mime_type"),
                         QStringLiteral("mime type %1 is not supported").arg(QString::fromUtf8(contentType)),
                         QStringLiteral("InvalidMimeType"));
        }
    }
    bool seconds = false;
    const int maxAge = cacheControl.toInt(&seconds);
    // "3600" gives max-age=3600, other non-empty text is stored as given, and an empty value gives
    // no-cache.
    const QString cacheHeader = seconds ? QStringLiteral("max-age=%1").arg(maxAge)
                                        : (cacheControl.isEmpty() ? QStringLiteral("no-cache") : cacheControl);
    const QByteArray etag = '"' + QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex() + '"';
    const QJsonObject metadata{{QStringLiteral("mimetype"), QString::fromUtf8(contentType)},
                               {QStringLiteral("cacheControl"), cacheHeader},
                               {QStringLiteral("size"), data.size()},
                               {QStringLiteral("eTag"), QString::fromLatin1(etag)},
                               {QStringLiteral("contentLength"), data.size()},
                               {QStringLiteral("lastModified"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    // Without x-upsert "true" (trimmed, any case), an existing bucket and name pair fails with
    // 23505 and answers Duplicate.
    const bool upsert = request.header("x-upsert").trimmed().toLower() == "true";

    PgError err;
    // From here, every exit rolls back or commits.
    if (!beginAsCaller(m_db, caller, false, request, &err))
        return storageDbError(err);
    const QByteArray insert =
        "INSERT INTO storage.objects (bucket_id, name, owner, metadata) VALUES ($1, $2, nullif($3, '')::uuid, $4::jsonb)";
    const QByteArray sql = upsert ? insert + " ON CONFLICT (bucket_id, name) DO UPDATE SET owner = excluded.owner, "
                                             "metadata = excluded.metadata, updated_at = now() RETURNING id::text"
                                  : insert + " RETURNING id::text";
    // An empty caller.sub becomes a NULL owner through nullif before the uuid cast.
    PgResult r = m_db.exec(sql, {bucket.toUtf8(), name.toUtf8(), caller.sub.toUtf8(), compactJson(metadata)});
    if (!r.ok) {
        m_db.rollback();
        return storageDbError(r.error);
    }
    // Bytes first, then the row: a failed commit leaves at most a file that
    // no row names, which reads never serve.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Parents of nested names are created first. QSaveFile writes a temporary file and renames it
    // on commit, so a reader never sees a partly written object.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        m_db.rollback();
        qWarning("storage: could not write an object file");
        return error(QStringLiteral("500"), QStringLiteral("internal"), QStringLiteral("Internal Server Error"),
                     QStringLiteral("InternalError"), 500);
    }
    if (!m_db.commit(&err))
        return storageDbError(err);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("Id"), QString::fromUtf8(r.cell(0, 0))},
                                               {QStringLiteral("Key"), bucket + QLatin1Char('/') + name}});
}

HttpResponse StorageApi::remove(const HttpRequest &request, const QString &bucket, const Caller &caller)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    // The body is validated before the bucket lookup, so a malformed body answers InvalidRequest
    // even for an unknown bucket.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()
        || !doc.object().value(QLatin1String("prefixes")).isArray()) {
        return error(QStringLiteral("400"), QStringLiteral("Error"), QStringLiteral("body must have required property 'prefixes'"),
                     QStringLiteral("InvalidRequest"));
    }
    const QJsonArray prefixes = doc.object().value(QLatin1String("prefixes")).toArray();
    if (prefixes.isEmpty()) {
        return error(QStringLiteral("400"), QStringLiteral("Error"),
                     QStringLiteral("body/prefixes must NOT have fewer than 1 items"), QStringLiteral("InvalidRequest"));
    }
    QStringList names;
    // One non-string element fails the whole request. A name without a matching row simply does
    // not appear in the result.
    for (const QJsonValue &v : prefixes) {
        if (!v.isString())
            return error(QStringLiteral("400"), QStringLiteral("Error"),
                         QStringLiteral("body/prefixes must be an array of strings"), QStringLiteral("InvalidRequest"));
        names.append(v.toString());
    }
    if (!validBucketId(bucket))
        return noSuchBucket();
    PgResult b = m_db.exec("SELECT 1 FROM storage.buckets WHERE id = $1", {bucket.toUtf8()});
    if (!b.ok)
        return storageDbError(b.error);
    if (b.rows.isEmpty())
        return noSuchBucket();

    PgError err;
    if (!beginAsCaller(m_db, caller, false, request, &err))
        return storageDbError(err);
    // Deleting and serialising in one statement returns only the rows actually removed. coalesce
    // turns json_agg's NULL over no rows into '[]'.
    PgResult r = m_db.exec(
        "WITH gone AS (DELETE FROM storage.objects WHERE bucket_id = $1 AND name = ANY($2::text[]) RETURNING *) "
        "SELECT coalesce(json_agg(json_build_object('bucket_id', bucket_id, 'name', name, 'owner', owner, 'id', id, "
        "'updated_at', updated_at, 'created_at', created_at, 'last_accessed_at', last_accessed_at, "
        "'metadata', metadata)), '[]')::text FROM gone",
        {bucket.toUtf8(), textArray(names)});
    if (!r.ok) {
        m_db.rollback();
        return storageDbError(r.error);
    }
    if (!m_db.commit(&err))
        return storageDbError(err);
    // Files go only after a successful commit, named by the deleted rows rather than the request.
    // A name that filePath refuses keeps its file, and QFile::remove failures are ignored.
    const QJsonArray removed = QJsonDocument::fromJson(r.cell(0, 0)).array();
    for (const QJsonValue &row : removed) {
        const QString path = filePath(bucket, row.toObject().value(QLatin1String("name")).toString());
        if (!path.isEmpty())
            QFile::remove(path);
    }
    return HttpResponse::json(200, r.cell(0, 0));
}

HttpResponse StorageApi::publicRead(const HttpRequest &, const QString &bucket, const QString &name)
{
    const QString path = filePath(bucket, name);
    // Here the name is checked after filePath, so a valid name with an empty path blames the
    // bucket.
    if (path.isEmpty())
        return validObjectName(name) ? noSuchBucket() : invalidKey(name);
    // The LEFT JOIN yields a row whenever the bucket exists. Column 0 is NULL for a missing
    // object, and column 2 is the public flag in libpq text form, "t" for true.
    PgResult r = m_db.exec(
        "SELECT o.metadata::text, to_char(o.updated_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), b.public "
        "FROM storage.buckets b LEFT JOIN storage.objects o ON o.bucket_id = b.id AND o.name = $2 WHERE b.id = $1",
        {bucket.toUtf8(), name.toUtf8()});
    if (!r.ok)
        return storageDbError(r.error);
    // A private bucket answers exactly like a missing one.
    if (r.rows.isEmpty() || r.cell(0, 2) != "t")
        return noSuchBucket();
    if (r.isNull(0, 0))
        return noSuchKey();
    // A row whose file cannot be opened also answers NoSuchKey.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return noSuchKey();
    const QByteArray data = file.readAll();
    const QJsonObject metadata = QJsonDocument::fromJson(r.cell(0, 0)).object();
    HttpResponse out;
    out.status = 200;
    out.body = data;
    const QString mime = metadata.value(QLatin1String("mimetype")).toString();
    out.setHeader("Content-Type", mime.isEmpty() ? QByteArray("application/octet-stream") : mime.toUtf8());
    out.setHeader("Cache-Control", metadata.value(QLatin1String("cacheControl")).toString(QStringLiteral("no-cache")).toUtf8());
    out.setHeader("ETag", '"' + QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex() + '"');
    // to_char renders UTC with a trailing Z, which Qt::ISODate reads as UTC.
    out.setHeader("Last-Modified", httpDate(QDateTime::fromString(QString::fromLatin1(r.cell(0, 1)), Qt::ISODate)));
    return out;
}

} // namespace lf::devstack
