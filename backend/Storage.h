#pragma once

#include "backend/DataApi.h"
#include "backend/Http.h"
#include "backend/Result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace lf {

// A picture the member picked: file name, media type (possibly empty), bytes.
struct PickedImageFile
{
    QString name;
    QString mediaType;
    QByteArray content;
};

// An error of the storage API (or the client's own type check).
struct StorageError
{
    QString message;
    int status = 0;        // HTTP status; 0 when nothing was sent or nothing arrived
    QString statusCode;    // the body's statusCode or code, else the status as text
};

// The object path on success, the error otherwise.
using UploadResult = Result<QString, StorageError>;

// What removeObjects answers; it never fails.
struct StorageAnswer
{
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    std::optional<StorageError> error;
};

namespace Buckets {
inline const QString Avatars = QStringLiteral("avatars");
inline const QString RecipeImages = QStringLiteral("recipe-images");
} // namespace Buckets

// The four media types an upload accepts.
const QStringList &allowedImageTypes();

// The part of the name after its last point, lower-cased; "jpg" when the
// name has no point or ends with one.
QString imageExtension(const QString &fileName);

// Drops a leading and a trailing "/" and folds runs of "/" into one.
QString normalizeObjectPath(const QString &path);

// Percent-encodes a whole address the way a complete URI is encoded: spaces
// and non-ASCII (as UTF-8) are encoded, reserved characters kept.
QString encodeUri(const QString &address);

// The storage part of the backend client: the two picture buckets.
class Storage
{
public:
    Storage(QString storageUrl, QString publishableKey, QByteArray clientInfo,
            HttpTransport *transport, AccessTokenProvider tokenProvider);

    // Uploads `file` to `bucket` under `pathWithoutExtension` + "." + extension
    // and answers that object path. Refuses media types outside
    // allowedImageTypes() before any request ("Unsupported file type: <type>").
    QCoro::Task<UploadResult> uploadImageFile(PickedImageFile file, QString bucket,
                                              QString pathWithoutExtension, bool upsert = false);

    // DELETE /object/<bucket> with {"prefixes": paths}. Answers the error as a value.
    QCoro::Task<StorageAnswer> removeObjects(QString bucket, QStringList paths);

    // Public addresses; no request, cannot fail.
    QString publicAddress(const QString &bucket, const QString &path) const;
    QString recipeImageAddress(const QString &path) const;
    QString avatarAddress(const QString &path) const;

    QString storageUrl() const { return m_storageUrl; }

private:
    QString m_storageUrl;
    QString m_key;
    QByteArray m_clientInfo;
    HttpTransport *m_transport;
    AccessTokenProvider m_tokenProvider;
};

// Reads an unsuccessful (or missing) storage answer as an error.
StorageError storageErrorFromReply(const HttpReply &reply);

} // namespace lf
