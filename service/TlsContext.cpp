/*
 * Loads a certificate chain and private key into one OpenSSL server context and makes a TLS
 * session from it for each socket.
 */
#include "service/TlsContext.h"

#include <openssl/ssl.h>

#include <stdexcept>

namespace mvt {

TlsContext::TlsContext(const QString &certificateChain, const QString &privateKey)
    : m_context(SSL_CTX_new(TLS_server_method()))
{
    const QByteArray chain = certificateChain.toLocal8Bit();
    const QByteArray key = privateKey.toLocal8Bit();
    // The chain stops at the first failure. The certificate is loaded before the key so that the
    // last call can compare the two.
    const bool loaded = m_context && SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION) == 1 &&
                        SSL_CTX_use_certificate_chain_file(m_context, chain.constData()) == 1 &&
                        SSL_CTX_use_PrivateKey_file(m_context, key.constData(), SSL_FILETYPE_PEM) == 1 &&
                        SSL_CTX_check_private_key(m_context) == 1;
    if (!loaded) {
        // A constructor that throws runs no destructor, so the context is freed here; SSL_CTX_free
        // accepts null.
        SSL_CTX_free(m_context);
        throw std::runtime_error("the TLS certificate or key cannot be read");
    }
    // Replies are written in pieces as the socket takes them, from a buffer that may move.
    SSL_CTX_set_mode(m_context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(m_context);
}

ssl_st *TlsContext::session(int socket) const
{
    SSL *ssl = SSL_new(m_context);
    if (ssl && SSL_set_fd(ssl, socket) == 1) {
        // This only sets the server role; the handshake runs later, on the caller's first read,
        // write or accept.
        SSL_set_accept_state(ssl);
        return ssl;
    }
    SSL_free(ssl);
    return nullptr;
}

} // namespace mvt
