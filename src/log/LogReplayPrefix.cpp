/*
 * Reads the map path and game setup from the start of a replay stream, passing each length through
 * one check before memory is allocated for it.
 */
#include "log/LogReplayPrefix.h"

#include <stdexcept>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "log/LogGameSetup.h"

namespace {

constexpr uint32_t kHeaderBytes = 11;

uint32_t ReadLength(CBaseStreamInput& in, const char* field) {
  if (in.GetRemaining() < 4) throw std::runtime_error(std::string("CGUIGameWidget::LoadMapFile: movie ends in the ") + field);
  const uint32_t n = StreamRead<uint32_t>(in);
  // Compared with what is left after the length itself: with 10 bytes left and a length of 7, only
  // 6 remain, so it throws.
  if (n > in.GetRemaining()) {
    throw std::runtime_error(std::string("CGUIGameWidget::LoadMapFile: movie ") + field + " longer than the file");
  }
  return n;
}

}  // namespace

void LogReadReplayPrefix(CBaseStreamInput& in, std::string& mapPath, SGameSetup& setup) {
  if (in.GetRemaining() <= 12) throw std::runtime_error("CGUIGameWidget::LoadMapFile: File too small for movie.");
  std::vector<uint8_t> skipped(kHeaderBytes);
  in.Read(skipped.data(), kHeaderBytes);
  const uint32_t pathLength = ReadLength(in, "map path");
  std::string path(pathLength, '\0');
  if (pathLength) in.Read(path.data(), pathLength);
  const uint32_t setupLength = ReadLength(in, "game setup");
  std::vector<uint8_t> bytes(setupLength);
  if (setupLength) in.Read(bytes.data(), setupLength);
  CBaseMemoryStreamInput setupStream(bytes.data(), setupLength, false);
  SGameSetup read;
  read.Load(setupStream);
  // The results are handed over only after the setup has loaded, so a failure leaves both of the
  // caller's objects as they were.
  mapPath = std::move(path);
  setup = std::move(read);
}
