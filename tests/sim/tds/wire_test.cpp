// Pure encode/decode tests of the TDS wire functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "harness.h"
#include "tds/faults.h"
#include "tds/statement_log.h"
#include "tds/wire.h"

using simtest::buildLogin7;
using tds::Bytes;

namespace {

Bytes utf16(const std::string& s) {
    Bytes b;
    tds::appendUtf16le(b, s);
    return b;
}

// Writes the low byte first; for example, 0xFFF0 becomes F0 FF. Nothing checks that at + 1 is
// inside b.
void putLe16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Byte i takes bits 8i to 8i+7; for example, 100000 (0x186A0) becomes A0 86 01 00. The caller must
// leave four bytes of room at `at`.
void putLe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes batchPayload(const std::string& text) {
    // ALL_HEADERS with one transaction-descriptor header, as FreeTDS sends it.
    Bytes b = {22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    // The text follows the headers with no length of its own, so it runs to the end of the
    // payload.
    Bytes t = utf16(text);
    b.insert(b.end(), t.begin(), t.end());
    return b;
}

// Splits the payload into as many packets of at most packetSize bytes as it needs, header
// included.
Bytes packets(std::uint8_t type, const Bytes& payload, std::size_t packetSize) {
    Bytes out;
    tds::appendPackets(out, type, payload.data(), payload.size(), packetSize);
    return out;
}

// Feeds the wire in pieces of `chunk` bytes, and the last piece may be shorter. After each piece
// it drains every complete message, so a message can end anywhere inside a piece.
std::vector<tds::Message> decodeAll(const Bytes& wire, std::size_t chunk) {
    tds::PacketDecoder d;
    std::vector<tds::Message> out;
    for (std::size_t i = 0; i < wire.size(); i += chunk) {
        d.feed(wire.data() + i, std::min(chunk, wire.size() - i));
        while (auto m = d.next()) out.push_back(std::move(*m));
    }
    EXPECT_FALSE(d.failed()) << d.error();
    return out;
}

}  // namespace

TEST(Packets, SplitMessagesReassembleWhateverTheReadSizes) {
    Bytes big(5000);
    // Each byte is i*7 truncated to 8 bits, so a payload reassembled in the wrong order would not
    // compare equal.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    // After its 8-byte header each 512-byte packet carries 504 payload bytes, so 5000 bytes take
    // 10 packets.
    Bytes wire = packets(tds::kSqlBatch, big, 512);  // 10 packets
    // An empty payload still gives one packet, a header alone.
    const Bytes small = packets(tds::kAttention, {}, 4096);
    wire.insert(wire.end(), small.begin(), small.end());
    ASSERT_EQ(wire[1], 0);                    // not the last packet
    ASSERT_EQ(wire[2] * 256 + wire[3], 512);  // big-endian length
    // Sizes 1 and 7 split headers across reads, 512 lines reads up with packets, and the last size
    // hands over everything at once.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{512}, wire.size()}) {
        const auto msgs = decodeAll(wire, chunk);
        ASSERT_EQ(msgs.size(), 2u) << "chunk " << chunk;
        EXPECT_EQ(msgs[0].type, tds::kSqlBatch);
        EXPECT_EQ(msgs[0].payload, big);
        EXPECT_EQ(msgs[1].type, tds::kAttention);
        EXPECT_TRUE(msgs[1].payload.empty());
    }
}

TEST(Packets, IgnoreBitDropsTheMessage) {
    // 600 bytes at 512 per packet make two packets, and the second starts at offset 512.
    Bytes wire = packets(tds::kSqlBatch, Bytes(600, 1), 512);
    wire[512 + 1] |= tds::kStatusIgnore;  // second (last) packet
    const Bytes next = packets(tds::kSqlBatch, Bytes(3, 2), 512);
    wire.insert(wire.end(), next.begin(), next.end());
    // The ignore bit on the final packet discards the whole message, including its first packet,
    // and decoding goes on with the next message.
    const auto msgs = decodeAll(wire, wire.size());
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].payload, Bytes(3, 2));
}

