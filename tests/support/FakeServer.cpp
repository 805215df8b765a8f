/*
 * Serves scripted HTTP/1.1 answers to test clients over local TCP sockets. Each socket's unparsed
 * bytes live in a property between readyRead events; onReadyRead cuts complete requests out of
 * them, and dispatch records each one, emits requestReceived, then takes an answer from the
 * handler, the routes, the queue or a 404 fallback, in that order. send writes the answer with its
 * own Content-Length and keep-alive, so several requests can share one connection. Hold answers
 * park the socket in m_held until releaseHeld, and delayed answers go out from a timer guarded by
 * a QPointer so a socket closed meanwhile gets nothing.
 */
#include "tests/support/FakeServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace lf::test {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // Returns the first header whose name matches ignoring case; later values of a repeated header
    // are not reachable here.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QJsonValue RecordedRequest::json() const
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    // Any parse error gives Undefined, so tests can tell a non-JSON body apart from an empty
    // object.
    if (err.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

QString RecordedRequest::line() const
{
    // The '?' is added only when a query exists: GET, /a and b=1 give "GET /a?b=1", while an empty
    // query gives "GET /a".
    return QString::fromUtf8(method + ' ' + path + (query.isEmpty() ? QByteArray() : '?' + query));
}

ScriptedAnswer ScriptedAnswer::json(int status, const QJsonValue &body, RawHeaders extra)
{
    QByteArray text;
    // QJsonDocument holds only an object or an array, so a scalar is wrapped in a one-element
    // array and the brackets are cut off: true serializes as [true] and leaves true.
    if (body.isObject())
        text = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        text = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else
        text = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return jsonText(status, text, std::move(extra));
}

ScriptedAnswer ScriptedAnswer::jsonText(int status, const QByteArray &jsonBody, RawHeaders extra)
{
    ScriptedAnswer a;
    a.status = status;
    a.body = jsonBody;
    // Content-Type comes first and the extra headers follow, so an extra Content-Type is sent as a
    // second header, not as a replacement.
    a.headers.append({QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
    a.headers.append(extra);
    return a;
}

ScriptedAnswer ScriptedAnswer::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.headers.append({QByteArray("Content-Type"), contentType});
    return a;
}

ScriptedAnswer ScriptedAnswer::empty(int status)
{
    // A Respond answer with no headers or body; send still adds Content-Length: 0.
    ScriptedAnswer a;
    a.status = status;
    return a;
}

ScriptedAnswer ScriptedAnswer::noAnswer()
{
    ScriptedAnswer a;
    a.kind = Kind::Close;
    return a;
}

ScriptedAnswer ScriptedAnswer::hold()
{
    ScriptedAnswer a;
    a.kind = Kind::Hold;
    return a;
}

namespace {
// Dynamic property name under which each socket keeps the bytes not yet parsed into a request.
const char *connectionKey = "lf_fake_buffer";

QByteArray reasonFor(int status)
{
    static const QHash<int, QByteArray> reasons{
        {200, "OK"}, {201, "Created"}, {204, "No Content"}, {400, "Bad Request"},
        {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"}, {406, "Not Acceptable"},
        {409, "Conflict"}, {422, "Unprocessable Entity"}, {500, "Internal Server Error"},
        {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"}};
    // Codes missing from the table get the generic phrase, so 418 goes out as "418 Status".
    return reasons.value(status, "Status");
}
} // namespace

FakeServer::FakeServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeServer::onNewConnection);
}

FakeServer::~FakeServer() = default;

bool FakeServer::listen()
{
    // Port 0 lets the system pick a free port; port() and baseUrl() are meaningful only after this
    // returns true.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeServer::port() const
{
    return m_server->serverPort();
}

QString FakeServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeServer::enqueue(ScriptedAnswer answer)
{
    m_queue.push_back(std::move(answer));
}

void FakeServer::on(const QByteArray &method, const QByteArray &path, ScriptedAnswer answer, int times)
{
    // Routes are checked in insertion order, so an earlier route with uses left wins over later
    // ones for the same path.
    m_routes.append(Route{method, path, std::move(answer), times});
}

void FakeServer::setHandler(std::function<std::optional<ScriptedAnswer>(const RecordedRequest &)> handler)
{
    m_handler = std::move(handler);
}

void FakeServer::clearScript()
{
    // Recorded requests and held sockets stay; only the way answers are chosen is reset.
    m_routes.clear();
    m_queue.clear();
    m_handler = nullptr;
}

QList<RecordedRequest> FakeServer::requestsTo(const QByteArray &pathSuffix, const QByteArray &method) const
{
    QList<RecordedRequest> out;
    for (const auto &r : m_requests) {
        // Matching uses the path alone, without the query, and an empty method matches any.
        if (r.path.endsWith(pathSuffix) && (method.isEmpty() || r.method == method))
            out.append(r);
    }
    return out;
}

void FakeServer::releaseHeld(const ScriptedAnswer &answer)
{
    // The list is copied and cleared before sending so m_held starts empty for requests held
    // later; sockets destroyed meanwhile have null pointers and are skipped, and a delay on the
    // release answer is not applied.
    const auto held = m_held;
    m_held.clear();
    for (const auto &s : held) {
        if (s)
            send(s, answer);
    }
}

void FakeServer::onNewConnection()
{
    // Drains every pending connection; each starts with an empty buffer, and deletion on
    // disconnect nulls any QPointer still held for it.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setProperty(connectionKey, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeServer::onReadyRead(QTcpSocket *socket)
{
    // Bytes kept from earlier events come first, then whatever arrived now.
    QByteArray buffer = socket->property(connectionKey).toByteArray() + socket->readAll();
    // Loops because one read may hold several pipelined requests, or the end of one and the start
    // of the next.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        // Splitting on the newline leaves a carriage return at the end of each line, which
        // trimmed() removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest req;
        // For "POST /rest/items?x=1 HTTP/1.1" the method is POST, the path /rest/items and the
        // query x=1; a missing part becomes empty.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype q = target.indexOf('?');
        req.path = q < 0 ? target : target.left(q);
        req.query = q < 0 ? QByteArray() : target.mid(q + 1);
        // Without Content-Length the body is taken as empty, so the request ends at the blank
        // line.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon, or starting with one, are not headers and are skipped.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            req.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // An incomplete body leaves the whole buffer, headers included, to be parsed again on the
        // next read.
        if (buffer.size() < headerEnd + 4 + length)
            break; // wait for the rest of the body
        req.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        // The remainder is stored before dispatch so the socket's buffer is already up to date
        // whatever the answer does to the socket.
        socket->setProperty(connectionKey, buffer);
        dispatch(socket, std::move(req));
        // A Close answer aborts the socket, and any bytes still buffered are then dropped.
        if (!socket->isOpen())
            return;
    }
    socket->setProperty(connectionKey, buffer);
}

void FakeServer::dispatch(QTcpSocket *socket, RecordedRequest request)
{
    // Every request is recorded and announced before an answer is chosen, including ones later
    // closed or held.
    m_requests.append(request);
    emit requestReceived(request);

    std::optional<ScriptedAnswer> answer;
    // A handler returning nullopt falls through to the routes.
    if (m_handler)
        answer = m_handler(request);
    if (!answer) {
        for (auto &route : m_routes) {
            // Routes with no uses left are skipped; an empty route method matches any method.
            if (route.times == 0 || (!route.method.isEmpty() && route.method != request.method))
                continue;
            const bool match = route.path.endsWith('*') ? request.path.startsWith(route.path.chopped(1))
                                                        : request.path == route.path;
            if (!match)
                continue;
            // Negative counts never run out.
            if (route.times > 0)
                --route.times;
            answer = route.answer;
            break;
        }
    }
    if (!answer && !m_queue.empty()) {
        answer = m_queue.front();
        m_queue.pop_front();
    }
    if (!answer)
        answer = ScriptedAnswer::jsonText(404, R"({"message":"no scripted answer"})");

    // Hold is checked before the delay, so a held answer's delayMs has no effect.
    if (answer->kind == ScriptedAnswer::Kind::Hold) {
        m_held.append(socket);
        return;
    }
    if (answer->delayMs > 0) {
        // The answer is copied and the socket tracked by QPointer, since the socket may be gone
        // when the timer fires.
        QPointer<QTcpSocket> s(socket);
        const ScriptedAnswer a = *answer;
        QTimer::singleShot(answer->delayMs, this, [this, s, a] {
            if (s)
                send(s, a);
        });
        return;
    }
    send(socket, *answer);
}

void FakeServer::send(QTcpSocket *socket, const ScriptedAnswer &answer)
{
    if (answer.kind == ScriptedAnswer::Kind::Close) {
        // abort() drops the connection without sending anything; deletion is deferred because
        // onReadyRead may still touch the socket after dispatch returns.
        socket->abort();
        socket->deleteLater();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
        + (answer.reason.isEmpty() ? reasonFor(answer.status) : answer.reason) + "\r\n";
    for (const auto &h : answer.headers)
        out += h.first + ": " + h.second + "\r\n";
    // Content-Length is always computed here from the body, so scripted headers should not carry
    // one.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    // keep-alive lets the client reuse the socket, which the parsing loop in onReadyRead supports.
    out += "Connection: keep-alive\r\n\r\n";
    out += answer.body;
    socket->write(out);
}

} // namespace lf::test
