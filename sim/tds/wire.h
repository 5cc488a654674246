// TDS 7.3 / 7.4 on the server side: packet framing and reassembly, PRELOGIN, LOGIN7, SQL
// batch and RPC decoding, and the token stream of a reply. Pure functions over byte buffers;
// nothing here touches a socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lims/engine.h"

namespace tds {

using Bytes = std::vector<std::uint8_t>;

// Packet types.
enum PacketType : std::uint8_t {
    kSqlBatch = 0x01,
    kRpc = 0x03,
    kReply = 0x04,
    kAttention = 0x06,
    kTransaction = 0x0E,
    kLogin7 = 0x10,
    kPrelogin = 0x12,
};

// Packet status bits.
constexpr std::uint8_t kStatusEom = 0x01;
constexpr std::uint8_t kStatusIgnore = 0x02;

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kMaxMessageSize = 4u * 1024u * 1024u;

// DONE status bits.
enum DoneStatus : std::uint16_t {
    kDoneFinal = 0x0000,
    kDoneMore = 0x0001,
    kDoneError = 0x0002,
    kDoneCount = 0x0010,
    kDoneAttention = 0x0020,
};

// TDS versions as the LOGIN7 field reads little-endian.
constexpr std::uint32_t kTds74 = 0x74000004;
constexpr std::uint32_t kTds73A = 0x730A0003;
constexpr std::uint32_t kTds73B = 0x730B0003;

// Before TDS 7.2 a DONE carries a 4-byte row count and a message a 2-byte line number.
bool hasWideCounts(std::uint32_t tdsVersion);

// ---------------------------------------------------------------------------------------
// Framing

// Packet types of TDS (requests and the reply type); anything else is not TDS.
bool isKnownPacketType(std::uint8_t type);

struct Message {
    std::uint8_t type = 0;
    Bytes payload;
};

// Collects packets from a byte stream into whole messages. A packet with the IGNORE bit
// cancels the message it ends. A framing fault (length below the header, type change
// inside a message, a message above kMaxMessageSize) puts the decoder into a failed state
// for good: the connection is beyond repair.
class PacketDecoder {
public:
    void feed(const std::uint8_t* data, std::size_t size);
    // The next whole message, if one is complete.
    std::optional<Message> next();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Bytes held that do not yet form a whole message.
    bool hasPartial() const { return pos_ < buffer_.size() || !current_.payload.empty(); }

private:
    Bytes buffer_;
    std::size_t pos_ = 0;
    Message current_;
    bool inMessage_ = false;
    std::string error_;
};

// Splits a payload into packets of at most packetSize bytes (header included). The last
// packet carries EOM when `complete` is true; a reply cut short leaves it off.
void appendPackets(Bytes& out, std::uint8_t type, const std::uint8_t* payload, std::size_t size,
                   std::size_t packetSize, bool complete = true);

// ---------------------------------------------------------------------------------------
// Text

// UTF-16LE to UTF-8; nullopt for an odd byte count or an unpaired surrogate.
std::optional<std::string> utf16leToUtf8(const std::uint8_t* data, std::size_t size);
// UTF-8 to UTF-16LE appended to out; invalid sequences become U+FFFD. A text longer than
// maxUnits code units is cut on a character boundary. Returns the code units written.
std::size_t appendUtf16le(Bytes& out, std::string_view utf8,
                          std::size_t maxUnits = static_cast<std::size_t>(-1));
// Number of UTF-16 code units the text needs.
std::size_t utf16Length(std::string_view utf8);

// ---------------------------------------------------------------------------------------
// PRELOGIN

// ENCRYPTION option values.
enum Encryption : std::uint8_t {
    kEncryptOff = 0x00,
    kEncryptOn = 0x01,
    kEncryptNotSup = 0x02,
    kEncryptReq = 0x03,
};

struct Prelogin {
    std::optional<std::uint8_t> encryption;  // the client's ENCRYPTION option
    // The client asks for the whole connection to be encrypted (ON or REQ, with or without
    // the client-certificate bit).
    bool wantsEncryption() const;
};
std::optional<Prelogin> parsePrelogin(const Bytes& payload, std::string* error);
// VERSION, ENCRYPTION (the server's answer), INSTOPT, THREADID, MARS off.
Bytes buildPreloginReply(std::uint8_t encryption = kEncryptNotSup);

// ---------------------------------------------------------------------------------------
// LOGIN7

struct Login7 {
    std::uint32_t tdsVersion = 0;
    std::uint32_t packetSize = 0;
    std::string hostName;
    std::string userName;
    std::string password;  // de-obfuscated
    std::string appName;
    std::string serverName;
    std::string libraryName;
    std::string language;
    std::string database;
};
std::optional<Login7> parseLogin7(const Bytes& payload, std::string* error);
// The per-byte obfuscation of the LOGIN7 password (XOR 0xA5 after a nibble swap) and its
// inverse; exposed for tests.
std::uint8_t obfuscatePasswordByte(std::uint8_t b);
std::uint8_t deobfuscatePasswordByte(std::uint8_t b);
bool isSupportedVersion(std::uint32_t tdsVersion);

// ---------------------------------------------------------------------------------------
// Requests after login

// SQL batch: ALL_HEADERS then UTF-16LE text.
std::optional<std::string> parseSqlBatch(const Bytes& payload, std::string* error);
// RPC: the procedure name (or the well-known name of a procedure id).
std::optional<std::string> parseRpcName(const Bytes& payload, std::string* error);

struct TransactionRequest {
    std::uint16_t requestType = 0;  // 5 begin, 7 commit, 8 rollback, others
    bool beginNew = false;          // commit / rollback asking for a new transaction
};
std::optional<TransactionRequest> parseTransaction(const Bytes& payload, std::string* error);

// ---------------------------------------------------------------------------------------
// Tokens of a reply

class TokenWriter {
public:
    // Writes tokens in the format of the client's TDS version.
    explicit TokenWriter(Bytes& out, std::uint32_t tdsVersion = kTds74)
        : out_(out), wide_(hasWideCounts(tdsVersion)) {}

