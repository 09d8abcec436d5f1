#include "sync/cEncoder.h"

#include <cstring>
#include <ctime>
#include <memory>

namespace mvt {

namespace {

static_assert(sizeof(keyAlphabet) == 33);

// Padding of the rest chunk, by place in the chunk.
constexpr unsigned char restPadding[5] = {0x3c, 0x96, 0x5e, 0xc1, 0x27};

// The scramble mirrors a byte's bits and flips every other bit, so no byte keeps its value.
constexpr unsigned char scrambleMask = 0x5a;

// The checksum starts here; each byte of a chunk is folded in at the bit position of its place.
constexpr uint32_t checkSumStart = 0x6d3a9f17u;
constexpr unsigned checkSumShift[5] = {0, 8, 16, 24, 4};

constexpr int symbolsPerGroup = 8;
constexpr int bytesPerGroup = 5;
// A length group follows the checksum group from this input length on.
constexpr size_t longInput = 256;

unsigned char mirrorBits(unsigned char byte)
{
    unsigned char mirrored = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (byte & (1u << bit))
            mirrored |= static_cast<unsigned char>(1u << (7 - bit));
    }
    return mirrored;
}

int symbolValue(char symbol)
{
    const char *found = symbol == '\0' ? nullptr : std::strchr(keyAlphabet, symbol);
    return found ? static_cast<int>(found - keyAlphabet) : -1;
}

bool appendGroup(uStr &output, const unsigned char bytes[5])
{
    char symbols[symbolsPerGroup + 1];
    ToBase32(bytes, symbols);
    return uStrAppendCStr(output, symbols) == 1;
}

uint32_t readLong(const unsigned char bytes[5])
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The number of groups a key of an n-byte input has: time, data, rest, checksum and perhaps length.
size_t groupCount(size_t n)
{
    return n / bytesPerGroup + 3 + (n >= longInput ? 1 : 0);
}

} // namespace

int32_t uStrLength(const uStr &string)
{
    return string.length;
}

size_t CStrLength(const char *text)
{
    return text ? std::strlen(text) : 0;
}

int uStrAppendCStr(uStr &string, const char *text)
{
    return uStrAppendBytes(string, reinterpret_cast<const unsigned char *>(text), CStrLength(text));
}

int uStrAppendBytes(uStr &string, const unsigned char *bytes, size_t count)
{
    if (count == 0)
        return 1;
    if (count >= static_cast<size_t>(uStr::capacity - string.length))
        return 0;
    std::memcpy(string.buffer + string.length, bytes, count);
    string.length += static_cast<int32_t>(count);
    return 1;
}

void uStrCopy(uStr &target, const uStr &source)
{
    target.length = source.length;
    std::memcpy(target.buffer, source.buffer, static_cast<size_t>(source.length));
}

void uStrLeftCut(uStr &string, int32_t count)
{
    if (count <= 0)
        return;
    if (count >= string.length) {
        string.length = 0;
        return;
    }
    std::memmove(string.buffer, string.buffer + count, static_cast<size_t>(string.length - count));
    string.length -= count;
}

std::string uStrToString(const uStr &string)
{
    return std::string(reinterpret_cast<const char *>(string.buffer), static_cast<size_t>(string.length));
}

void LongToCharArray(uint32_t value, unsigned char bytes[5])
{
    for (int place = 0; place < 4; ++place)
        bytes[place] = static_cast<unsigned char>(value >> (8 * place));
    bytes[4] = 0;
}

void ReverseChunk(unsigned char chunk[5])
{
    for (int place = 0; place < bytesPerGroup; ++place)
        chunk[place] = mirrorBits(chunk[place]) ^ scrambleMask;
}

void UnreverseChunk(unsigned char chunk[5])
{
    for (int place = 0; place < bytesPerGroup; ++place)
        chunk[place] = mirrorBits(chunk[place] ^ scrambleMask);
}

char ToBase32Char(unsigned value)
{
    return keyAlphabet[value & 0x1f];
}

// The five bytes form a forty-bit number with the first byte most significant; the symbols take
// its bits five at a time from the most significant end.
void ToBase32(const unsigned char bytes[5], char symbols[9])
{
    uint64_t bits = 0;
    for (int place = 0; place < bytesPerGroup; ++place)
        bits = bits << 8 | bytes[place];
    for (int symbol = 0; symbol < symbolsPerGroup; ++symbol)
        symbols[symbol] = ToBase32Char(static_cast<unsigned>(bits >> (5 * (symbolsPerGroup - 1 - symbol))));
    symbols[symbolsPerGroup] = '\0';
}

bool FromBase32(const char symbols[8], unsigned char bytes[5])
{
    uint64_t bits = 0;
    for (int symbol = 0; symbol < symbolsPerGroup; ++symbol) {
        const int value = symbolValue(symbols[symbol]);
        if (value < 0)
            return false;
        bits = bits << 5 | static_cast<uint64_t>(value);
    }
    for (int place = bytesPerGroup - 1; place >= 0; --place) {
        bytes[place] = static_cast<unsigned char>(bits);
        bits >>= 8;
    }
    return true;
}

uint32_t str_calc_check_sum(uint32_t checkSum, const unsigned char chunk[5])
{
    for (int place = 0; place < bytesPerGroup; ++place)
        checkSum ^= static_cast<uint32_t>(chunk[place]) << checkSumShift[place];
    return checkSum;
}

