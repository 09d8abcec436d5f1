#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The key codec shared by the program (which encodes) and its web service (which decodes).
// It depends on the C++ standard library only, so both sides build this one file.
//
// A key is groups of eight symbols, each group carrying five bytes: the time group (seconds since
// 1970 UTC, unsigned 32-bit, least significant byte first, then 0), one scrambled group per full
// five bytes of input, a scrambled rest group (0 to 4 bytes and padding), the checksum group (the
// checksum, then the input length when below 256, else 0) and, from 256 bytes of input on, a length
// group. An n-byte input gives 8 * (n / 5 + 3) symbols, 8 more from 256 bytes on.
namespace mvt {

// The 32 symbols of a key, indexed by the five-bit value each stands for. The letters "l" and "o"
// and the digits "0" and "1" are left out, so a key read aloud or copied by hand stays unambiguous.
inline constexpr char keyAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";

// A byte string of fixed capacity: it never holds 32,768 bytes or more.
struct uStr
{
    static constexpr int32_t capacity = 32768;
    int32_t length = 0;
    unsigned char buffer[capacity] = {};
};

int32_t uStrLength(const uStr &string);
size_t CStrLength(const char *text);
// Appends a NUL-terminated byte string; an append that would bring the length to the capacity
// or past it is refused and leaves the string as it was. Answers 1 on success, 0 on refusal.
int uStrAppendCStr(uStr &string, const char *text);
// The same for counted bytes, which may hold NUL (the decoder's output).
int uStrAppendBytes(uStr &string, const unsigned char *bytes, size_t count);
void uStrCopy(uStr &target, const uStr &source);
// Drops the first count bytes.
void uStrLeftCut(uStr &string, int32_t count);
std::string uStrToString(const uStr &string);

// Five bytes: the number least significant byte first, then the sign byte (0 for the values used here).
void LongToCharArray(uint32_t value, unsigned char bytes[5]);
void ReverseChunk(unsigned char chunk[5]);
void UnreverseChunk(unsigned char chunk[5]);
char ToBase32Char(unsigned value);
// Eight symbols and a terminating NUL.
void ToBase32(const unsigned char bytes[5], char symbols[9]);
// Answers false when a symbol is not one of the key alphabet.
bool FromBase32(const char symbols[8], unsigned char bytes[5]);
uint32_t str_calc_check_sum(uint32_t checkSum, const unsigned char chunk[5]);

// Writes the key of input's bytes into output, stamped with the current time. Answers 1.
int strEncode(uStr &output, const uStr &input);
// The same with a given time stamp (seconds since 1970 UTC).
int strEncode(uStr &output, const uStr &input, uint32_t seconds);
// Writes the bytes a key carries into output; answers 0, leaving output empty, for a key that is
// malformed, cut short or fails its checksum. The time stamp goes to seconds when given.
int strDecode(uStr &output, const uStr &input, uint32_t *seconds = nullptr);

// Convenience forms over std::string for callers that do not keep byte strings of their own.
struct DecodedKey
{
    std::string text;
    uint32_t seconds = 0;
};
// Input that a key cannot carry whole gives the key of the empty input.
std::string encodeKey(std::string_view bytes, uint32_t seconds);
std::optional<DecodedKey> decodeKey(std::string_view key);

} // namespace mvt
