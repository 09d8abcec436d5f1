#pragma once

#include <QString>

#include <memory>

struct ssl_ctx_st;
struct ssl_st;

namespace mvt {

// The service's TLS certificate and key, from which each connection gets its TLS session.
class TlsContext
{
public:
    // Raises std::runtime_error when the pair cannot be read or does not belong together.
    TlsContext(const QString &certificateChain, const QString &privateKey);
    ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    // A server session over the socket; the caller frees it with SSL_free.
    ssl_st *session(int socket) const;

private:
    ssl_ctx_st *m_context = nullptr;
};

} // namespace mvt
