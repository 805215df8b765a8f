/*
 * Serves files from an embedded table of Brotli-compressed entries. resolve() turns a request path
 * into a "/"-rooted key and tries up to four candidates through contains(), which uses entry(), a
 * linear scan by path. lookup() then decompresses the matching entry and attaches a content type
 * chosen from its extension. The table holds only a span, so the entries it was built from must
 * outlive it.
 */
#include "host/AssetTable.h"

#include <brotli/decode.h>
#include <QUrl>

namespace lf {

AssetTable::AssetTable(std::span<const AssetEntry> entries) : m_entries(entries)
{}

const AssetEntry *AssetTable::entry(const QString &key) const
{
    const QByteArray utf8 = key.toUtf8();
    for (const AssetEntry &e : m_entries) {
        // Entries with a null path are skipped. The bytes are compared by content, so the first
        // entry whose path equals the UTF-8 key wins.
        if (e.path && utf8 == e.path) {
            return &e;
        }
    }
    return nullptr;
}

bool AssetTable::contains(const QString &key) const
{
    return entry(key) != nullptr;
}

std::optional<QString> AssetTable::resolve(const QString &requestPath) const
{
    QString path = requestPath;
    if (path.endsWith(u'/')) {
        path.chop(1);
    }
    // Decoding happens after the trailing slash is chopped and before the leading one is removed.
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.startsWith(u'/')) {
        path.remove(0, 1);
    }
    if (path.isEmpty()) {
        path = QLatin1String(startPage);
    }

    const QString key = u'/' + path.split(u'/').join(u'/');
    // Candidates are tried in order. Example: "/recipes/" becomes "recipes" and then key
    // "/recipes", so it tries "/recipes", "/recipes.qml", "/recipes/index.qml" and finally
    // "/index.qml".
    const QString candidates[] = {
        key,
        key + QLatin1String(".qml"),
        key + QLatin1String("/index.qml"),
        u'/' + QLatin1String(startPage),
    };
    for (const QString &candidate : candidates) {
        if (contains(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<Asset> AssetTable::lookup(const QString &requestPath) const
{
    const auto key = resolve(requestPath);
    if (!key) {
        return std::nullopt;
    }
    // entry() cannot be null here, because resolve() only returns a key that contains() has just
    // found.
    auto content = decompress(*entry(*key));
    if (!content) {
        return std::nullopt;
    }
    return Asset{*key, std::move(*content), mimeTypeFor(*key)};
}

QByteArray AssetTable::mimeTypeFor(const QString &key)
{
    const qsizetype slash = key.lastIndexOf(u'/');
    const qsizetype dot = key.lastIndexOf(u'.');
    // The dot must fall after the last slash to count as an extension. For "/a.b/file", dot 2 <=
    // slash 4 gives octet-stream. With neither present, both are -1.
    if (dot <= slash) {
        return QByteArrayLiteral("application/octet-stream");
    }
    // Lower-cased, so "/logo.PNG" still maps to image/png.
    const QString ext = key.mid(dot + 1).toLower();
    static const struct
    {
        const char *ext;
        const char *type;
    } types[] = {
        {"html", "text/html"}, {"css", "text/css"},      {"js", "text/javascript"},
        {"png", "image/png"},  {"svg", "image/svg+xml"}, {"qml", "text/x-qml"},
    };
    for (const auto &t : types) {
        if (ext == QLatin1String(t.ext)) {
            return QByteArray(t.type);
        }
    }
    return QByteArrayLiteral("application/octet-stream");
}

std::optional<QByteArray> AssetTable::decompress(const AssetEntry &entry)
{
    QByteArray out(qsizetype(entry.plainSize), Qt::Uninitialized);
    std::size_t size = entry.plainSize;
    // The buffer is exactly the recorded size: a stream that wants more is corrupt.
    const auto result = BrotliDecoderDecompress(entry.size, entry.data, &size,
                                                reinterpret_cast<uint8_t *>(out.data()));
    // Too few bytes is also rejected. A 100-byte plainSize that decodes to 90 bytes returns empty.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.plainSize) {
        return std::nullopt;
    }
    return out;
}

} // namespace lf