TEST(Packets, FramingFaultsFailTheDecoder) {
    struct Case {
        const char* name;
        Bytes wire;
    };
    Bytes typeChange = packets(tds::kSqlBatch, Bytes(600, 0), 512);
    // The second packet of the same message claims another type.
    typeChange[512] = tds::kRpc;
    Bytes oversize;
    const Bytes chunk(32000, 0);
    // Packets of 32000 bytes are appended until the total is at least 64000 bytes past
    // kMaxMessageSize.
    while (oversize.size() < tds::kMaxMessageSize + 64000) {
        Bytes p;
        tds::appendPackets(p, tds::kSqlBatch, chunk.data(), chunk.size(), 32767, false);
        oversize.insert(oversize.end(), p.begin(), p.end());
    }
    const Case cases[] = {
        {"length below header", {0x01, 0x01, 0x00, 0x04, 0, 0, 0, 0}},
        {"not TDS", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T'}},
        {"type change", typeChange},
        {"oversize", oversize},
    };
    // Each bad framing gives no message and leaves the decoder failed, rather than waiting for
    // more input.
    for (const auto& c : cases) {
        tds::PacketDecoder d;
        d.feed(c.wire.data(), c.wire.size());
        EXPECT_FALSE(d.next()) << c.name;
        EXPECT_TRUE(d.failed()) << c.name;
    }
    // A truncated packet is simply incomplete.
    tds::PacketDecoder d;
    // The header claims 0x20 bytes, but only 9 have arrived.
    const Bytes half = {0x01, 0x01, 0x00, 0x20, 0, 0, 1, 0, 'a'};
    d.feed(half.data(), half.size());
    EXPECT_FALSE(d.next());
    EXPECT_FALSE(d.failed());
    EXPECT_TRUE(d.hasPartial());
}

TEST(Prelogin, ReplyRefusesEncryptionAndRequestsAreBoundsChecked) {
    const Bytes reply = tds::buildPreloginReply();
    const auto parsed = tds::parsePrelogin(reply, nullptr);
    ASSERT_TRUE(parsed);
    // The server's reply sets the encryption option to 0x02, which is NOT_SUP in the list below.
    EXPECT_EQ(parsed->encryption, std::uint8_t{0x02});

    std::string error;
    EXPECT_FALSE(tds::parsePrelogin({0x00, 0x00, 0x20, 0x00, 0x06, 0xFF}, &error));  // outside
    EXPECT_FALSE(tds::parsePrelogin({0x00, 0x00}, &error));                          // truncated
    EXPECT_FALSE(tds::parsePrelogin({}, &error));                                    // empty

    // ENCRYPTION offered by a client: OFF and NOT_SUP may go on in clear, ON and REQ (with or
    // without the client-certificate bit) may not.
    for (const auto& [value, wants] : std::vector<std::pair<int, bool>>{
             {0x00, false}, {0x01, true}, {0x02, false}, {0x03, true}, {0x81, true}}) {
        // One ENCRYPTION option entry (token, offset 6, length 1), then the 0xFF terminator, then
        // its one value byte at offset 6.
        const Bytes request = {
            0x01, 0x00, 0x06, 0x00, 0x01, 0xFF, static_cast<std::uint8_t>(value)};
        const auto p = tds::parsePrelogin(request, nullptr);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->wantsEncryption(), wants) << value;
    }
    // A message that is only the terminator parses, and without an ENCRYPTION option it asks for
    // no encryption.
    EXPECT_FALSE(tds::parsePrelogin({0xFF}, nullptr)->wantsEncryption());
}

TEST(Login7, ParsesFieldsAndRecoversThePassword) {
    const auto login = tds::parseLogin7(buildLogin7("labclient", "rb2716qm€", "lab"), nullptr);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->tdsVersion, tds::kTds74);
    EXPECT_EQ(login->packetSize, 4096u);
    EXPECT_EQ(login->userName, "labclient");
    EXPECT_EQ(login->password, "rb2716qm€");
    EXPECT_EQ(login->database, "lab");
    EXPECT_EQ(login->hostName, "host");
    // Known obfuscated form: 'a' (0x61) goes to 0xB3 on the wire.
    EXPECT_EQ(tds::obfuscatePasswordByte(0x61), 0xB3);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(
            tds::deobfuscatePasswordByte(tds::obfuscatePasswordByte(static_cast<std::uint8_t>(b))),
            b);

    EXPECT_TRUE(tds::isSupportedVersion(tds::kTds73B));
    // This version is refused at login, yet encodeError below still writes a refusal in its older
    // layout.
    EXPECT_FALSE(tds::isSupportedVersion(0x71000001));
}