    void loginAck(std::uint32_t tdsVersion, std::string_view programName);
    void envDatabase(std::string_view newName, std::string_view oldName);
    void envCollation();  // CP1252 (LCID 0x0409, sort id 0x34)
    void envPacketSize(std::uint32_t newSize, std::uint32_t oldSize);
    void envTransaction(std::uint8_t type, const std::uint8_t* newValue, std::size_t newSize,
                        const std::uint8_t* oldValue, std::size_t oldSize);
    // INFO when severity < 11, ERROR otherwise.
    void message(const lims::Message& m, std::string_view serverName);
    void colMetadata(const std::vector<lims::Column>& columns,
                     const std::vector<std::uint16_t>& textLengths);
    void row(const std::vector<lims::Column>& columns, const std::vector<lims::Cell>& cells,
             const std::vector<std::uint16_t>& textLengths);
    void done(std::uint16_t status, std::uint16_t curCmd, std::uint64_t rowCount);

private:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    void bVarchar(std::string_view utf8);   // 1-byte length in characters
    void usVarchar(std::string_view utf8);  // 2-byte length in characters
    Bytes& out_;
    bool wide_;
};

// The declared length of a text column that holds a value above kMaxTextChars: NVARCHAR(MAX),
// its values sent as partially length-prefixed data (PLP).
constexpr std::uint16_t kMaxColumn = 0xFFFF;
constexpr std::size_t kMaxTextChars = 4000;

// Declared NVARCHAR length (in characters, 1..4000) of each text column of a result set:
// at least the engine's maxChars and at least the longest value sent; kMaxColumn when a
// value is longer than 4000 characters.
std::vector<std::uint16_t> textLengths(const lims::ResultSet& rs);

// DATETIME from seconds since 1970 and milliseconds: days since 1900-01-01 and 1/300 s.
struct SqlDateTime {
    std::int32_t days = 0;
    std::uint32_t ticks = 0;
};
SqlDateTime toSqlDateTime(const lims::DateTime& dt);

// The whole token stream answering one batch. With `cutAfterMetadata` the stream stops
// after the messages and the first COLMETADATA (a connection dropped mid-answer).
void encodeOutcome(Bytes& out, const lims::Outcome& outcome, std::string_view serverName,
                   bool cutAfterMetadata = false);

// A message with its DONE(ERROR): the answer to a request that is refused, in the token
// format of the client's TDS version.
void encodeError(Bytes& out, std::int32_t number, std::uint8_t severity, std::string_view text,
                 std::string_view serverName, std::uint32_t tdsVersion = kTds74);

}  // namespace tds
