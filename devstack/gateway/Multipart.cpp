/*
 * Reads multipart/form-data bodies. multipartBoundary gets the boundary from the Content-Type
 * header. parseMultipart then walks the body from one delimiter to the next, reading each part's
 * headers and keeping its bytes unchanged. dispositionParam pulls name and filename out of each
 * Content-Disposition header.
 */
#include "devstack/gateway/Multipart.h"

namespace lf::devstack {

QByteArray multipartBoundary(const QByteArray &contentType)
{
    // Any other media type gives an empty boundary, which parseMultipart refuses.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return {};
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.toLower().startsWith("boundary=")) {
            // 9 is the length of "boundary="; a value wrapped in double quotes has the quotes
            // removed.
            QByteArray b = p.mid(9);
            if (b.size() >= 2 && b.startsWith('"') && b.endsWith('"'))
                b = b.mid(1, b.size() - 2);
            // A boundary longer than 200 bytes counts as missing.
            return b.size() <= 200 ? b : QByteArray();
        }
    }
    return {};
}

// The value of one parameter (name="...", filename="...") of a
// Content-Disposition header.
static bool dispositionParam(const QByteArray &header, const QByteArray &key, QByteArray *value)
{
    qsizetype i = 0;
    while (i < header.size()) {
        qsizetype semi = header.indexOf(';', i);
        // A quoted value may contain ';': find the end of the quote first.
        const qsizetype eq = header.indexOf('=', i);
        // A segment with no '=' before its ';', such as the leading "form-data", is skipped. Keys
        // are compared in lower case, so callers pass lower-case keys.
        if (eq >= 0 && (semi < 0 || eq < semi)) {
            const QByteArray k = header.mid(i, eq - i).trimmed().toLower();
            qsizetype j = eq + 1;
            while (j < header.size() && header[j] == ' ')
                ++j;
            QByteArray v;
            if (j < header.size() && header[j] == '"') {
                ++j;
                while (j < header.size() && header[j] != '"') {
                    // A backslash keeps the next byte literally, so \" does not end the quoted
                    // value.
                    if (header[j] == '\\' && j + 1 < header.size())
                        ++j;
                    v.append(header[j++]);
                }
                semi = header.indexOf(';', j);
            } else {
                v = header.mid(j, semi < 0 ? -1 : semi - j).trimmed();
            }
            if (k == key) {
                *value = v;
                return true;
            }
        }
        if (semi < 0)
            break;
        i = semi + 1;
    }
    return false;
}

bool parseMultipart(const QByteArray &body, const QByteArray &boundary, QList<FormPart> *parts)
{
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    // Bytes before the first delimiter, the preamble, are ignored.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return false;
    while (true) {
        pos += delimiter.size();
        // "--" right after a delimiter ends the body with success; anything but CRLF there makes
        // the parse fail.
        if (body.mid(pos, 2) == "--")
            return true;   // the closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            return false;
        FormPart part;
        // Header lines are split on '\n' and trimmed, which also removes the '\r' of CRLF. Lines
        // without a colon are ignored.
        for (const QByteArray &line : body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                QByteArray v;
                if (dispositionParam(value, "name", &v))
                    part.name = QString::fromUtf8(v);
                if (dispositionParam(value, "filename", &v)) {
                    part.fileName = QString::fromUtf8(v);
                    part.hasFileName = true;
                }
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headerEnd + 4;
        // The CRLF before the next delimiter belongs to the delimiter, not the data. For example
        // "--xx\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nhi\r\n--xx--" gives one part
        // named a with data "hi".
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return false;
        part.data = body.mid(dataStart, next - dataStart);
        // Parts are appended as they are read, so when a later part is truncated, false is
        // returned with the earlier parts still in *parts.
        parts->append(std::move(part));
        // pos then points at the next delimiter, and the top of the loop steps over it.
        pos = next + 2;
    }
}

} // namespace lf::devstack
