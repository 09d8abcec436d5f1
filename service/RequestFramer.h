#pragma once

#include <QtGlobal>

#include <string>

namespace mvt {

// One request as the HTTP layer reads it: the request line and headers, with the body's length
// stated in "Content-Length", then the body itself.
struct FramedRequest
{
    std::string head;
    std::string body;
};

// Finds where one HTTP/1.1 request ends in the bytes a connection has received, within the
// service's limits, and rewrites it in the one form the HTTP layer then reads: a body of stated
// length (a chunked body decoded) and no "Expect" header (the connection gives the go-ahead).
// Works in steps, as the bytes arrive, and never looks at a byte twice.
class RequestFramer
{
public:
    enum class Progress
    {
        NeedMore,
        Complete,
        Failed
    };

    RequestFramer(qint64 maxHeaderBytes, qint64 maxBodyBytes);

    // Reads on in input, the bytes received since this request began; what it has used of them
    // may be taken away, so input is passed again as it grows.
    Progress scan(std::string &input);
    // After Complete: the request, removed from input (which keeps any bytes of the next one);
    // the framer starts on the next request.
    FramedRequest take(std::string &input);

    bool headComplete() const { return m_state != State::Head; }
    // What the framer holds itself: the rewritten head and a decoded chunked body.
    qint64 heldBytes() const { return static_cast<qint64>(m_head.size() + m_body.size()); }
    // The body bytes waited for: the stated length, or those received so far when chunked.
    qint64 bodyBytesExpected() const;
    // The client waits for "100 Continue" before it sends the body.
    bool wantsContinue() const { return m_wantsContinue && !m_tooLarge; }
    // The body passed the limit: the request has only its head (stating the length seen), and the
    // rest of the body is never read, so the connection closes after the reply.
    bool tooLarge() const { return m_tooLarge; }
    // The status of the reply to a request that Failed: 400, 431 or 501.
    int failureStatus() const { return m_failureStatus; }

private:
    enum class State
    {
        Head,
        Body,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers,
        Done
    };

    Progress scanHead(std::string &input);
    Progress readHeaders(const std::string &head);
    Progress scanChunks(std::string &input);
    Progress chunkStep(std::string &input);
    Progress chunkSize(std::string &input);
    Progress trailers(std::string &input);
    Progress fail(int status);
    Progress complete();
    void reset();

    qint64 m_maxHeaderBytes;
    qint64 m_maxBodyBytes;
    State m_state = State::Head;
    // How far input has been searched, or used, in the current state.
    size_t m_position = 0;
    std::string m_head;
    std::string m_body;
    qint64 m_length = 0;
    bool m_chunked = false;
    quint64 m_chunkLeft = 0;
    qint64 m_trailerBytes = 0;
    bool m_wantsContinue = false;
    bool m_tooLarge = false;
    int m_failureStatus = 0;
};

} // namespace mvt
