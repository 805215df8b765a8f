#pragma once
// The storage API under /storage/v1: upload, removal and public read of
// objects. Rows live in storage.objects and every write runs as the caller,
// so the storage policies decide; bytes live in files under the storage
// folder and nowhere else.
#include "devstack/gateway/Db.h"
#include "devstack/gateway/Http.h"
#include "devstack/gateway/RestApi.h"

namespace lf::devstack {

struct Settings;

class StorageApi {
public:
    StorageApi(Db &db, const Settings &settings);

    // True for the routes that need neither key nor token.
    static bool isPublicRead(const HttpRequest &request);

    HttpResponse handle(const HttpRequest &request, const QString &subpath, const Caller &caller);
    static HttpResponse error(const QString &statusCode, const QString &error, const QString &message,
                              const QString &code = {}, int httpStatus = 400);

private:
    HttpResponse upload(const HttpRequest &request, const QString &bucket, const QString &name, const Caller &caller);
    HttpResponse remove(const HttpRequest &request, const QString &bucket, const Caller &caller);
    HttpResponse publicRead(const HttpRequest &request, const QString &bucket, const QString &name);

    // The file of an object, or empty when the name would leave the folder.
    QString filePath(const QString &bucket, const QString &name) const;

    Db &m_db;
    const Settings &m_settings;
};

// Object names: non-empty, no leading "/", no empty, "." or ".." segments,
// no backslash or control characters.
bool validObjectName(const QString &name);

} // namespace lf::devstack
