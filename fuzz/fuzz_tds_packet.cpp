// Feeds arbitrary bytes to the TDS decoders: the packet reassembler (in the chunk sizes the
// first byte picks), then every whole message to the decoder of its type, and the raw
// input to each payload decoder directly.
#include <cstddef>
#include <cstdint>

#include "logtext/statement_mask.h"
#include "tds/faults.h"
#include "tds/statement_log.h"
#include "tds/wire.h"

namespace {

void decodePayload(std::uint8_t type, const tds::Bytes& payload) {
    std::string error;
    switch (type) {
        case tds::kPrelogin:
            (void)tds::parsePrelogin(payload, &error);
            break;
        case tds::kLogin7:
            (void)tds::parseLogin7(payload, &error);
            break;
        case tds::kSqlBatch:
            if (auto text = tds::parseSqlBatch(payload, &error)) {
                (void)logtext::maskSecrets(*text);
                (void)tds::faultMatches("*exec*?password*", *text);
            }
            break;
        case tds::kRpc:
            (void)tds::parseRpcName(payload, &error);
            break;
        case tds::kTransaction:
            (void)tds::parseTransaction(payload, &error);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = static_cast<std::size_t>(data[0] % 64) + 1;
    ++data;
    --size;

    tds::PacketDecoder decoder;
    for (std::size_t pos = 0; pos < size && !decoder.failed(); pos += chunk) {
        decoder.feed(data + pos, std::min(chunk, size - pos));
        while (auto m = decoder.next()) decodePayload(m->type, m->payload);
    }

    const tds::Bytes raw(data, data + size);
    for (std::uint8_t type :
         {tds::kPrelogin, tds::kLogin7, tds::kSqlBatch, tds::kRpc, tds::kTransaction})
        decodePayload(type, raw);
    (void)tds::utf16leToUtf8(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)tds::parseFaults(text, nullptr);
    tds::Bytes sink;
    (void)tds::appendUtf16le(sink, text);
    return 0;
}
