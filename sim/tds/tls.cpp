#include "tds/tls.h"

#include <grp.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace tds {

namespace {

std::string opensslErrors() {
    std::string text;
    while (const unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!text.empty()) text += "; ";
        text += buf;
    }
    return text.empty() ? std::string("no detail") : text;
}

// The password callback: asked means the key is encrypted; no password is ever given, so
// OpenSSL never falls back to prompting on a terminal.
int refusePassphrase(char* /*buf*/, int /*size*/, int /*rwflag*/, void* asked) {
    *static_cast<bool*>(asked) = true;
    return -1;
}

std::string timeText(const ASN1_TIME* t) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) return "?";
    ASN1_TIME_print(bio, t);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string text(data, n > 0 ? static_cast<std::size_t>(n) : 0);
    BIO_free(bio);
    return text;
}

void checkValidity(SSL_CTX* ctx, const std::string& certFile, std::vector<std::string>& warnings) {
    X509* cert = SSL_CTX_get0_certificate(ctx);
    if (!cert) return;
    if (X509_cmp_current_time(X509_get0_notAfter(cert)) < 0)
        warnings.push_back("the certificate " + certFile + " expired on " +
                           timeText(X509_get0_notAfter(cert)) +
                           ": clients that check it refuse the connection");
    else if (X509_cmp_current_time(X509_get0_notBefore(cert)) > 0)
        warnings.push_back("the certificate " + certFile + " is not valid before " +
                           timeText(X509_get0_notBefore(cert)) +
                           ": clients that check it refuse the connection");
}

// A key others can read: every user, or a group other than lims-sim's own (the service's key
// is root:lims-sim 0640, which only lims-sim reads).
void checkKeyMode(const std::string& keyFile, std::vector<std::string>& warnings) {
    struct stat st {};
    if (::stat(keyFile.c_str(), &st) != 0) return;
    std::string who;
    if (st.st_mode & S_IROTH) {
        who = "every user";
    } else if ((st.st_mode & S_IRGRP) && st.st_gid != ::getegid()) {
        const group* g = ::getgrgid(st.st_gid);
        who = "the group " + (g ? std::string(g->gr_name) : std::to_string(st.st_gid));
    } else {
        return;
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    warnings.push_back("the private key " + keyFile + " (mode " + mode + ") is readable by " + who +
                       ": make it readable by lims-sim's user or group only");
}

}  // namespace

std::unique_ptr<TlsContext> TlsContext::load(const std::string& certFile,
                                             const std::string& keyFile, std::string* error,
                                             bool* passphrase, std::vector<std::string>* warnings) {
    auto failWith = [&](const std::string& what) -> std::unique_ptr<TlsContext> {
        if (error) *error = what + ": " + opensslErrors();
        return nullptr;
    };
    ERR_clear_error();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return failWith("cannot create a TLS context");
    std::unique_ptr<TlsContext> context(new TlsContext(ctx));
    // TDS 7.x carries TLS 1.2 (SQL Server offers 1.3 only with TDS 8).
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    bool asked = false;
    SSL_CTX_set_default_passwd_cb(ctx, refusePassphrase);
    SSL_CTX_set_default_passwd_cb_userdata(ctx, &asked);
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1)
        return failWith("cannot use the certificate " + certFile);
    const bool keyUsed = SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1;
    SSL_CTX_set_default_passwd_cb(ctx, nullptr);
    SSL_CTX_set_default_passwd_cb_userdata(ctx, nullptr);
    if (asked) {
        if (passphrase) *passphrase = true;
        ERR_clear_error();
        if (error)
            *error = "the private key " + keyFile +
                     " is protected by a passphrase, which lims-sim never asks for (a service has "
                     "no terminal): give it the key without a passphrase, readable by its user "
                     "only";
        return nullptr;
    }
    if (!keyUsed) return failWith("cannot use the private key " + keyFile);
    if (SSL_CTX_check_private_key(ctx) != 1)
        return failWith("the private key does not belong to the certificate");
    if (warnings) {
        checkValidity(ctx, certFile, *warnings);
        checkKeyMode(keyFile, *warnings);
    }
    return context;
}

TlsContext::~TlsContext() {
    SSL_CTX_free(ctx_);
}

TlsSession::TlsSession(const TlsContext& context) {
    ssl_ = SSL_new(context.get());
    if (!ssl_) return;
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (!in || !out) {
        BIO_free(in);
        BIO_free(out);
        SSL_free(ssl_);
        ssl_ = nullptr;
        return;
    }
    // An empty input buffer means "wait for more", not end of file.
    BIO_set_mem_eof_return(in, -1);
    SSL_set_bio(ssl_, in, out);
    SSL_set_accept_state(ssl_);
}

TlsSession::~TlsSession() {
    SSL_free(ssl_);
}

bool TlsSession::failWith(const char* what) {
    error_ = std::string(what) + ": " + opensslErrors();
    return false;
}

void TlsSession::feed(const std::uint8_t* data, std::size_t size) {
    if (ssl_ && size > 0) BIO_write(SSL_get_rbio(ssl_), data, static_cast<int>(size));
}

TlsSession::Step TlsSession::handshake() {
    if (!ssl_) {
        error_ = "no TLS session";
        return Step::Failed;
    }
    ERR_clear_error();
    const int r = SSL_do_handshake(ssl_);
    if (r == 1) return Step::Done;
    const int e = SSL_get_error(ssl_, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return Step::NeedMore;
    failWith("TLS handshake failed");
    return Step::Failed;
}

bool TlsSession::read(std::vector<std::uint8_t>& plain) {
    if (!ssl_) return false;
    std::uint8_t buf[16384];
    for (;;) {
        ERR_clear_error();
        const int n = SSL_read(ssl_, buf, sizeof buf);
        if (n > 0) {
            plain.insert(plain.end(), buf, buf + n);
            continue;
        }
        const int e = SSL_get_error(ssl_, n);
        if (e == SSL_ERROR_WANT_READ) return true;
        if (e == SSL_ERROR_ZERO_RETURN) {
            error_ = "the peer closed the TLS session";
            return false;
        }
        return failWith("TLS read failed");
    }
}

bool TlsSession::write(const std::uint8_t* data, std::size_t size) {
    if (!ssl_) return false;
    std::size_t done = 0;
    while (done < size) {
        ERR_clear_error();
        const int n = SSL_write(ssl_, data + done, static_cast<int>(size - done));
        if (n <= 0) return failWith("TLS write failed");
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint8_t> TlsSession::takeOutput() {
    std::vector<std::uint8_t> out;
    if (!ssl_) return out;
    BIO* bio = SSL_get_wbio(ssl_);
    const auto pending = BIO_ctrl_pending(bio);
    out.resize(pending);
    if (pending > 0) {
        const int n = BIO_read(bio, out.data(), static_cast<int>(pending));
        out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    return out;
}

}  // namespace tds
