/*
 * Implements the two session stores: an in-memory hash, and a wrapper around the system credential
 * store that runs one QtKeychain job per call and awaits its finished signal. The keychain store
 * moves to its own embedded memory store the first time fallBack is called. From then on
 * m_unavailable stays set, and every get, set and remove goes straight to memory without trying
 * the keychain again. The memory store starts empty at that switch, so it only finds values that
 * were set after it.
 */
#include "backend/SessionStorage.h"

#include "backend/Log.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace lf {

QCoro::Task<std::optional<QString>> MemorySessionStorage::getItem(QString key)
{
    // A single lookup. A missing key answers nullopt, which is distinct from a stored empty
    // string.
    const auto it = m_items.constFind(key);
    if (it == m_items.constEnd())
        co_return std::nullopt;
    co_return QString(*it); // a copy: GCC 12 would move out of the stored value
}

QCoro::Task<> MemorySessionStorage::setItem(QString key, QString value)
{
    // insert replaces any earlier value for the same key.
    m_items.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySessionStorage::removeItem(QString key)
{
    // Removing a key that is not stored does nothing.
    m_items.remove(key);
    co_return;
}

KeychainSessionStorage::KeychainSessionStorage(QString service) : m_service(std::move(service)) {}

void KeychainSessionStorage::fallBack(const QString &reason)
{
    // This guard keeps the warning to one, even when several calls fail one after another.
    if (m_unavailable)
        return;
    m_unavailable = true;
    qCWarning(lcAuth).noquote()
        << "No credential store available (" + reason
               + "); the session is kept in memory and ends with the program.";
}

namespace {
// These are the errors that mean the credential store cannot be used at all. Only these make a
// read switch to memory.
bool storeUnavailable(QKeychain::Error e)
{
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented
        || e == QKeychain::OtherError || e == QKeychain::AccessDeniedByUser
        || e == QKeychain::AccessDenied;
}
} // namespace

QCoro::Task<std::optional<QString>> KeychainSessionStorage::getItem(QString key)
{
    if (!m_unavailable) {
        QKeychain::ReadPasswordJob job(m_service);
        // The job lives on the coroutine frame. With auto-delete off, the job does not delete
        // itself when it finishes, so only the frame owns it.
        job.setAutoDelete(false);
        job.setKey(key);
        job.start();
        // The coroutine suspends here until the job's finished signal. The job stays alive across
        // the suspension because it is a local of the frame.
        co_await qCoro(&job, &QKeychain::Job::finished);
        if (job.error() == QKeychain::NoError)
            co_return job.textData();
        // A missing entry is an ordinary absent value and does not trigger the fallback.
        if (job.error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        // Any other error (for example a malformed entry) answers absent but keeps using the
        // keychain for later calls.
        if (!storeUnavailable(job.error()))
            co_return std::nullopt;
        fallBack(job.errorString());
    }
    co_return co_await m_memory.getItem(key);
}

QCoro::Task<> KeychainSessionStorage::setItem(QString key, QString value)
{
    if (!m_unavailable) {
        QKeychain::WritePasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setKey(key);
        job.setTextData(value);
        job.start();
        co_await qCoro(&job, &QKeychain::Job::finished);
        if (job.error() == QKeychain::NoError)
            co_return;
        // Unlike a read, any failed write switches to memory, so the value just written is still
        // kept for this run.
        fallBack(job.errorString());
    }
    co_await m_memory.setItem(key, value);
}

QCoro::Task<> KeychainSessionStorage::removeItem(QString key)
{
    if (!m_unavailable) {
        QKeychain::DeletePasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setKey(key);
        job.start();
        co_await qCoro(&job, &QKeychain::Job::finished);
        // Deleting an entry that does not exist counts as done.
        if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
            co_return;
        fallBack(job.errorString());
    }
    co_await m_memory.removeItem(key);
}

} // namespace lf
