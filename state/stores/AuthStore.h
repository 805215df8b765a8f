#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

namespace lf {

// Who is signed in: the auth session, its user and that user's profile.
// Interface only for now; the operations are filled in with the backend client.
class AuthStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap session READ session NOTIFY sessionChanged)
    Q_PROPERTY(QVariantMap user READ user NOTIFY userChanged)
    Q_PROPERTY(QVariantMap profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY isInitializedChanged)

public:
    using QObject::QObject;

    QVariantMap session() const { return m_session; }
    QVariantMap user() const { return m_user; }
    QVariantMap profile() const { return m_profile; }
    bool isLoading() const { return m_isLoading; }
    bool isInitialized() const { return m_isInitialized; }

    // Each returns a Promise: resolved with the result, rejected with an Error
    // whose message is the failure's text.
    Q_INVOKABLE void initialize();
    Q_INVOKABLE void stop();
    Q_INVOKABLE QJSValue validateInviteCode(const QString &code);
    Q_INVOKABLE QJSValue signUp(const QString &email, const QString &password,
                                const QString &displayName, const QVariant &norboldFamilyId);
    Q_INVOKABLE QJSValue signIn(const QString &email, const QString &password);
    Q_INVOKABLE QJSValue signOut();
    Q_INVOKABLE QJSValue updateProfile(const QString &displayName,
                                       const QVariant &norboldFamilyId,
                                       const QJSValue &avatarFile);
    Q_INVOKABLE QJSValue updatePassword(const QString &currentPassword,
                                        const QString &newPassword);
    Q_INVOKABLE QJSValue deleteAccount();

signals:
    void sessionChanged();
    void userChanged();
    void profileChanged();
    void isLoadingChanged();
    void isInitializedChanged();

private:
    QJSValue pending(const QString &message);

    QVariantMap m_session;
    QVariantMap m_user;
    QVariantMap m_profile;
    bool m_isLoading = false;
    bool m_isInitialized = false;
};

} // namespace lf
