#pragma once
// Lines of the chat server's protocol: an optional prefix, a command (letters)
// or a three-digit numeric reply, at most 15 parameters of which the last may
// hold blanks, and CR LF; 512 bytes at most with the CR LF. Every line from the
// server is outside input: a malformed one is refused whole. The writer refuses
// any parameter that would end the line early or add a parameter, so text from
// a player or a server can never become a command of its own.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct SMtMIrcLine {
  static constexpr size_t kMaxBytes = 512;  // with CR LF
  static constexpr size_t kMaxParams = 15;

  std::string Prefix;   // without its ':'; empty when the line has none
  std::string Command;  // letters in upper case, or three digits
  std::vector<std::string> Params;

  bool operator==(const SMtMIrcLine& other) const = default;
};

// Parses one line without its line end. False, with the reason in `error`,
// for a line that is empty, too long, holds NUL, CR or LF, has an empty or
// malformed prefix, a command that is neither letters nor three digits, or
// more than 15 parameters.
bool MtMParseIrcLine(std::string_view line, SMtMIrcLine& out, std::string& error);

// Appends the line with its CR LF to `out`. False (nothing appended), with the
// reason in `error`, for a bad command or prefix, more than 15 parameters, a
// parameter with NUL, CR or LF, a parameter before the last that is empty,
// holds a blank or starts with ':', or a line longer than 512 bytes.
bool MtMWriteIrcLine(const SMtMIrcLine& line, std::string& out, std::string& error);

// The nick of a prefix "nick!user@host" (the whole prefix when it has neither).
std::string_view MtMIrcPrefixNick(std::string_view prefix);

// Cuts a byte stream into lines at LF (a CR before it is dropped). A line
// longer than 512 bytes with a CR LF end is dropped whole, up to its LF.
class CMtMIrcLineReader {
 public:
  void Feed(std::string_view bytes);
  // The next complete line without its line end; false when none is complete.
  bool Next(std::string& line);
  // Lines dropped for their length since the last call.
  size_t TakeDroppedCount();

 private:
  std::string m_pending;
  size_t m_start = 0;
  bool m_skipping = false;  // inside an over-long line, until its LF
  size_t m_dropped = 0;
};
