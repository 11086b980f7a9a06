/*
 * Converts between protocol text and SMtMIrcLine and cuts the incoming byte stream into lines.
 * Bytes enter through CMtMIrcLineReader::Feed, Next gives back one line at a time, and
 * MtMParseIrcLine takes it apart; MtMWriteIrcLine goes the other way and adds the CR LF. Parser
 * and writer keep no state between calls, while the reader holds the unfinished tail. The 512-byte
 * limit includes the CR LF throughout, which leaves 510 bytes for the text.
 */
#include "mtm/MtMIrcLine.h"

#include <algorithm>

namespace {

// The length 3 is needed: built from the plain literal, the view would end at its leading NUL and
// be empty.
bool IrcHasLineBreakOrNul(std::string_view text) { return text.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos; }

bool IrcIsDigit(char c) { return c >= '0' && c <= '9'; }
bool IrcIsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "001" and "PING" pass; "12", "A1" and an empty command do not.
bool IrcIsValidCommand(std::string_view command) {
  if (command.size() == 3 && std::all_of(command.begin(), command.end(), IrcIsDigit)) return true;
  return !command.empty() && std::all_of(command.begin(), command.end(), IrcIsLetter);
}

std::string IrcUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

void IrcSkipBlanks(std::string_view& rest) {
  const size_t n = rest.find_first_not_of(' ');
  rest.remove_prefix(n == std::string_view::npos ? rest.size() : n);
}

}  // namespace

bool MtMParseIrcLine(std::string_view line, SMtMIrcLine& out, std::string& error) {
  // Cleared first, but a line refused further on can leave the prefix, command or some parameters
  // filled, so `out` counts only after true.
  out = SMtMIrcLine();
  if (line.size() + 2 > SMtMIrcLine::kMaxBytes) {
    error = "line longer than 512 bytes";
    return false;
  }
  if (IrcHasLineBreakOrNul(line)) {
    error = "NUL, CR or LF inside the line";
    return false;
  }
  std::string_view rest = line;
  if (!rest.empty() && rest.front() == ':') {
    const size_t end = rest.find(' ');
    // `end` is an index that includes the ':', hence the - 1: in ":srv 001" it is 4 and the prefix
    // has 3 characters.
    const std::string_view prefix = rest.substr(1, end == std::string_view::npos ? rest.size() : end - 1);
    if (prefix.empty() || end == std::string_view::npos) {
      error = "empty prefix or no command";
      return false;
    }
    out.Prefix = prefix;
    rest.remove_prefix(end);
  }
  // Runs of blanks count as one: servers and clients in the wild send them.
  IrcSkipBlanks(rest);
  const size_t commandEnd = std::min(rest.find(' '), rest.size());
  const std::string_view command = rest.substr(0, commandEnd);
  if (!IrcIsValidCommand(command)) {
    error = command.empty() ? "no command" : "malformed command";
    return false;
  }
  out.Command = IrcUpper(command);
  rest.remove_prefix(commandEnd);
  for (;;) {
    IrcSkipBlanks(rest);
    if (rest.empty()) break;
    // Tested after the blanks are skipped, so trailing blanks behind a 15th parameter do no harm.
    if (out.Params.size() == SMtMIrcLine::kMaxParams) {
      error = "more than 15 parameters";
      return false;
    }
    // The rest belongs to this parameter, blanks included, and may be empty: "#a :hi there" gives
    // "#a" and "hi there".
    if (rest.front() == ':') {
      out.Params.emplace_back(rest.substr(1));
      break;
    }
    const size_t end = std::min(rest.find(' '), rest.size());
    out.Params.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return true;
}

bool MtMWriteIrcLine(const SMtMIrcLine& line, std::string& out, std::string& error) {
  if (!IrcIsValidCommand(line.Command)) {
    error = "malformed command";
    return false;
  }
  if (!line.Prefix.empty() && (IrcHasLineBreakOrNul(line.Prefix) || line.Prefix.find(' ') != std::string::npos)) {
    error = "malformed prefix";
    return false;
  }
  if (line.Params.size() > SMtMIrcLine::kMaxParams) {
    error = "more than 15 parameters";
    return false;
  }
  // Built aside and appended only at the end, so a refusal leaves lines already in `out`
  // untouched.
  std::string text;
  if (!line.Prefix.empty()) text += ':' + line.Prefix + ' ';
  text += line.Command;
  for (size_t i = 0; i < line.Params.size(); ++i) {
    const std::string& param = line.Params[i];
    if (IrcHasLineBreakOrNul(param)) {
      error = "NUL, CR or LF in a parameter";
      return false;
    }
    // Without the colon the parser would lose an empty parameter, split one at its blank or strip
    // a leading ':'. Only the last parameter can carry it.
    const bool needsColon = param.empty() || param.front() == ':' || param.find(' ') != std::string::npos;
    if (needsColon && i + 1 != line.Params.size()) {
      error = "a parameter before the last is empty, holds a blank or starts with ':'";
      return false;
    }
    text += ' ';
    if (needsColon) text += ':';
    text += param;
  }
  text += "\r\n";
  if (text.size() > SMtMIrcLine::kMaxBytes) {
    error = "line longer than 512 bytes";
    return false;
  }
  out += text;
  return true;
}

std::string_view MtMIrcPrefixNick(std::string_view prefix) { return prefix.substr(0, prefix.find_first_of("!@")); }

void CMtMIrcLineReader::Feed(std::string_view bytes) {
  // Erasing waits until at least about half the buffer is consumed, so the bytes moved stay in
  // proportion to those dropped: with 100 pending and 60 read, 40 move.
  if (m_start > 0 && m_start >= m_pending.size() / 2) {
    m_pending.erase(0, m_start);
    m_start = 0;
  }
  m_pending.append(bytes);
}

bool CMtMIrcLineReader::Next(std::string& line) {
  for (;;) {
    const size_t lf = m_pending.find('\n', m_start);
    // Up to 511 bytes may wait here: 510 of text and a CR whose LF has yet to arrive.
    if (lf == std::string::npos) {
      // No line end yet: a partial line already past the limit is dropped now,
      // so a server that never ends its line cannot grow the buffer.
      if (!m_skipping && m_pending.size() - m_start > SMtMIrcLine::kMaxBytes - 1) {
        m_skipping = true;
        ++m_dropped;
      }
      if (m_skipping) {
        m_pending.clear();
        m_start = 0;
      }
      return false;
    }
    const size_t begin = m_start;
    m_start = lf + 1;
    // This LF ends an over-long line that was counted when skipping began. Its tail is discarded
    // and the search goes on behind it.
    if (m_skipping) {
      m_skipping = false;
      continue;
    }
    size_t end = lf;
    // Takes off a single CR; another one before it stays in the line and makes MtMParseIrcLine
    // refuse it.
    if (end > begin && m_pending[end - 1] == '\r') --end;
    // Measured as if it ended in CR LF, whichever end it came with.
    if (end - begin + 2 > SMtMIrcLine::kMaxBytes) {
      ++m_dropped;
      continue;
    }
    line.assign(m_pending, begin, end - begin);
    return true;
  }
}

size_t CMtMIrcLineReader::TakeDroppedCount() {
  const size_t n = m_dropped;
  m_dropped = 0;
  return n;
}
