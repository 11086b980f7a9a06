/*
 * Converts game and channel records to a key/value map and that map to the one-line topic text,
 * and back. Each record packs its numbers into one blank-separated string whose order is the
 * format, so Encode and Decode must change together. The topic layer escapes its own separators,
 * which lets values hold arbitrary text. Decoding is strict about malformed input but treats
 * absent keys and missing trailing numbers as defaults or values left as they were.
 */
#include <algorithm>
#include <charconv>

#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "mtm/MtMDefines.h"

namespace {

constexpr int64_t kLobbyMaxU32 = 0xFFFFFFFFll;

void LobbyAppendNumber(std::string& text, int64_t value) {
  if (!text.empty()) text += ' ';
  text += std::to_string(value);
}

// Blank-separated decimal numbers, each in [min, 2^32 - 1], at most `count`
// of them. Exactly one blank between numbers and none at the ends, as every
// writer puts them.
bool LobbyReadNumbers(const std::string& text, size_t count, int64_t min, std::vector<int64_t>& out) {
  out.clear();
  if (text.empty()) return true;
  size_t at = 0;
  for (;;) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end == at || out.size() == count) return false;
    const char* first = text.data() + at;
    const char* last = text.data() + end;
    // Ten digits and a sign at most: longer texts would overflow the parse.
    if (last - first > 11) return false;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Demanding that the parse stops at the blank rejects "7x", which from_chars alone would
    // accept as 7.
    if (ec != std::errc() || ptr != last || value < min || value > kLobbyMaxU32) return false;
    out.push_back(value);
    if (end == text.size()) return true;
    at = end + 1;
  }
}

// A key also escapes "=", so that any key a topic may carry reads back.
void LobbyAppendEscaped(std::string& out, std::string_view text, bool key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == '%' || c == ';' || (key && c == '=')) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
}

int LobbyHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts an escape for any byte, not just those the writer escapes. On false, out keeps what was
// decoded so far.
bool LobbyUnescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both hex digits must be present: "%4" at the end of the text fails, "%41" gives "A".
    if (i + 2 >= text.size()) return false;
    const int high = LobbyHexDigit(text[i + 1]);
    const int low = LobbyHexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return true;
}

}  // namespace

// The nine numbers after Values must stay in the order in which Decode reads them from `rest`.
// Texts are cut at the first NUL; find returns npos without one, which keeps the whole string.
void SMtMGameDescription::Encode(MtMLobbyData& data) const {
  std::string numbers;
  for (const uint16_t v : Values) LobbyAppendNumber(numbers, v);
  for (const int64_t v : {int64_t(ByteA), int64_t(BuildKind), int64_t(Version), int64_t(MapCrc), int64_t(GameDataCrc),
                          int64_t(TeamSetupIndex), int64_t(GameMode), int64_t(ByteC), int64_t(Content)})
    LobbyAppendNumber(numbers, v);
  data["mb2integers"] = numbers;
  data["mapname"] = MapName.substr(0, MapName.find('\0'));
  data["natresolvedip"] = HostAddresses.substr(0, HostAddresses.find('\0'));
}

// Starts from a default record, so nothing of an earlier game survives a missing key. False comes
// from the numbers alone; texts are shortened, not refused.
bool SMtMGameDescription::Decode(const MtMLobbyData& data) {
  *this = SMtMGameDescription();
  if (const auto it = data.find("mb2integers"); it != data.end()) {
    std::vector<int64_t> n;
    if (!LobbyReadNumbers(it->second, Values.size() + 9, 0, n)) return false;
    // A shorter list is filled up with zeros, so every index below exists; a list with too many
    // numbers has already failed.
    n.resize(Values.size() + 9, 0);
    for (size_t i = 0; i < Values.size(); ++i) Values[i] = static_cast<uint16_t>(n[i]);
    const int64_t* rest = n.data() + Values.size();
    ByteA = static_cast<uint8_t>(rest[0]);
    BuildKind = static_cast<uint8_t>(rest[1]);
    Version = static_cast<uint32_t>(rest[2]);
    MapCrc = static_cast<uint32_t>(rest[3]);
    GameDataCrc = static_cast<uint32_t>(rest[4]);
    TeamSetupIndex = static_cast<uint32_t>(rest[5]);
    GameMode = static_cast<uint16_t>(rest[6]);
    ByteC = static_cast<uint8_t>(rest[7]);
    Content = static_cast<uint8_t>(rest[8]);
  }
  // Up to a NUL, as the fixed fields of the record hold them.
  auto copyText = [&](const char* key, size_t limit, std::string& field) {
    if (const auto it = data.find(key); it != data.end()) {
      field = it->second.substr(0, std::min(limit, it->second.find('\0')));
    }
  };
  copyText("mapname", kMapNameChars, MapName);
  copyText("natresolvedip", kHostAddressChars, HostAddresses);
  return true;
}