TEST(Login7, MalformedMessagesAreRefused) {
    std::string error;
    EXPECT_FALSE(tds::parseLogin7(Bytes(50, 0), &error));
    Bytes outside = buildLogin7("u", "p", "d");
    putLe16(outside, 40, 0xFFF0);  // user name offset beyond the end
    EXPECT_FALSE(tds::parseLogin7(outside, &error));
    Bytes badLength = buildLogin7("u", "p", "d");
    // The leading 4-byte total length now claims far more than the message holds.
    putLe32(badLength, 0, 100000);
    EXPECT_FALSE(tds::parseLogin7(badLength, &error));
    Bytes badUtf16 = buildLogin7("ab", "p", "d");
    // Offset 40 holds the user name's offset (as at putLe16 above); its first character becomes
    // 0xDC00, a low surrogate with no high one before it.
    const std::size_t at = badUtf16[40] | (badUtf16[41] << 8);
    badUtf16[at] = 0x00;
    badUtf16[at + 1] = 0xDC;  // lone low surrogate
    EXPECT_FALSE(tds::parseLogin7(badUtf16, &error));
}

TEST(Text, Utf16RoundTripAndInvalidInput) {
    // The clef lies outside the BMP and takes a surrogate pair, so utf16Length counts 2 for it,
    // matching the code units encoded.
    const std::string text = "Öl ✓ 𝄞 end";
    const Bytes b = utf16(text);
    EXPECT_EQ(tds::utf16Length(text), b.size() / 2);
    EXPECT_EQ(tds::utf16leToUtf8(b.data(), b.size()), text);
    // An odd byte count cannot be UTF-16.
    const Bytes odd = {0x41, 0x00, 0x42};
    EXPECT_FALSE(tds::utf16leToUtf8(odd.data(), odd.size()));
    // A high surrogate followed by 'A' instead of a low surrogate.
    const Bytes loneHigh = {0x3D, 0xD8, 0x41, 0x00};
    EXPECT_FALSE(tds::utf16leToUtf8(loneHigh.data(), loneHigh.size()));
    // The text ends right after a high surrogate.
    const Bytes endsHigh = {0x41, 0x00, 0x3D, 0xD8};
    EXPECT_FALSE(tds::utf16leToUtf8(endsHigh.data(), endsHigh.size()));
    // Invalid UTF-8 from the engine is sent as U+FFFD, never as broken UTF-16.
    const Bytes repl = utf16(std::string("a\xC3", 2));
    // 0xC3 starts a two-byte sequence that never comes, so it is sent as U+FFFD (FD FF).
    EXPECT_EQ(repl, (Bytes{0x61, 0x00, 0xFD, 0xFF}));
}

