// libFuzzer: decoding of data, auth and storage answers and row parsing must
// turn any bytes into a value (data or error), never crash.
#include "backend/AuthClient.h"
#include "backend/DataQuery.h"
#include "backend/Rows.h"
#include "backend/Storage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    lf::HttpReply reply;
    reply.arrived = true;
    reply.status = 100 + (data[0] % 5) * 100 + data[1] % 10; // 1xx..5xx
    reply.statusText = QStringLiteral("Status");
    reply.body = QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    if (data[0] & 0x80)
        reply.headers.append({QByteArray("X-Supabase-Api-Version"), QByteArray("2024-01-01")});

    for (lf::DataForm form : {lf::DataForm::List, lf::DataForm::Single, lf::DataForm::MaybeSingle, lf::DataForm::Rpc}) {
        const lf::DataAnswer a = lf::decodeDataAnswer(reply, form);
        if (a.error && a.error->message.isNull() && a.error->code.isNull() && reply.body.isEmpty() && reply.status < 200)
            __builtin_trap(); // an error always says something
        (void)lf::rowsFromJson<lf::RecipeSummary>(a.data);
        (void)lf::RecipeDetail::fromJson(a.data).toJson();
    }
    (void)lf::authErrorFromReply(reply);
    (void)lf::storageErrorFromReply(reply);
    return 0;
}
