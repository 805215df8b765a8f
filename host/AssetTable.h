#pragma once

#include <cstddef>
#include <optional>
#include <QByteArray>
#include <QString>
#include <span>

namespace lf {

// One file of the embedded asset table: its "/" path and its Brotli-compressed
// content. The generated source (lf-asset-pack) defines the table.
struct AssetEntry
{
    const char *path;
    const unsigned char *data;
    std::size_t size;      // compressed bytes
    std::size_t plainSize; // bytes after decompression
};

// The table generated from assets/ at build time, sorted by path.
std::span<const AssetEntry> embeddedAssetEntries();

// A file served from the table.
struct Asset
{
    QString key;         // table path, e.g. "/index.qml"
    QByteArray content;  // decompressed
    QByteArray mimeType; // by extension
};

// The asset table: read-only, so any thread may use it.
class AssetTable
{
public:
    static constexpr const char *startPage = "index.qml";

    explicit AssetTable(std::span<const AssetEntry> entries = embeddedAssetEntries());

    // The table key that answers a requested path: the path without one
    // trailing "/", percent-decoded, without one leading "/" (empty → the
    // start page), as "/"-rooted key; when that is missing, the path with
    // ".qml" appended, the path followed by "/index.qml", and the start page.
    // Empty only when the table lacks the start page too.
    std::optional<QString> resolve(const QString &requestPath) const;

    // resolve() plus decompression. Empty when nothing answers or the
    // stored bytes do not decompress to their recorded size.
    std::optional<Asset> lookup(const QString &requestPath) const;

    bool contains(const QString &key) const;
    const AssetEntry *entry(const QString &key) const;
    std::span<const AssetEntry> entries() const { return m_entries; }

    // Content type by file extension (application/octet-stream for others).
    static QByteArray mimeTypeFor(const QString &key);
    // Decompresses one entry; empty on corrupt data.
    static std::optional<QByteArray> decompress(const AssetEntry &entry);

private:
    std::span<const AssetEntry> m_entries;
};

} // namespace lf
