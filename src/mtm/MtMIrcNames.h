#pragma once
// How the lobby's users and channels are named on the chat server, and how
// texts are cut to the server's limits without splitting a character.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A user's nick: "m" and the 40-bit id in 8 base-32 digits (0-9, a-v), the
// 9 characters every server allows.
inline constexpr uint64_t kMtMUserIdMask = (uint64_t(1) << 40) - 1;
std::string MtMFormatUserNick(uint64_t id);
// False for any other nick (another client's, or a malformed one); letters in
// either case, as the server folds nicks.
bool MtMParseUserNick(std::string_view nick, uint64_t& id);

// A lobby channel: "#mb2-" and the 64-bit id in 16 hex digits.
inline constexpr std::string_view kMtMChannelPrefix = "#mb2-";
std::string MtMFormatChannelName(uint64_t id);
bool MtMParseChannelName(std::string_view name, uint64_t& id);

// The longest start of `text` of at most `maxBytes` bytes that does not end
// inside a UTF-8 sequence.
std::string_view MtMCutUtf8(std::string_view text, size_t maxBytes);
// `text` in pieces of at most `maxBytes` bytes, each cut at a character
// boundary (a byte that is no sequence's start counts as a character).
std::vector<std::string> MtMSplitUtf8(std::string_view text, size_t maxBytes);

// A name or chat text from the server as shown: malformed UTF-8 becomes
// U+FFFD and control and direction characters are dropped (they have no
// place on screen, or would reorder what follows).
std::string MtMCleanDisplayText(std::string_view text);
