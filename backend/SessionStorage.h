#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace lf {

// The persistent key-value store that keeps the auth session between runs.
// Values are JSON texts. An absent value is std::nullopt.
class SessionStorage
{
public:
    virtual ~SessionStorage() = default;
    virtual QCoro::Task<std::optional<QString>> getItem(QString key) = 0;
    virtual QCoro::Task<> setItem(QString key, QString value) = 0;
    virtual QCoro::Task<> removeItem(QString key) = 0;
};

// Keeps the values in memory only: for tests, and what the keychain storage
// falls back to when the system has no credential store.
class MemorySessionStorage final : public SessionStorage
{
public:
    QCoro::Task<std::optional<QString>> getItem(QString key) override;
    QCoro::Task<> setItem(QString key, QString value) override;
    QCoro::Task<> removeItem(QString key) override;

    // Direct access for tests.
    QHash<QString, QString> &items() { return m_items; }

private:
    QHash<QString, QString> m_items;
};

// The operating system's credential store through QtKeychain. When the store
// is unavailable the values live in memory until the program ends, with one
// warning on the console; they are never written to a plain file.
class KeychainSessionStorage final : public SessionStorage
{
public:
    explicit KeychainSessionStorage(QString service = QStringLiteral("Loeffelstern"));
    QCoro::Task<std::optional<QString>> getItem(QString key) override;
    QCoro::Task<> setItem(QString key, QString value) override;
    QCoro::Task<> removeItem(QString key) override;

private:
    void fallBack(const QString &reason);

    QString m_service;
    bool m_unavailable = false;
    MemorySessionStorage m_memory;
};

} // namespace lf
