#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace lf::test {

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake server received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray path;  // raw path, still percent-encoded, without the query
    QByteArray query; // raw query string without "?" (empty when none)
    RawHeaders headers;
    QByteArray body;

    // Header value by case-insensitive name; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The body parsed as JSON (Undefined when it is not JSON).
    QJsonValue json() const;
    // "METHOD /path?query", handy in failure messages.
    QString line() const;
};

// What the fake server answers to one request.
struct ScriptedAnswer
{
    enum class Kind {
        Respond, // send status, headers, body
        Close,   // close the connection without any answer
        Hold,    // keep the request open until releaseHeld()
    };
    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray reason; // reason phrase; a standard one when empty
    RawHeaders headers;
    QByteArray body;
    int delayMs = 0; // real-time delay before answering

    static ScriptedAnswer json(int status, const QJsonValue &body, RawHeaders extra = {});
    static ScriptedAnswer jsonText(int status, const QByteArray &jsonBody, RawHeaders extra = {});
    static ScriptedAnswer text(int status, const QByteArray &body,
                               const QByteArray &contentType = "text/plain");
    static ScriptedAnswer empty(int status);
    static ScriptedAnswer noAnswer();
    static ScriptedAnswer hold();
    ScriptedAnswer &withDelay(int ms)
    {
        delayMs = ms;
        return *this;
    }
    ScriptedAnswer &withHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append({name, value});
        return *this;
    }
};

// A scripted HTTP/1.1 server on 127.0.0.1 with a free port. It records every
// request and answers from its script:
//  1. routes added with on(method, path, answer, times): the first route whose
//     method and path match (path exact, or a prefix when it ends in "*") and
//     that has uses left;
//  2. otherwise the next answer of the queue (enqueue());
//  3. otherwise 404 {"message":"no scripted answer"}.
// A handler (setHandler) may compute the answer instead; it runs before 1.
class FakeServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    // Listens on 127.0.0.1:0. Answers false when that fails.
    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    void enqueue(ScriptedAnswer answer);
    // times < 0: every matching request.
    void on(const QByteArray &method, const QByteArray &path, ScriptedAnswer answer, int times = -1);
    void setHandler(std::function<std::optional<ScriptedAnswer>(const RecordedRequest &)> handler);
    void clearScript();

    const QList<RecordedRequest> &requests() const { return m_requests; }
    // Requests whose path ends with `pathSuffix` (and whose method matches when given).
    QList<RecordedRequest> requestsTo(const QByteArray &pathSuffix, const QByteArray &method = {}) const;
    int count(const QByteArray &pathSuffix, const QByteArray &method = {}) const
    {
        return int(requestsTo(pathSuffix, method).size());
    }
    void clearRequests() { m_requests.clear(); }

    // Held requests waiting for an answer.
    int heldCount() const { return int(m_held.size()); }
    // Answers every held request with `answer`.
    void releaseHeld(const ScriptedAnswer &answer);

signals:
    void requestReceived(const lf::test::RecordedRequest &request);

private:
    struct Route
    {
        QByteArray method;
        QByteArray path;
        ScriptedAnswer answer;
        int times;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void dispatch(QTcpSocket *socket, RecordedRequest request);
    void send(QTcpSocket *socket, const ScriptedAnswer &answer);

    QTcpServer *m_server;
    QList<RecordedRequest> m_requests;
    QList<Route> m_routes;
    std::deque<ScriptedAnswer> m_queue;
    std::function<std::optional<ScriptedAnswer>(const RecordedRequest &)> m_handler;
    QList<QPointer<QTcpSocket>> m_held;
};

} // namespace lf::test