int strEncode(uStr &output, const uStr &input)
{
    return strEncode(output, input, static_cast<uint32_t>(std::time(nullptr)));
}

int strEncode(uStr &output, const uStr &input, uint32_t seconds)
{
    output.length = 0;
    size_t n = static_cast<size_t>(input.length);
    // A key cut short could not be decoded, so input too long for a whole key is treated like
    // any over-long input: it gives the key of the empty input.
    if (groupCount(n) * symbolsPerGroup >= static_cast<size_t>(uStr::capacity))
        n = 0;
    const size_t fullChunks = n / bytesPerGroup;
    const size_t rest = n - fullChunks * bytesPerGroup;

    unsigned char chunk[bytesPerGroup];
    LongToCharArray(seconds, chunk);
    appendGroup(output, chunk);
    uint32_t checkSum = str_calc_check_sum(checkSumStart, chunk);

    for (size_t index = 0; index < fullChunks; ++index) {
        std::memcpy(chunk, input.buffer + index * bytesPerGroup, bytesPerGroup);
        ReverseChunk(chunk);
        appendGroup(output, chunk);
        checkSum = str_calc_check_sum(checkSum, chunk);
    }

    for (size_t place = 0; place < bytesPerGroup; ++place)
        chunk[place] = place < rest ? input.buffer[fullChunks * bytesPerGroup + place] : restPadding[place];
    ReverseChunk(chunk);
    appendGroup(output, chunk);
    checkSum = str_calc_check_sum(checkSum, chunk);

    LongToCharArray(checkSum, chunk);
    chunk[4] = n < longInput ? static_cast<unsigned char>(n) : 0;
    appendGroup(output, chunk);

    if (n >= longInput) {
        LongToCharArray(static_cast<uint32_t>(n), chunk);
        appendGroup(output, chunk);
    }
    return 1;
}

int strDecode(uStr &output, const uStr &input, uint32_t *seconds)
{
    output.length = 0;
    if (input.length <= 0 || input.length % symbolsPerGroup != 0)
        return 0;
    const size_t groups = static_cast<size_t>(input.length) / symbolsPerGroup;
    if (groups < 3)
        return 0;

    auto readGroup = [&input](size_t group, unsigned char bytes[5]) {
        return FromBase32(reinterpret_cast<const char *>(input.buffer) + group * symbolsPerGroup, bytes);
    };

    unsigned char last[bytesPerGroup];
    if (!readGroup(groups - 1, last))
        return 0;
    // A last group with a zero fifth byte is a length group, unless the key is only the time,
    // rest and checksum groups of an empty input.
    const bool hasLengthGroup = last[4] == 0 && groups > 3;
    size_t n = 0;
    unsigned char checkGroup[bytesPerGroup];
    if (hasLengthGroup) {
        n = readLong(last);
        if (!readGroup(groups - 2, checkGroup) || checkGroup[4] != 0 || n < longInput)
            return 0;
    } else {
        std::memcpy(checkGroup, last, bytesPerGroup);
        n = last[4];
    }
    const size_t fullChunks = groups - 3 - (hasLengthGroup ? 1 : 0);
    if (n / bytesPerGroup != fullChunks)
        return 0;
    const size_t rest = n - fullChunks * bytesPerGroup;

    unsigned char chunk[bytesPerGroup];
    if (!readGroup(0, chunk) || chunk[4] != 0)
        return 0;
    const uint32_t stamp = readLong(chunk);
    uint32_t checkSum = str_calc_check_sum(checkSumStart, chunk);

    for (size_t index = 0; index <= fullChunks; ++index) {
        if (!readGroup(index + 1, chunk))
            return 0;
        checkSum = str_calc_check_sum(checkSum, chunk);
        UnreverseChunk(chunk);
        if (index == fullChunks) {
            for (size_t place = rest; place < bytesPerGroup; ++place) {
                if (chunk[place] != restPadding[place]) {
                    output.length = 0;
                    return 0;
                }
            }
            uStrAppendBytes(output, chunk, rest);
        } else {
            uStrAppendBytes(output, chunk, bytesPerGroup);
        }
    }
    if (checkSum != readLong(checkGroup)) {
        output.length = 0;
        return 0;
    }
    if (seconds)
        *seconds = stamp;
    return 1;
}

std::string encodeKey(std::string_view bytes, uint32_t seconds)
{
    // The byte strings are large; they stay off the stack of worker threads.
    auto input = std::make_unique<uStr>();
    auto output = std::make_unique<uStr>();
    // Bytes beyond a byte string's capacity are refused whole, giving the empty input's key.
    uStrAppendBytes(*input, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    strEncode(*output, *input, seconds);
    return uStrToString(*output);
}

std::optional<DecodedKey> decodeKey(std::string_view key)
{
    auto input = std::make_unique<uStr>();
    auto output = std::make_unique<uStr>();
    if (key.empty() || uStrAppendBytes(*input, reinterpret_cast<const unsigned char *>(key.data()), key.size()) != 1)
        return std::nullopt;
    DecodedKey decoded;
    if (strDecode(*output, *input, &decoded.seconds) != 1)
        return std::nullopt;
    decoded.text = uStrToString(*output);
    return decoded;
}

} // namespace mvt