TEST(Requests, BatchRpcAndTransactionDecoding) {
    std::string error;
    EXPECT_EQ(tds::parseSqlBatch(batchPayload("select 1\nfrom t"), &error), "select 1\nfrom t");
    Bytes badHeaders = batchPayload("x");
    // The first byte is the total ALL_HEADERS length; 200 runs past the payload.
    badHeaders[0] = 200;
    EXPECT_FALSE(tds::parseSqlBatch(badHeaders, &error));
    Bytes badInner = batchPayload("x");
    badInner[4] = 40;  // inner header longer than ALL_HEADERS
    EXPECT_FALSE(tds::parseSqlBatch(badInner, &error));
    Bytes oddText = batchPayload("x");
    // One trailing byte leaves the text an odd number of bytes long.
    oddText.push_back(0x41);
    EXPECT_FALSE(tds::parseSqlBatch(oddText, &error));

    // After the 4-byte headers, 0xFFFF marks a procedure number instead of a name; here number 13
    // gives sp_prepexec.
    Bytes rpcById = {4, 0, 0, 0, 0xFF, 0xFF, 13, 0, 0, 0};
    EXPECT_EQ(tds::parseRpcName(rpcById, &error), "sp_prepexec");
    // The name's length counts characters (3), followed by the name in UTF-16 (6 bytes).
    Bytes rpcByName = {4, 0, 0, 0, 3, 0};
    const Bytes name = utf16("foo");
    rpcByName.insert(rpcByName.end(), name.begin(), name.end());
    EXPECT_EQ(tds::parseRpcName(rpcByName, &error), "foo");
    rpcByName[4] = 9;  // name longer than the message
    EXPECT_FALSE(tds::parseRpcName(rpcByName, &error));

    const Bytes commitAndBegin = {4, 0, 0, 0, 7, 0, 0, 1};
    const auto tx = tds::parseTransaction(commitAndBegin, &error);
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->requestType, 7);
    EXPECT_TRUE(tx->beginNew);
}

TEST(Tokens, ResultSetEncodingByteForByte) {
    lims::Outcome o;
    lims::ResultSet rs;
    rs.columns = {{"N", lims::ColumnType::Int, 0},
                  {"F", lims::ColumnType::Float, 0},
                  {"T", lims::ColumnType::Text, 1},
                  {"D", lims::ColumnType::DateTime, 0}};
    // 258 is 0x0102 and goes out as 02 01. The time 86400 s + 10 ms becomes day 25568 with 10 ×
    // 300 / 1000 = 3 ticks.
    rs.rows.push_back({std::int64_t{258}, 1.0, std::string("ab"), lims::DateTime{86400, 10}});
    // An all-NULL row gives 0 for INTN and FLTN, FF FF for NVARCHAR, and 0 for DATETIMN, as row2
    // shows.
    rs.rows.push_back({std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}});
    o.resultSets.push_back(rs);
    // Two result sets: the first ends in DONE with status 0x11 (more follows, count valid), the
    // last in 0x10; both report 2 rows.
    o.resultSets.push_back(rs);
    Bytes out;
    tds::encodeOutcome(out, o, "S");

    const Bytes meta = {
        0x81, 4, 0,                                // COLMETADATA, 4 columns
        0,    0, 0, 0, 9, 0, 0x26, 8, 1, 'N',  0,  // INTN 8
        0,    0, 0, 0, 9, 0, 0x6D, 8, 1, 'F',  0,  // FLTN 8
        0,    0, 0, 0, 9, 0, 0xE7, 4, 0, 0x09, 0x04, 0xD0, 0x00, 0x34, 1, 'T', 0,  // NVARCHAR(2)
        0,    0, 0, 0, 9, 0, 0x6F, 8, 1, 'D',  0,                                  // DATETIMN
    };
    const Bytes row1 = {0xD1, 8,    2,    1, 0,   0, 0, 0,    0,    0,  // 258
                        8,    0,    0,    0, 0,   0, 0, 0xF0, 0x3F,     // 1.0
                        4,    0,    'a',  0, 'b', 0,                    // "ab"
                        8,    0xE0, 0x63, 0, 0,   3, 0, 0,    0};       // day 25568, 3 ticks
    const Bytes row2 = {0xD1, 0, 0, 0xFF, 0xFF, 0};
    Bytes one = meta;
    one.insert(one.end(), row1.begin(), row1.end());
    one.insert(one.end(), row2.begin(), row2.end());
    Bytes expected = one;
    const Bytes doneMore = {0xFD, 0x11, 0, 0xC1, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    const Bytes doneLast = {0xFD, 0x10, 0, 0xC1, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), doneMore.begin(), doneMore.end());
    expected.insert(expected.end(), one.begin(), one.end());
    expected.insert(expected.end(), doneLast.begin(), doneLast.end());
    EXPECT_EQ(out, expected);

    Bytes cut;
    // With the final flag set, only the column metadata is written, with no rows and no DONE.
    tds::encodeOutcome(cut, o, "S", true);
    EXPECT_EQ(cut, meta);
}

