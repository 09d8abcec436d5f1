/*
 * Cuts one HTTP/1.1 request at a time out of a connection's byte buffer. Each scan carries on from
 * the state the last one left: the head is found and rewritten, then a body of stated length is
 * waited for in the buffer, or chunks are decoded into m_body until the trailers end. Every path
 * ends in Done, through complete or fail, and stays there. After Complete, take joins the head to
 * one Content-Length line, hands out the body and resets the state for the next request, whose
 * bytes may already be in the buffer.
 */
#include "service/RequestFramer.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace mvt {

namespace {

constexpr std::string_view lineEnd = "\r\n";
// A chunk-size line is a number and perhaps an extension; anything longer is no client of ours.
constexpr size_t maxChunkLine = 1024;

std::string lowered(std::string_view text)
{
    std::string result(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char holding a byte above 127 can be.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// False for an empty text, so an empty Content-Length or chunk size is refused before it reaches
// stoll or stoull, which would throw on it.
bool allOf(std::string_view text, int (*test)(int))
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

} // namespace

RequestFramer::RequestFramer(qint64 maxHeaderBytes, qint64 maxBodyBytes)
    : m_maxHeaderBytes(maxHeaderBytes), m_maxBodyBytes(maxBodyBytes)
{}

RequestFramer::Progress RequestFramer::scan(std::string &input)
{
    switch (m_state) {
    case State::Head:
        return scanHead(input);
    case State::Body:
        // A body of stated length stays in input and is not copied here; take cuts it out, so the
        // bytes must still be there when take is called.
        return static_cast<qint64>(input.size()) >= m_length ? complete() : Progress::NeedMore;
    case State::Done:
        return m_failureStatus != 0 ? Progress::Failed : Progress::Complete;
    default:
        return scanChunks(input);
    }
}

qint64 RequestFramer::bodyBytesExpected() const
{
    return m_chunked ? static_cast<qint64>(m_body.size()) : m_length;
}

RequestFramer::Progress RequestFramer::scanHead(std::string &input)
{
    // Empty lines before a request line are left over from an earlier request's body.
    while (std::string_view(input).substr(0, 2) == lineEnd) {
        input.erase(0, 2);
        m_position = 0;
    }
    // The blank line may arrive split over two reads, so the search backs up three bytes. If 100
    // bytes ending in "\r\n\r" were searched before, it starts again at 97 and finds the end once
    // the last "\n" is there.
    const size_t end = input.find("\r\n\r\n", m_position >= 3 ? m_position - 3 : 0);
    if (end == std::string::npos) {
        m_position = input.size();
        return static_cast<qint64>(input.size()) > m_maxHeaderBytes ? fail(431) : Progress::NeedMore;
    }
    // The four bytes of the blank line count too, so a head that arrives whole in one read meets
    // the same limit as one that arrives in pieces.
    if (static_cast<qint64>(end) + 4 > m_maxHeaderBytes)
        return fail(431);
    // Two bytes past end keep the last header's own line end, so readHeaders finds a line end
    // after every line and needs no case for the last one.
    const std::string head = input.substr(0, end + 2);
    input.erase(0, end + 4);
    m_position = 0;
    if (readHeaders(head) == Progress::Failed)
        return Progress::Failed;
    if (m_chunked) {
        m_state = State::ChunkSize;
        return scanChunks(input);
    }
    // The stated length is enough to decide, so the request completes with its head alone, before
    // any of the body is waited for.
    if (m_length > m_maxBodyBytes) {
        m_tooLarge = true;
        return complete();
    }
    m_state = State::Body;
    // Part or all of the body may have come with the head; scanning again in the new state lets
    // such a request complete in this same call.
    return scan(input);
}

// Copies the request line and the other headers into m_head, but leaves out Content-Length,
// Transfer-Encoding and Expect, which are turned into members; take writes the one length line.
// NeedMore here means only that the headers were accepted, and scanHead then picks the next state.
RequestFramer::Progress RequestFramer::readHeaders(const std::string &head)
{
    const std::string_view text(head);
    size_t start = text.find(lineEnd);
    if (start == 0)
        return fail(400);
    m_head.assign(text.substr(0, start + 2));
    bool hasLength = false;
    for (start += 2; start < text.size();) {
        const size_t end = text.find(lineEnd, start);
        // A line here has at least one character, since the first blank line ended the head, so
        // line.front() below has something to read.
        const std::string_view line = text.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        // Folded lines and blanks before the colon are refused, as HTTP/1.1 asks of servers.
        if (line.front() == ' ' || line.front() == '\t' || colon == std::string_view::npos || colon == 0 ||
            line.substr(0, colon).find_first_of(" \t") != std::string_view::npos)
            return fail(400);
        const std::string name = lowered(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (name == "content-length") {
            // A length of more than 18 digits is no body anyone sends.
            if (!allOf(value, isdigit) || value.size() > 18 ||
                (hasLength && std::stoll(std::string(value)) != m_length))
                return fail(400);
            // Eighteen digits fit a qint64, so stoll cannot overflow. A repeated header passes
            // when its number is the same: "5" and "05" agree, "5" and "6" give 400.
            m_length = std::stoll(std::string(value));
            hasLength = true;
        } else if (name == "transfer-encoding") {
            if (m_chunked)
                return fail(400);
            if (lowered(value) != "chunked")
                return fail(501);
            m_chunked = true;
        } else if (name == "expect") {
            m_wantsContinue = lowered(value) == "100-continue";
        } else {
            m_head.append(line).append(lineEnd);
        }
    }
    // Both framings at once could be read two ways; no honest client sends them.
    return hasLength && m_chunked ? fail(400) : Progress::NeedMore;
}

RequestFramer::Progress RequestFramer::scanChunks(std::string &input)
{
    // Takes steps until one neither uses bytes nor changes the state, which means that the rest of
    // input is an unfinished piece. Several small chunks in one read are therefore all decoded in
    // one call.
    Progress progress = Progress::NeedMore;
    bool moved = true;
    while (progress == Progress::NeedMore && moved) {
        const size_t before = m_position;
        const State state = m_state;
        progress = chunkStep(input);
        moved = m_position != before || m_state != state;
    }
    // What has been used is dropped at once, so a long body is held once, decoded.
    input.erase(0, m_position);
    m_position = 0;
    return progress;
}

RequestFramer::Progress RequestFramer::chunkStep(std::string &input)
{
    switch (m_state) {
    case State::ChunkSize:
        return chunkSize(input);
    case State::ChunkData: {
        // Takes what is there, up to the end of the chunk: with 10 bytes left and 4 received, 4
        // are taken and 6 are still waited for.
        const size_t taken = static_cast<size_t>(std::min<quint64>(m_chunkLeft, input.size() - m_position));
        m_body.append(input, m_position, taken);
        m_position += taken;
        m_chunkLeft -= taken;
        if (m_chunkLeft == 0)
            m_state = State::ChunkEnd;
        return Progress::NeedMore;
    }
    case State::ChunkEnd:
        if (input.size() - m_position < 2)
            return Progress::NeedMore;
        if (std::string_view(input).substr(m_position, 2) != lineEnd)
            return fail(400);
        m_position += 2;
        m_state = State::ChunkSize;
        return Progress::NeedMore;
    default:
        return trailers(input);
    }
}

RequestFramer::Progress RequestFramer::chunkSize(std::string &input)
{
    const size_t end = input.find(lineEnd, m_position);
    if (end == std::string::npos)
        return input.size() - m_position > maxChunkLine ? fail(400) : Progress::NeedMore;
    std::string_view line = std::string_view(input).substr(m_position, end - m_position);
    line = trimmed(line.substr(0, line.find(';')));
    if (!allOf(line, isxdigit) || line.size() > 15)
        return fail(400);
    // At most 15 hex digits stay below 2^60, so neither this number nor its sum with the decoded
    // size overflows a qint64. The line "1a;x=y" gives 26.
    const quint64 size = std::stoull(std::string(line), nullptr, 16);
    m_position = end + 2;
    if (size == 0) {
        m_state = State::Trailers;
        return Progress::NeedMore;
    }
    // Checked before the chunk's data is read, so m_body never grows past the limit. With 30 MiB
    // decoded, a limit of 32 MiB and a chunk of 4 MiB, the request completes as too large with a
    // length of 34 MiB.
    if (static_cast<qint64>(m_body.size() + size) > m_maxBodyBytes) {
        m_length = static_cast<qint64>(m_body.size() + size);
        m_tooLarge = true;
        return complete();
    }
    m_chunkLeft = size;
    m_state = State::ChunkData;
    return Progress::NeedMore;
}

RequestFramer::Progress RequestFramer::trailers(std::string &input)
{
    const size_t end = input.find(lineEnd, m_position);
    // An unfinished line counts as well, so a trailer that never ends still runs into the limit.
    // The trailers have an allowance of their own, as large as the head's.
    const qint64 pending = static_cast<qint64>((end == std::string::npos ? input.size() : end) - m_position);
    if (m_trailerBytes + pending > m_maxHeaderBytes)
        return fail(431);
    if (end == std::string::npos)
        return Progress::NeedMore;
    m_position = end + 2;
    if (pending == 0)
        return complete();
    // Trailer fields are read past: nothing of the service needs them.
    m_trailerBytes += pending + 2;
    return Progress::NeedMore;
}

RequestFramer::Progress RequestFramer::fail(int status)
{
    m_failureStatus = status;
    m_state = State::Done;
    return Progress::Failed;
}

RequestFramer::Progress RequestFramer::complete()
{
    m_state = State::Done;
    return Progress::Complete;
}

// Call only after Complete: the length and the body are taken as they stand, with no check that
// they have all arrived.
FramedRequest RequestFramer::take(std::string &input)
{
    FramedRequest request;
    qint64 length = m_length;
    if (m_tooLarge) {
        // The body is never read: the head alone tells the HTTP layer how long it was.
    } else if (m_chunked) {
        length = static_cast<qint64>(m_body.size());
        request.body = std::move(m_body);
    } else if (static_cast<qint64>(input.size()) == m_length) {
        // When nothing follows the body, the whole buffer is moved instead of copied. Otherwise
        // the first m_length bytes are copied out and the next request's bytes stay in input.
        request.body = std::move(input);
        input.clear();
    } else {
        request.body = input.substr(0, static_cast<size_t>(m_length));
        input.erase(0, static_cast<size_t>(m_length));
    }
    request.head = std::move(m_head);
    // m_head ends with a line end and holds no length of its own, so this adds the only one and
    // the closing blank line. A request without a body gets 0.
    request.head.append("Content-Length: ").append(std::to_string(length)).append("\r\n\r\n");
    reset();
    return request;
}

void RequestFramer::reset()
{
    m_state = State::Head;
    m_position = 0;
    m_head.clear();
    m_body.clear();
    m_length = 0;
    m_chunked = false;
    m_chunkLeft = 0;
    m_trailerBytes = 0;
    m_wantsContinue = false;
    m_tooLarge = false;
    m_failureStatus = 0;
}

} // namespace mvt
