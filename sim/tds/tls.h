// TLS for the TDS link, through OpenSSL's libssl over memory buffers: the connection decides
// where the encrypted bytes travel (inside PRELOGIN packets during the handshake, bare on the
// socket afterwards), this only encrypts and decrypts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ssl_ctx_st;
struct ssl_st;

namespace tds {

// The server's certificate (chain) and private key, PEM files.
class TlsContext {
public:
    // nullptr with the reason in *error when the files cannot be used; *passphrase is then
    // true when the key is protected by a passphrase (never asked for: a service has no
    // terminal). What works but deserves a word (a certificate outside its validity, a key
    // others may read) is added to *warnings.
    static std::unique_ptr<TlsContext> load(const std::string& certFile, const std::string& keyFile,
                                            std::string* error, bool* passphrase = nullptr,
                                            std::vector<std::string>* warnings = nullptr);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;
    ssl_ctx_st* get() const { return ctx_; }

private:
    explicit TlsContext(ssl_ctx_st* ctx) : ctx_(ctx) {}
    ssl_ctx_st* ctx_;
};

// The server side of one TLS session.
class TlsSession {
public:
    explicit TlsSession(const TlsContext& context);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // Bytes received from the peer (TLS records).
    void feed(const std::uint8_t* data, std::size_t size);
    enum class Step { Done, NeedMore, Failed };
    // Advances the handshake with what was fed; what to send back is in takeOutput().
    Step handshake();
    // Decrypts what was fed and appends the plain bytes; false when the session failed or
    // the peer closed it.
    bool read(std::vector<std::uint8_t>& plain);
    // Encrypts; the records are in takeOutput().
    bool write(const std::uint8_t* data, std::size_t size);
    // TLS records waiting to be sent, moved out.
    std::vector<std::uint8_t> takeOutput();
    // The last failure, for the log.
    const std::string& error() const { return error_; }

private:
    bool failWith(const char* what);
    ssl_st* ssl_ = nullptr;
    std::string error_;
};

}  // namespace tds