// Repeated, leading and trailing blanks yield no empty entries: "A  B " gives "A" and "B".
std::vector<std::string> SMtMGameDescription::SplitHostAddresses() const {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < HostAddresses.size()) {
    const size_t end = std::min(HostAddresses.find(' ', at), HostAddresses.size());
    if (end > at) out.push_back(HostAddresses.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The numbers' order is the one Decode expects, with the type at index 3. A type that is neither
// game nor chat is reported but still written, without game keys.
void SMtMChannel::Encode(MtMLobbyData& data) const {
  std::string numbers;
  for (const int64_t v : {int64_t(MaxUsers), int64_t(NumUsers), int64_t(ExtraA), int64_t(Type), int64_t(Closed)})
    LobbyAppendNumber(numbers, v);
  data["channelintegers"] = numbers;
  if (Type == kMtMChannelTypeGame) {
    Game.Encode(data);
  } else if (Type != kMtMChannelTypeChat) {
    MtMReportInvalidChannelType(Type);
  }
  data["title"] = Title;
}

// Does not reset the record first: without "channelintegers" or "title" those fields keep their
// former values. After false the record may be partly filled, so decode into a temporary, as a
// topic's reader does.
bool SMtMChannel::Decode(const MtMLobbyData& data) {
  if (const auto it = data.find("channelintegers"); it != data.end()) {
    std::vector<int64_t> n;
    // Extra A is the one signed number.
    if (!LobbyReadNumbers(it->second, 5, -0x80000000ll, n)) return false;
    for (size_t i = 0; i < n.size(); ++i) {
      // The reader allowed negatives for the whole list, so the other positions are checked here.
      if (n[i] < 0 && i != 2) return false;
    }
    n.resize(5, 0);
    MaxUsers = static_cast<uint32_t>(n[0]);
    NumUsers = static_cast<uint32_t>(n[1]);
    // The range admits both signed and unsigned spellings of the same 32 bits: -1 and 4294967295
    // both end as -1.
    ExtraA = static_cast<int32_t>(static_cast<uint32_t>(n[2]));
    Type = static_cast<uint32_t>(n[3]);
    Closed = static_cast<uint32_t>(n[4]);
  }
  // Another type reads no game keys; the topic's reader reports it, once per
  // channel, since a server repeats the same topic in every list.
  if (Type == kMtMChannelTypeGame && !Game.Decode(data)) return false;
  if (const auto it = data.find("title"); it != data.end()) Title = it->second;
  return true;
}

void MtMReportInvalidChannelType(uint32_t type) {
  CDbgLogger::Instance()->LogFormatted(kLogError, "MtMDefines", "Invalid channel type %u", type);
}

// Pairs are joined as key=value with ";" between them, after the tag: a title "a;b" is written as
// "title=a%3Bb". The length is not limited here; the caller has to compare it with the topic
// limit.
std::string MtMEncodeTopic(const MtMLobbyData& data) {
  std::string topic(kMtMTopicTag);
  bool first = true;
  for (const auto& [key, value] : data) {
    if (!first) topic += ';';
    first = false;
    LobbyAppendEscaped(topic, key, true);
    topic += '=';
    LobbyAppendEscaped(topic, value, false);
  }
  return topic;
}

// On failure `out` is empty and `error` says why; on success `error` is left untouched. A topic
// with the tag alone is valid and gives an empty map.
bool MtMDecodeTopic(std::string_view topic, MtMLobbyData& out, std::string& error) {
  out.clear();
  if (topic.size() > kMtMMaxTopicBytes) {
    error = "topic longer than 380 bytes";
    return false;
  }
  if (topic.substr(0, kMtMTopicTag.size()) != kMtMTopicTag) {
    error = "not a game topic";
    return false;
  }
  std::string_view rest = topic.substr(kMtMTopicTag.size());
  while (!rest.empty()) {
    // Splitting comes before unescaping, so an escaped ";" inside a value does not end the pair.
    const size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view pair = rest.substr(0, end);
    // One ";" after the last pair is tolerated, since nothing remains after it; an empty pair
    // elsewhere fails for lack of "=".
    rest.remove_prefix(end == rest.size() ? end : end + 1);
    // The first "=" divides the pair, so a value may contain more of them unescaped.
    const size_t equals = pair.find('=');
    std::string key, value;
    if (equals == std::string_view::npos || !LobbyUnescape(pair.substr(0, equals), key) ||
        !LobbyUnescape(pair.substr(equals + 1), value)) {
      error = "malformed pair";
      out.clear();
      return false;
    }
    // Lowercasing precedes the insertion, so "Title" and "title" count as a repeated key and the
    // topic is refused.
    StringToLowerInPlace(key);
    if (key.empty() || !out.emplace(std::move(key), std::move(value)).second) {
      error = "empty or repeated key";
      out.clear();
      return false;
    }
  }
  return true;
}
