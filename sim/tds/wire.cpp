#include "tds/wire.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace tds {

namespace {

std::uint16_t readLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t readLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t readBe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// Skips the ALL_HEADERS block at the start of a request; returns the offset after it.
std::optional<std::size_t> skipAllHeaders(const Bytes& payload, std::string* error) {
    if (payload.size() < 4) {
        fail(error, "request shorter than its ALL_HEADERS length");
        return std::nullopt;
    }
    const std::uint32_t total = readLe32(payload.data());
    if (total < 4 || total > payload.size()) {
        fail(error, "ALL_HEADERS length out of range");
        return std::nullopt;
    }
    // Each header: 4-byte length (including itself), 2-byte type, data.
    std::size_t pos = 4;
    while (pos < total) {
        if (total - pos < 6) {
            fail(error, "truncated header in ALL_HEADERS");
            return std::nullopt;
        }
        const std::uint32_t len = readLe32(payload.data() + pos);
        if (len < 6 || len > total - pos) {
            fail(error, "header length out of range in ALL_HEADERS");
            return std::nullopt;
        }
        pos += len;
    }
    return total;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Framing

bool isKnownPacketType(std::uint8_t type) {
    switch (type) {
        case 0x01:  // SQL batch
        case 0x02:  // pre-7 login
        case 0x03:  // RPC
        case 0x04:  // reply (so that the decoder also reads a server's answers)
        case 0x06:  // attention
        case 0x07:  // bulk load
        case 0x0E:  // transaction manager
        case 0x10:  // LOGIN7
        case 0x11:  // SSPI
        case 0x12:  // PRELOGIN
            return true;
        default:
            return false;
    }
}

void PacketDecoder::feed(const std::uint8_t* data, std::size_t size) {
    if (failed() || size == 0) return;
    if (pos_ > 0 && pos_ == buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
    } else if (pos_ > 65536) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

std::optional<Message> PacketDecoder::next() {
    while (!failed()) {
        const std::size_t avail = buffer_.size() - pos_;
        if (avail < kHeaderSize) return std::nullopt;
        const std::uint8_t* h = buffer_.data() + pos_;
        const std::uint8_t type = h[0];
        const std::uint8_t status = h[1];
        const std::uint16_t length = readBe16(h + 2);
        if (length < kHeaderSize) {
            error_ = "packet length below the header size";
            return std::nullopt;
        }
        if (!isKnownPacketType(type)) {
            error_ = "not a TDS packet type";
            return std::nullopt;
        }
        if (avail < length) return std::nullopt;
        if (inMessage_ && type != current_.type) {
            error_ = "packet type changed inside a message";
            return std::nullopt;
        }
        if (current_.payload.size() + (length - kHeaderSize) > kMaxMessageSize) {
            error_ = "message larger than the limit";
            return std::nullopt;
        }
        current_.type = type;
        inMessage_ = true;
        current_.payload.insert(current_.payload.end(), h + kHeaderSize, h + length);
        pos_ += length;
        if (status & kStatusIgnore) {
            // The client abandoned this message; it ends here.
            if (status & kStatusEom) {
                current_ = Message{};
                inMessage_ = false;
            }
            continue;
        }
        if (status & kStatusEom) {
            Message done = std::move(current_);
            current_ = Message{};
            inMessage_ = false;
            return done;
        }
    }
    return std::nullopt;
}

void appendPackets(Bytes& out, std::uint8_t type, const std::uint8_t* payload, std::size_t size,
                   std::size_t packetSize, bool complete) {
    packetSize = std::clamp<std::size_t>(packetSize, 512, 32767);
    const std::size_t chunk = packetSize - kHeaderSize;
    out.reserve(out.size() + size + (size / chunk + 1) * kHeaderSize);
    std::uint8_t packetId = 1;
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min(chunk, size - pos);
        const bool last = pos + n == size;
        const std::size_t len = n + kHeaderSize;
        const std::uint8_t header[kHeaderSize] = {
            type,
            static_cast<std::uint8_t>(last && complete ? kStatusEom : 0),
            static_cast<std::uint8_t>(len >> 8),
            static_cast<std::uint8_t>(len & 0xFF),
            0,
            0,
            packetId++,
            0};
        out.insert(out.end(), header, header + kHeaderSize);
        if (n) out.insert(out.end(), payload + pos, payload + pos + n);
        pos += n;
    } while (pos < size);
}

// ---------------------------------------------------------------------------------------
// Text

std::optional<std::string> utf16leToUtf8(const std::uint8_t* data, std::size_t size) {
    if (size % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(size / 2 + 8);
    for (std::size_t i = 0; i < size; i += 2) {
        std::uint32_t cp = readLe16(data + i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 4 > size) return std::nullopt;
            const std::uint32_t lo = readLe16(data + i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF) return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

// Decodes one code point from UTF-8 at s[i]; advances i. Invalid input gives U+FFFD.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto c0 = static_cast<std::uint8_t>(s[i]);
    if (c0 < 0x80) {
        ++i;
        return c0;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    if ((c0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = c0 & 0x1F;
    } else if ((c0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = c0 & 0x0F;
    } else if ((c0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = c0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

}  // namespace

std::size_t appendUtf16le(Bytes& out, std::string_view utf8, std::size_t maxUnits) {
    // ASCII, the usual case, is widened in one pass into room made once.
    const std::size_t at = out.size();
    const std::size_t limit = std::min(utf8.size(), maxUnits);
    std::size_t ascii = 0;
    while (ascii < limit && static_cast<std::uint8_t>(utf8[ascii]) < 0x80) ++ascii;
    out.resize(at + 2 * ascii);
    std::uint8_t* p = out.data() + at;
    for (std::size_t k = 0; k < ascii; ++k) {
        p[2 * k] = static_cast<std::uint8_t>(utf8[k]);
        p[2 * k + 1] = 0;
    }
    std::size_t units = ascii;
    for (std::size_t i = ascii; i < utf8.size();) {
        const std::uint32_t cp = nextCodePoint(utf8, i);
        const std::size_t need = cp >= 0x10000 ? 2 : 1;
        if (units + need > maxUnits) break;
        std::uint8_t b[4];
        if (need == 2) {
            const std::uint32_t v = cp - 0x10000;
            const std::uint16_t hi = static_cast<std::uint16_t>(0xD800 + (v >> 10));
            const std::uint16_t lo = static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF));
            b[0] = static_cast<std::uint8_t>(hi & 0xFF);
            b[1] = static_cast<std::uint8_t>(hi >> 8);
            b[2] = static_cast<std::uint8_t>(lo & 0xFF);
            b[3] = static_cast<std::uint8_t>(lo >> 8);
        } else {
            b[0] = static_cast<std::uint8_t>(cp & 0xFF);
            b[1] = static_cast<std::uint8_t>(cp >> 8);
        }
        out.insert(out.end(), b, b + 2 * need);
        units += need;
    }
    return units;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) units += nextCodePoint(utf8, i) >= 0x10000 ? 2 : 1;
    return units;
}

// ---------------------------------------------------------------------------------------
// PRELOGIN

std::optional<Prelogin> parsePrelogin(const Bytes& payload, std::string* error) {
    Prelogin result;
    std::size_t pos = 0;
    for (;;) {
        if (pos >= payload.size()) {
            fail(error, "PRELOGIN option list without terminator");
            return std::nullopt;
        }
        const std::uint8_t token = payload[pos];
        if (token == 0xFF) break;
        if (payload.size() - pos < 5) {
            fail(error, "truncated PRELOGIN option");
            return std::nullopt;
        }
        const std::uint16_t offset = readBe16(payload.data() + pos + 1);
        const std::uint16_t length = readBe16(payload.data() + pos + 3);
        if (static_cast<std::size_t>(offset) + length > payload.size()) {
            fail(error, "PRELOGIN option outside the message");
            return std::nullopt;
        }
        if (token == 0x01 && length >= 1) result.encryption = payload[offset];
        pos += 5;
    }
    return result;
}

bool Prelogin::wantsEncryption() const {
    if (!encryption) return false;
    const std::uint8_t v = *encryption & 0x7F;  // 0x80: client certificate
    return v == kEncryptOn || v == kEncryptReq;
}

Bytes buildPreloginReply(std::uint8_t encryption) {
    // Option table: VERSION(6) ENCRYPTION(1) INSTOPT(1) THREADID(0) MARS(1), terminator.
    struct Opt {
        std::uint8_t token;
        Bytes data;
    };
    const Opt opts[] = {
        {0x00, {0x0B, 0x00, 0x0B, 0xB8, 0x00, 0x00}},  // 11.0.3000
        {0x01, {encryption}},
        {0x02, {0x00}},
        {0x03, {}},
        {0x04, {0x00}},
    };
    const std::size_t tableSize = std::size(opts) * 5 + 1;
    Bytes out;
    std::size_t offset = tableSize;
    for (const auto& o : opts) {
        out.push_back(o.token);
        out.push_back(static_cast<std::uint8_t>(offset >> 8));
        out.push_back(static_cast<std::uint8_t>(offset & 0xFF));
        out.push_back(static_cast<std::uint8_t>(o.data.size() >> 8));
        out.push_back(static_cast<std::uint8_t>(o.data.size() & 0xFF));
        offset += o.data.size();
    }
    out.push_back(0xFF);
    for (const auto& o : opts) out.insert(out.end(), o.data.begin(), o.data.end());
    return out;
}

// ---------------------------------------------------------------------------------------
// LOGIN7

std::uint8_t obfuscatePasswordByte(std::uint8_t b) {
    const auto swapped = static_cast<std::uint8_t>((b << 4) | (b >> 4));
    return static_cast<std::uint8_t>(swapped ^ 0xA5);
}

std::uint8_t deobfuscatePasswordByte(std::uint8_t b) {
    const auto x = static_cast<std::uint8_t>(b ^ 0xA5);
    return static_cast<std::uint8_t>((x << 4) | (x >> 4));
}

bool hasWideCounts(std::uint32_t tdsVersion) {
    return (tdsVersion >> 24) >= 0x72;
}

bool isSupportedVersion(std::uint32_t v) {
    return v == kTds74 || v == kTds73A || v == kTds73B;
}

std::optional<Login7> parseLogin7(const Bytes& payload, std::string* error) {
    constexpr std::size_t kFixed = 94;
    if (payload.size() < kFixed) {
        fail(error, "LOGIN7 shorter than its fixed part");
        return std::nullopt;
    }
    const std::uint8_t* p = payload.data();
    const std::uint32_t declared = readLe32(p);
    if (declared > payload.size() || declared < kFixed) {
        fail(error, "LOGIN7 length field out of range");
        return std::nullopt;
    }
    Login7 login;
    login.tdsVersion = readLe32(p + 4);
    login.packetSize = readLe32(p + 8);

    auto field = [&](std::size_t at, std::string& dest, bool password) -> bool {
        const std::uint16_t offset = readLe16(p + at);
        const std::uint16_t chars = readLe16(p + at + 2);
        const std::size_t bytes = static_cast<std::size_t>(chars) * 2;
        if (chars == 0) return true;
        if (offset + bytes > declared) return fail(error, "LOGIN7 field outside the message");
        const std::uint8_t* src = p + offset;
        std::optional<std::string> text;
        if (password) {
            Bytes plain(src, src + bytes);
            for (auto& b : plain) b = deobfuscatePasswordByte(b);
            text = utf16leToUtf8(plain.data(), plain.size());
        } else {
            text = utf16leToUtf8(src, bytes);
        }
        if (!text) return fail(error, "LOGIN7 field is not valid UTF-16");
        dest = std::move(*text);
        return true;
    };
    if (!field(36, login.hostName, false) || !field(40, login.userName, false) ||
        !field(44, login.password, true) || !field(48, login.appName, false) ||
        !field(52, login.serverName, false) || !field(60, login.libraryName, false) ||
        !field(64, login.language, false) || !field(68, login.database, false)) {
        return std::nullopt;
    }
    return login;
}

// ---------------------------------------------------------------------------------------
// Requests after login

std::optional<std::string> parseSqlBatch(const Bytes& payload, std::string* error) {
    const auto start = skipAllHeaders(payload, error);
    if (!start) return std::nullopt;
    auto text = utf16leToUtf8(payload.data() + *start, payload.size() - *start);
    if (!text) fail(error, "batch text is not valid UTF-16");
    return text;
}

std::optional<std::string> parseRpcName(const Bytes& payload, std::string* error) {
    const auto start = skipAllHeaders(payload, error);
    if (!start) return std::nullopt;
    std::size_t pos = *start;
    if (payload.size() - pos < 2) {
        fail(error, "RPC without a procedure name");
        return std::nullopt;
    }
    const std::uint16_t len = readLe16(payload.data() + pos);
    pos += 2;
    if (len == 0xFFFF) {
        if (payload.size() - pos < 2) {
            fail(error, "RPC without a procedure id");
            return std::nullopt;
        }
        static const char* const kNames[] = {"",
                                             "sp_cursor",
                                             "sp_cursoropen",
                                             "sp_cursorprepare",
                                             "sp_cursorexecute",
                                             "sp_cursorprepexec",
                                             "sp_cursorunprepare",
                                             "sp_cursorfetch",
                                             "sp_cursoroption",
                                             "sp_cursorclose",
                                             "sp_executesql",
                                             "sp_prepare",
                                             "sp_execute",
                                             "sp_prepexec",
                                             "sp_prepexecrpc",
                                             "sp_unprepare"};
        const std::uint16_t id = readLe16(payload.data() + pos);
        if (id >= 1 && id < std::size(kNames)) return std::string(kNames[id]);
        return "procedure id " + std::to_string(id);
    }
    if (payload.size() - pos < static_cast<std::size_t>(len) * 2) {
        fail(error, "RPC procedure name outside the message");
        return std::nullopt;
    }
    auto name = utf16leToUtf8(payload.data() + pos, static_cast<std::size_t>(len) * 2);
    if (!name) fail(error, "RPC procedure name is not valid UTF-16");
    return name;
}

std::optional<TransactionRequest> parseTransaction(const Bytes& payload, std::string* error) {
    const auto start = skipAllHeaders(payload, error);
    if (!start) return std::nullopt;
    std::size_t pos = *start;
    if (payload.size() - pos < 2) {
        fail(error, "transaction request without a type");
        return std::nullopt;
    }
    TransactionRequest req;
    req.requestType = readLe16(payload.data() + pos);
    pos += 2;
    if (req.requestType == 7 || req.requestType == 8) {
        // B_VARCHAR name, then a flag byte whose bit 0 asks for a new transaction.
        if (pos < payload.size()) {
            const std::size_t nameBytes = static_cast<std::size_t>(payload[pos]) * 2;
            pos += 1 + nameBytes;
            if (pos < payload.size()) req.beginNew = (payload[pos] & 0x01) != 0;
        }
    }
    return req;
}

// ---------------------------------------------------------------------------------------
// Tokens

namespace {
// Little-endian integer of `bytes` bytes appended to out.
template <std::size_t bytes, typename T>
void putLe(Bytes& out, T v) {
    const std::size_t at = out.size();
    out.resize(at + bytes);
    std::uint8_t* p = out.data() + at;
    for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

void TokenWriter::u16(std::uint16_t v) {
    putLe<2>(out_, v);
}
void TokenWriter::u32(std::uint32_t v) {
    putLe<4>(out_, v);
}
void TokenWriter::u64(std::uint64_t v) {
    putLe<8>(out_, v);
}

void TokenWriter::bVarchar(std::string_view utf8) {
    const std::size_t at = out_.size();
    out_.push_back(0);
    out_[at] = static_cast<std::uint8_t>(appendUtf16le(out_, utf8, 255));
}

void TokenWriter::usVarchar(std::string_view utf8) {
    const std::size_t at = out_.size();
    u16(0);
    const std::size_t units = appendUtf16le(out_, utf8, 30000);
    out_[at] = static_cast<std::uint8_t>(units & 0xFF);
    out_[at + 1] = static_cast<std::uint8_t>(units >> 8);
}

namespace {
// Writes a token's 2-byte length once its body is complete.
struct LengthPatch {
    Bytes& out;
    std::size_t at;
    explicit LengthPatch(Bytes& o) : out(o), at(o.size()) {
        out.push_back(0);
        out.push_back(0);
    }
    ~LengthPatch() {
        const std::size_t len = out.size() - at - 2;
        out[at] = static_cast<std::uint8_t>(len & 0xFF);
        out[at + 1] = static_cast<std::uint8_t>(len >> 8);
    }
};
}  // namespace

void TokenWriter::loginAck(std::uint32_t tdsVersion, std::string_view programName) {
    u8(0xAD);
    LengthPatch len(out_);
    u8(1);  // interface: T-SQL
    // The version goes big-endian here.
    for (int i = 3; i >= 0; --i) u8(static_cast<std::uint8_t>(tdsVersion >> (8 * i)));
    bVarchar(programName);
    u8(11);
    u8(0);
    u8(0x0B);
    u8(0xB8);
}

void TokenWriter::envDatabase(std::string_view newName, std::string_view oldName) {
    u8(0xE3);
    LengthPatch len(out_);
    u8(1);
    bVarchar(newName);
    bVarchar(oldName);
}

void TokenWriter::envCollation() {
    u8(0xE3);
    LengthPatch len(out_);
    u8(7);
    const std::uint8_t collation[] = {0x09, 0x04, 0xD0, 0x00, 0x34};
    u8(sizeof collation);
    out_.insert(out_.end(), collation, collation + sizeof collation);
    u8(0);
}

void TokenWriter::envPacketSize(std::uint32_t newSize, std::uint32_t oldSize) {
    u8(0xE3);
    LengthPatch len(out_);
    u8(4);
    bVarchar(std::to_string(newSize));
    bVarchar(std::to_string(oldSize));
}

void TokenWriter::envTransaction(std::uint8_t type, const std::uint8_t* newValue,
                                 std::size_t newSize, const std::uint8_t* oldValue,
                                 std::size_t oldSize) {
    u8(0xE3);
    LengthPatch len(out_);
    u8(type);
    u8(static_cast<std::uint8_t>(newSize));
    if (newSize) out_.insert(out_.end(), newValue, newValue + newSize);
    u8(static_cast<std::uint8_t>(oldSize));
    if (oldSize) out_.insert(out_.end(), oldValue, oldValue + oldSize);
}

void TokenWriter::message(const lims::Message& m, std::string_view serverName) {
    u8(m.severity < 11 ? 0xAB : 0xAA);
    LengthPatch len(out_);
    u32(static_cast<std::uint32_t>(m.number));
    u8(m.state);
    u8(m.severity);
    usVarchar(m.text);
    bVarchar(serverName);
    bVarchar(m.procedure);
    if (wide_) {
        u32(static_cast<std::uint32_t>(m.line));
    } else {
        u16(static_cast<std::uint16_t>(m.line));
    }
}

namespace {
constexpr std::uint8_t kIntN = 0x26;
constexpr std::uint8_t kFltN = 0x6D;
constexpr std::uint8_t kNVarChar = 0xE7;
constexpr std::uint8_t kDateTimN = 0x6F;
constexpr std::uint8_t kCollation[] = {0x09, 0x04, 0xD0, 0x00, 0x34};
constexpr std::uint64_t kPlpNull = ~std::uint64_t{0};
}  // namespace

void TokenWriter::colMetadata(const std::vector<lims::Column>& columns,
                              const std::vector<std::uint16_t>& lengths) {
    u8(0x81);
    u16(static_cast<std::uint16_t>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        u32(0);       // user type
        u16(0x0009);  // nullable, updatable
        switch (c.type) {
            case lims::ColumnType::Int:
                u8(kIntN);
                u8(8);
                break;
            case lims::ColumnType::Float:
                u8(kFltN);
                u8(8);
                break;
            case lims::ColumnType::DateTime:
                u8(kDateTimN);
                u8(8);
                break;
            case lims::ColumnType::Text:
                u8(kNVarChar);
                u16(lengths[i] == kMaxColumn ? kMaxColumn
                                             : static_cast<std::uint16_t>(lengths[i] * 2));
                out_.insert(out_.end(), kCollation, kCollation + sizeof kCollation);
                break;
        }
        bVarchar(c.name);
    }
}

SqlDateTime toSqlDateTime(const lims::DateTime& dt) {
    constexpr std::int64_t kDaysTo1970 = 25567;
    std::int64_t secs = dt.epochSeconds;
    std::int64_t millis = dt.millis;
    secs += millis / 1000;
    millis %= 1000;
    if (millis < 0) {
        millis += 1000;
        secs -= 1;
    }
    std::int64_t days = secs / 86400;
    std::int64_t secOfDay = secs % 86400;
    if (secOfDay < 0) {
        secOfDay += 86400;
        days -= 1;
    }
    std::int64_t ticks = secOfDay * 300 + (millis * 300 + 500) / 1000;
    if (ticks >= 300 * 86400) {
        ticks -= 300 * 86400;
        days += 1;
    }
    return {static_cast<std::int32_t>(days + kDaysTo1970), static_cast<std::uint32_t>(ticks)};
}

namespace {
// Text form of a non-text cell sent in a text column, written into buf; the view is empty
// for NULL and date-times.
std::string_view cellText(const lims::Cell& cell, char (&buf)[32]) {
    if (const auto* s = std::get_if<std::string>(&cell)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&cell)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, *i);
        return {buf, static_cast<std::size_t>(r.ptr - buf)};
    }
    if (const auto* d = std::get_if<double>(&cell)) {
        const int n = std::snprintf(buf, sizeof buf, "%.15g", *d);
        return {buf, static_cast<std::size_t>(std::clamp(n, 0, 31))};
    }
    return {};
}

std::optional<std::int64_t> intValue(const lims::Cell& cell) {
    if (const auto* x = std::get_if<std::int64_t>(&cell)) return *x;
    if (const auto* d = std::get_if<double>(&cell)) {
        if (std::isfinite(*d) && std::fabs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
        return std::nullopt;
    }
    if (const auto* s = std::get_if<std::string>(&cell)) {
        char* end = nullptr;
        const long long parsed = std::strtoll(s->c_str(), &end, 10);
        if (!s->empty() && end && *end == '\0') return parsed;
    }
    return std::nullopt;
}

std::optional<double> floatValue(const lims::Cell& cell) {
    if (const auto* d = std::get_if<double>(&cell)) return *d;
    if (const auto* x = std::get_if<std::int64_t>(&cell)) return static_cast<double>(*x);
    if (const auto* s = std::get_if<std::string>(&cell)) {
        char* end = nullptr;
        const double parsed = std::strtod(s->c_str(), &end);
        if (!s->empty() && end && *end == '\0') return parsed;
    }
    return std::nullopt;
}
}  // namespace

void TokenWriter::row(const std::vector<lims::Column>& columns,
                      const std::vector<lims::Cell>& cells,
                      const std::vector<std::uint16_t>& lengths) {
    u8(0xD1);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        static const lims::Cell kNull;
        const lims::Cell& cell = i < cells.size() ? cells[i] : kNull;
        switch (columns[i].type) {
            case lims::ColumnType::Int: {
                const auto v = intValue(cell);
                if (!v) {
                    u8(0);
                } else {
                    u8(8);
                    u64(static_cast<std::uint64_t>(*v));
                }
                break;
            }
            case lims::ColumnType::Float: {
                const auto v = floatValue(cell);
                if (!v || !std::isfinite(*v)) {
                    u8(0);
                } else {
                    u8(8);
                    std::uint64_t bits;
                    std::memcpy(&bits, &*v, sizeof bits);
                    u64(bits);
                }
                break;
            }
            case lims::ColumnType::DateTime: {
                const auto* dt = std::get_if<lims::DateTime>(&cell);
                if (!dt) {
                    u8(0);
                } else {
                    const SqlDateTime s = toSqlDateTime(*dt);
                    u8(8);
                    u32(static_cast<std::uint32_t>(s.days));
                    u32(s.ticks);
                }
                break;
            }
            case lims::ColumnType::Text: {
                const bool null = std::holds_alternative<std::monostate>(cell) ||
                                  std::holds_alternative<lims::DateTime>(cell);
                char buf[32];
                if (lengths[i] == kMaxColumn) {
                    // PLP: total length, one chunk, the zero-length terminator.
                    if (null) {
                        u64(kPlpNull);
                        break;
                    }
                    const std::size_t at = out_.size();
                    u64(0);
                    u32(0);
                    const std::size_t bytes = 2 * appendUtf16le(out_, cellText(cell, buf));
                    for (std::size_t k = 0; k < 8; ++k)
                        out_[at + k] = static_cast<std::uint8_t>(std::uint64_t{bytes} >> (8 * k));
                    for (std::size_t k = 0; k < 4; ++k)
                        out_[at + 8 + k] = static_cast<std::uint8_t>(bytes >> (8 * k));
                    if (bytes > 0) u32(0);
                    break;
                }
                if (null) {
                    u16(0xFFFF);
                    break;
                }
                const std::size_t at = out_.size();
                u16(0);
                const std::size_t bytes = 2 * appendUtf16le(out_, cellText(cell, buf), lengths[i]);
                out_[at] = static_cast<std::uint8_t>(bytes & 0xFF);
                out_[at + 1] = static_cast<std::uint8_t>(bytes >> 8);
                break;
            }
        }
    }
}

void TokenWriter::done(std::uint16_t status, std::uint16_t curCmd, std::uint64_t rowCount) {
    u8(0xFD);
    u16(status);
    u16(curCmd);
    if (wide_) {
        u64(rowCount);
    } else {
        u32(static_cast<std::uint32_t>(std::min<std::uint64_t>(rowCount, 0xFFFFFFFFu)));
    }
}

std::vector<std::uint16_t> textLengths(const lims::ResultSet& rs) {
    std::vector<std::uint16_t> lengths(rs.columns.size(), 0);
    for (std::size_t i = 0; i < rs.columns.size(); ++i) {
        const auto& c = rs.columns[i];
        if (c.type != lims::ColumnType::Text) continue;
        std::size_t len = static_cast<std::size_t>(std::max(c.maxChars, 1));
        for (const auto& r : rs.rows) {
            if (i >= r.size()) continue;
            if (const auto* s = std::get_if<std::string>(&r[i])) {
                // UTF-16 units never exceed UTF-8 bytes; count only when it could matter.
                if (s->size() > len) len = std::max(len, utf16Length(*s));
            } else if (!std::holds_alternative<std::monostate>(r[i]) &&
                       !std::holds_alternative<lims::DateTime>(r[i])) {
                char buf[32];
                len = std::max(len, cellText(r[i], buf).size());
            }
        }
        lengths[i] = len > kMaxTextChars ? kMaxColumn : static_cast<std::uint16_t>(len);
    }
    return lengths;
}

void encodeOutcome(Bytes& out, const lims::Outcome& outcome, std::string_view serverName,
                   bool cutAfterMetadata) {
    TokenWriter w(out);
    for (const auto& m : outcome.messages) {
        lims::Message info = m;
        if (info.severity >= 11) info.severity = 10;  // an error goes in `error`
        w.message(info, serverName);
    }
    if (outcome.error) {
        lims::Message err = *outcome.error;
        if (err.severity < 11) err.severity = 16;
        if (cutAfterMetadata) return;
        w.message(err, serverName);
        w.done(kDoneError, 0, 0);
        return;
    }
    constexpr std::uint16_t kSelect = 0xC1;
    if (outcome.resultSets.empty()) {
        if (cutAfterMetadata) return;
        w.done(kDoneCount, 0,
               static_cast<std::uint64_t>(std::max<std::int64_t>(outcome.rowsAffected, 0)));
        return;
    }
    for (std::size_t k = 0; k < outcome.resultSets.size(); ++k) {
        const auto& rs = outcome.resultSets[k];
        const auto lengths = textLengths(rs);
        w.colMetadata(rs.columns, lengths);
        if (cutAfterMetadata) return;
        // Room for the rows up front: fixed-size values take 9 bytes, a text its length
        // prefix and two bytes per character of a short text.
        std::size_t perRow = 1;
        for (std::size_t i = 0; i < rs.columns.size(); ++i) {
            perRow += rs.columns[i].type == lims::ColumnType::Text
                          ? 2 + 2 * std::min<std::size_t>(lengths[i], 32)
                          : 9;
        }
        out.reserve(out.size() + perRow * rs.rows.size() + 32);
        for (const auto& r : rs.rows) w.row(rs.columns, r, lengths);
        const bool last = k + 1 == outcome.resultSets.size();
        w.done(static_cast<std::uint16_t>(kDoneCount | (last ? 0 : kDoneMore)), kSelect,
               rs.rows.size());
    }
}

void encodeError(Bytes& out, std::int32_t number, std::uint8_t severity, std::string_view text,
                 std::string_view serverName, std::uint32_t tdsVersion) {
    TokenWriter w(out, tdsVersion);
    lims::Message m;
    m.number = number;
    m.severity = severity;
    m.text = std::string(text);
    w.message(m, serverName);
    w.done(kDoneError, 0, 0);
}

}  // namespace tds
