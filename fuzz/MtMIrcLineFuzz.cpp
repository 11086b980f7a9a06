// A stream of bytes from the chat server: cut into lines, each parsed; a line
// that parses writes back to one that parses to the same line (so nothing the
// server sends can make our writer produce a different command).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mtm/MtMIrcLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMtMIrcLineReader reader;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Fed in uneven pieces, as the socket hands them over.
  for (size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 % 97 + 1) {
    reader.Feed(bytes.substr(at, piece));
    std::string line, error;
    while (reader.Next(line)) {
      if (line.size() + 2 > SMtMIrcLine::kMaxBytes) std::abort();
      SMtMIrcLine parsed;
      if (!MtMParseIrcLine(line, parsed, error)) continue;
      if (parsed.Params.size() > SMtMIrcLine::kMaxParams) std::abort();
      std::string written;
      if (!MtMWriteIrcLine(parsed, written, error)) std::abort();
      SMtMIrcLine again;
      if (!MtMParseIrcLine(std::string_view(written).substr(0, written.size() - 2), again, error) || !(again == parsed))
        std::abort();
    }
  }
  return 0;
}
