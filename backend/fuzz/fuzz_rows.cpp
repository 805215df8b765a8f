// libFuzzer: every row type parses any JSON without crashing and writes it back.
#include "backend/Rows.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

// Each input runs through the list parsers of four row types and the single-row parsers of four
// types, and each single row is written back with toJson.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bytes that are not JSON give a null document whose object() is empty, so every parser still
    // runs, on an empty object.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Only a top-level array reaches the parsers as an array. Everything else reaches them as an
    // object.
    const QJsonValue v = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    (void)lf::rowsFromJson<lf::RecipeSummary>(v);
    (void)lf::rowsFromJson<lf::Comment>(v);
    (void)lf::rowsFromJson<lf::Category>(v);
    (void)lf::rowsFromJson<lf::NorboldFamily>(v);
    (void)lf::RecipeSummary::fromJson(v).toJson();
    (void)lf::RecipeDetail::fromJson(v).toJson();
    (void)lf::Profile::fromJson(v).toJson();
    (void)lf::Comment::fromJson(v).toJson();
    return 0;
}
