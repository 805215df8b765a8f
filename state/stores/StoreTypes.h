#pragma once

#include "backend/Async.h"
#include "backend/AuthTypes.h"
#include "backend/BackendClient.h"
#include "backend/DataQuery.h"
#include "backend/Result.h"
#include "backend/Storage.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>

#include <variant>

namespace lf {

Q_DECLARE_LOGGING_CATEGORY(lcStores)

// Why a store operation failed. `message` is what the screens receive; code
// and status are kept for callers that tell backend refusals apart.
struct StoreFailure
{
    StoreFailure() = default;
    explicit StoreFailure(QString m, QString c = {}, int s = 0) : message(std::move(m)), code(std::move(c)), status(s) {}

    QString message;
    QString code;
    int status = 0;

    static StoreFailure fromData(const DataAnswer &answer);
    static StoreFailure fromAuth(const AuthError &error);
    static StoreFailure fromStorage(const StorageError &error);
};

// The outcome of a store operation: a value, or a failure with its message.
// (Default-constructible, so that a caller may wait for it synchronously.)
template<typename T = Unit>
class Outcome
{
public:
    Outcome() : m_v(std::in_place_index<1>, StoreFailure(QStringLiteral("No outcome"))) {}
    static Outcome success(T value) { return Outcome(std::in_place_index<0>, std::move(value)); }
    static Outcome failure(StoreFailure error) { return Outcome(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return m_v.index() == 0; }
    const T &value() const { return std::get<0>(m_v); }
    const StoreFailure &error() const { return std::get<1>(m_v); }

private:
    template<std::size_t I, typename V>
    Outcome(std::in_place_index_t<I> i, V &&v) : m_v(i, std::forward<V>(v)) {}
    std::variant<T, StoreFailure> m_v;
};

inline Outcome<> done()
{
    return Outcome<>::success(Unit{});
}

// The stores' access to the backend client. The client may be missing (no
// valid build settings) or gone (the program is ending); every request then
// answers an error instead of touching it.
class StoreBackend
{
public:
    explicit StoreBackend(BackendClient *client) : m_client(client) {}

    BackendClient *client() const { return m_client; }
    bool available() const { return !m_client.isNull(); }

    QCoro::Task<DataAnswer> query(DataQuery q);
    QCoro::Task<UploadResult> upload(PickedImageFile file, QString bucket, QString pathWithoutExtension, bool upsert);
    QCoro::Task<StorageAnswer> remove(QString bucket, QStringList paths);

    qint64 nowMs() const;
    // The current UTC time as year-month-dayThh:mm:ss.zzzZ.
    QString nowIso() const;

    static QString unavailableMessage();

private:
    QPointer<BackendClient> m_client;
};

} // namespace lf