TEST(Tokens, MessagesErrorsAndCounts) {
    lims::Outcome o;
    o.messages.push_back({50001, 1, 10, "hi", "", 1});
    o.error = lims::Message{208, 1, 16, "no", "p", 7};
    Bytes out;
    tds::encodeOutcome(out, o, "S");
    const Bytes expected = {0xAB, 20, 0,   0x51, 0xC3, 0, 0, 1,    10, 2, 0,   'h', 0, 'i', 0, 1,
                            'S',  0,  0,   1,    0,    0, 0, 0xAA, 22, 0, 208, 0,   0, 0,   1, 16,
                            2,    0,  'n', 0,    'o',  0, 1, 'S',  0,  1, 'p', 0,   7, 0,   0, 0,
                            0xFD, 2,  0,   0,    0,    0, 0, 0,    0,  0, 0,   0,   0};
    EXPECT_EQ(out, expected);

    // An outcome with only a row count yields a single DONE whose status says the count (5) is
    // valid.
    lims::Outcome count;
    count.rowsAffected = 5;
    Bytes c;
    tds::encodeOutcome(c, count, "S");
    EXPECT_EQ(c, (Bytes{0xFD, 0x10, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Tokens, TextAbove4000CharactersIsSentWholeAsPlp) {
    lims::Outcome o;
    lims::ResultSet rs;
    rs.columns = {{"T", lims::ColumnType::Text, 1}};
    // 4000 characters are 8000 bytes, the largest NVARCHAR length, so the column still gets a
    // 2-byte length prefix.
    const std::string edge(4000, 'e');
    rs.rows.push_back({edge});
    o.resultSets.push_back(rs);
    Bytes out;
    tds::encodeOutcome(out, o, "S");
    // Up to 4000 characters: NVARCHAR(4000), 2-byte length prefix.
    ASSERT_GT(out.size(), 20u);
    EXPECT_EQ(out[9], 0xE7);
    EXPECT_EQ(out[10] | (out[11] << 8), 8000);

    // One more character, 4001 in all, pushes the column to PLP, shown by the FF FF maximum length
    // in the metadata.
    rs.rows = {{edge + "Ω"}, {std::monostate{}}, {std::string()}};
    o.resultSets = {rs};
    out.clear();
    tds::encodeOutcome(out, o, "S");
    const Bytes metaHead = {0x81, 1, 0, 0, 0, 0, 0, 9, 0, 0xE7, 0xFF, 0xFF};
    ASSERT_TRUE(std::equal(metaHead.begin(), metaHead.end(), out.begin()));
    // Skips the 5-byte collation, then the name's 1-byte length and its 2-byte UTF-16 'T'.
    std::size_t pos = metaHead.size() + 5 + 1 + 2;  // collation, name
    ASSERT_EQ(out[pos++], 0xD1);
    auto le = [&](std::size_t bytes) {
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < bytes; ++k) v |= std::uint64_t{out[pos + k]} << (8 * k);
        pos += bytes;
        return v;
    };
    // 4001 characters × 2 bytes = 8002, sent as a single chunk.
    EXPECT_EQ(le(8), 8002u);  // total length
    EXPECT_EQ(le(4), 8002u);  // one chunk
    const auto text = tds::utf16leToUtf8(out.data() + pos, 8002);
    pos += 8002;
    EXPECT_EQ(text, edge + "Ω");
    EXPECT_EQ(le(4), 0u);  // terminator
    ASSERT_EQ(out[pos++], 0xD1);
    EXPECT_EQ(le(8), ~std::uint64_t{0});  // NULL
    ASSERT_EQ(out[pos++], 0xD1);
    EXPECT_EQ(le(8), 0u);  // empty: no chunk, the terminator
    EXPECT_EQ(le(4), 0u);
    EXPECT_EQ(out[pos], 0xFD);
}

TEST(Tokens, RefusalInTheFormatOfAnOlderClient) {
    // TDS 7.1: the message's line number takes 2 bytes and the DONE row count 4.
    Bytes old;
    // Error 4002 is written in the layout this older version reads.
    tds::encodeError(old, 4002, 16, "x", "S", 0x71000001);
    const Bytes expected = {0xAA, 16,  0, 0xA2, 0x0F, 0, 0, 1, 16, 1,
                            0,    'x', 0, 1,    'S',  0, 0, 1, 0,  // line 1
                            0xFD, 2,   0, 0,    0,    0, 0, 0, 0};
    EXPECT_EQ(old, expected);
    Bytes current;
    tds::encodeError(current, 4002, 16, "x", "S", tds::kTds74);
    // TDS 7.4 widens the line number from 2 to 4 bytes and the DONE row count from 4 to 8, so it
    // is 6 bytes longer.
    EXPECT_EQ(current.size(), expected.size() + 2 + 4);
}

TEST(Tokens, DateTimeConversion) {
    struct Case {
        std::int64_t secs;
        int millis;
        std::int32_t days;
        std::uint32_t ticks;
    };
    // Day 0 is 1900-01-01, 25567 days before 1970. 999 ms is 299.7 ticks, which rounds to 300, a
    // whole second, carrying into day 25568 at tick 0. 500 ms gives 150 ticks. −1 s falls on the
    // previous day, 25566, at its last second.
    const Case cases[] = {
        {0, 0, 25567, 0},        // 1970-01-01
        {-2208988800, 0, 0, 0},  // 1900-01-01
        {86399, 999, 25568, 0},  // rounds up into the next day
        {3600, 500, 25567, 3600 * 300 + 150},
        {-1, 0, 25566, 86399 * 300},  // 1969-12-31 23:59:59
    };
    for (const auto& c : cases) {
        const auto dt = tds::toSqlDateTime({c.secs, c.millis});
        EXPECT_EQ(dt.days, c.days) << c.secs;
        EXPECT_EQ(dt.ticks, c.ticks) << c.secs;
    }
}

TEST(Faults, ParsingAndMatching) {
    std::vector<std::string> problems;
    // The comment, the blank line and the CRLF line are accepted. Each of the last four non-blank
    // lines is rejected and reported, which gives four rules and four problems.
    const auto rules = tds::parseFaults(
        "# comment\n"
        "match=\"exec lab.dbo.validate_password\" delay=3000 times=1\n"
        "match=get_batch* info=\"50001:10:Batch \\\"A\\\" note\" info=50002:0:x\n"
        "match=Set_Batch_Closed error=\"50000:16:Batch is locked\"\n"
        "match=drop drop=1\r\n"
        "\n"
        "delay=5\n"
        "match=x error=1:5:too low\n"
        "match=x bogus=1\n"
        "match=\"unterminated\n",
        &problems);
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0].pattern, "exec lab.dbo.validate_password");
    EXPECT_EQ(rules[0].delayMs, 3000);
    EXPECT_EQ(rules[0].times, 1);
    ASSERT_EQ(rules[1].infos.size(), 2u);
    EXPECT_EQ(rules[1].infos[0].number, 50001);
    // The escaped quotes inside the quoted info text come out as plain quotes.
    EXPECT_EQ(rules[1].infos[0].text, "Batch \"A\" note");
    ASSERT_TRUE(rules[2].error);
    EXPECT_EQ(rules[2].error->severity, 16);
    EXPECT_TRUE(rules[3].drop);
    EXPECT_EQ(problems.size(), 4u);

    struct M {
        const char* pattern;
        const char* statement;
        bool match;
    };
    // Matching ignores case. A pattern without wildcards matches anywhere in the statement; one
    // with * or ? must match the whole text. An empty pattern matches everything.
    const M cases[] = {
        {"validate_password", "exec lab.dbo.VALIDATE_PASSWORD @a=1", true},
        {"get_batch*", "get_batch_samples 1", true},
        {"get_batch*", "exec get_batch_samples", false},  // a glob matches the whole text
        {"*get_batch?samples*", "exec labrack.dbo.get_batch_samples 1", true},
        {"abc", "ab", false},
        {"", "anything", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tds::faultMatches(c.pattern, c.statement), c.match)
            << c.pattern << " / " << c.statement;
}
