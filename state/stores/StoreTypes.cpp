/*
 * Turns the backend's error shapes into StoreFailure and sends every query, upload and removal
 * through the client while it exists, answering an error with a fixed message otherwise. The clock
 * also comes from the client, with the system time when the client is missing.
 */
#include "state/stores/StoreTypes.h"

#include <QDateTime>

namespace lf {

Q_LOGGING_CATEGORY(lcStores, "lf.stores")

StoreFailure StoreFailure::fromData(const DataAnswer &answer)
{
    StoreFailure f;
    // An answer without an error object leaves message and code empty but still carries its
    // status.
    if (answer.error) {
        f.message = answer.error->message;
        f.code = answer.error->code;
    }
    f.status = answer.status;
    return f;
}

StoreFailure StoreFailure::fromAuth(const AuthError &error)
{
    return StoreFailure{error.message, error.code, error.status};
}

StoreFailure StoreFailure::fromStorage(const StorageError &error)
{
    return StoreFailure{error.message, error.statusCode, error.status};
}

QString StoreBackend::unavailableMessage()
{
    return QStringLiteral("Backend client not available");
}

QCoro::Task<DataAnswer> StoreBackend::query(DataQuery q)
{
    if (!m_client) {
        DataAnswer a;
        // Only the message is filled; the other error fields stay empty.
        a.error = DataError{unavailableMessage(), {}, {}, {}, {}};
        co_return a;
    }
    co_return co_await m_client->query(std::move(q));
}

QCoro::Task<UploadResult> StoreBackend::upload(PickedImageFile file, QString bucket, QString pathWithoutExtension,
                                               bool upsert)
{
    if (!m_client)
        co_return UploadResult::failure(StorageError{unavailableMessage(), 0, {}});
    co_return co_await m_client->storage().uploadImageFile(std::move(file), std::move(bucket),
                                                           std::move(pathWithoutExtension), upsert);
}

QCoro::Task<StorageAnswer> StoreBackend::remove(QString bucket, QStringList paths)
{
    if (!m_client) {
        StorageAnswer a;
        a.error = StorageError{unavailableMessage(), 0, {}};
        co_return a;
    }
    co_return co_await m_client->storage().removeObjects(std::move(bucket), std::move(paths));
}

qint64 StoreBackend::nowMs() const
{
    // Without a client the system clock is used, so nowIso still yields a time.
    return m_client ? m_client->clock().nowMs() : QDateTime::currentMSecsSinceEpoch();
}

QString StoreBackend::nowIso() const
{
    // Formatted in UTC with milliseconds, e.g. 0 ms gives 1970-01-01T00:00:00.000Z.
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace lf
