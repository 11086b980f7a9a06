/*
 * Turns 64-bit ids into chat-server nicks and channel names and back, and cuts text by bytes
 * without splitting a UTF-8 character. Formatting emits a fixed number of digits, and parsing
 * insists on that same length, so the shared digit parser cannot overflow its 64-bit value. The
 * splitter calls the cutter repeatedly and adds its own fallback when no whole character fits.
 */
#include "mtm/MtMIrcNames.h"

#include <cstdio>

#include "base/StringConversion.h"

namespace {

constexpr char kNamesBase32[] = "0123456789abcdefghijklmnopqrstuv";

// Letters continue after 9, so "v" is 31 and passes in base 32, while "w" is 32 and gives -1; in
// base 16 the first refused letter is "g".
int NamesDigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'z') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// No overflow check: callers pass exactly 8 base-32 digits (40 bits) or 16 hex digits (64 bits).
// On false, value holds a partial result.
bool NamesParseDigits(std::string_view digits, int base, uint64_t& value) {
  value = 0;
  for (const char c : digits) {
    const int v = NamesDigitValue(c, base);
    if (v < 0) return false;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(v);
  }
  return true;
}

bool NamesIsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string MtMFormatUserNick(uint64_t id) {
  std::string nick = "m";
  // Eight groups of 5 bits, highest first; id bits from 40 up are dropped. Id 33 gives
  // "m00000011".
  for (int shift = 35; shift >= 0; shift -= 5) nick += kNamesBase32[(id >> shift) & 31];
  return nick;
}

bool MtMParseUserNick(std::string_view nick, uint64_t& id) {
  if (nick.size() != 9 || (nick[0] != 'm' && nick[0] != 'M')) return false;
  return NamesParseDigits(nick.substr(1), 32, id);
}

std::string MtMFormatChannelName(uint64_t id) {
  // Sixteen digits and the terminating NUL.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(id));
  return std::string(kMtMChannelPrefix) + digits;
}

bool MtMParseChannelName(std::string_view name, uint64_t& id) {
  if (name.size() != kMtMChannelPrefix.size() + 16) return false;
  // Channel names are folded by the server too.
  for (size_t i = 0; i < kMtMChannelPrefix.size(); ++i) {
    const char c = name[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kMtMChannelPrefix[i]) return false;
  }
  return NamesParseDigits(name.substr(kMtMChannelPrefix.size()), 16, id);
}

// With "a" and a two-byte character (61 C3 A9) and a limit of 2, the byte at the limit is a
// continuation; one step back finds C3, whose length 2 exceeds that step, so the cut moves to 1.
std::string_view MtMCutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Back over at most three continuation bytes to the start of the character
  // that the cut would split; stray continuation bytes count as characters.
  size_t start = maxBytes;
  size_t back = 0;
  while (start > 0 && back < 3 && NamesIsContinuation(static_cast<unsigned char>(text[start]))) {
    --start;
    ++back;
  }
  const unsigned char lead = static_cast<unsigned char>(text[start]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return text.substr(0, back > 0 && length > back ? start : maxBytes);
}

std::vector<std::string> MtMSplitUtf8(std::string_view text, size_t maxBytes) {
  std::vector<std::string> pieces;
  if (maxBytes == 0) return pieces;
  while (!text.empty()) {
    // The piece is empty when the first character alone exceeds the limit; taking raw bytes then
    // keeps the loop advancing.
    std::string_view piece = MtMCutUtf8(text, maxBytes);
    // A character longer than the limit is cut where the limit falls.
    if (piece.empty()) piece = text.substr(0, maxBytes);
    pieces.emplace_back(piece);
    text.remove_prefix(piece.size());
  }
  return pieces;
}

std::string MtMCleanDisplayText(std::string_view text) {
  return WideToUtf8(WideDropDisplayControls(Utf8ToWide(std::string(text))));
}
