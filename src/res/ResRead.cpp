#include "res/ResRead.h"

#include "base/BaseStream.h"

std::runtime_error ResVersionError(const std::string& text, uint32_t version, const char* tail) {
  return std::runtime_error(text + std::to_string(version) + tail);
}

std::vector<uint32_t> ResReadAbilityList(CBaseStreamInput& in) {
  const uint32_t count = StreamReadCount(in, 8);
  std::vector<uint32_t> ids;
  ids.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ids.push_back(StreamRead<uint32_t>(in));
    StreamRead<uint32_t>(in);
  }
  return ids;
}

std::vector<uint32_t> ResReadU32List(CBaseStreamInput& in) {
  const uint32_t count = StreamReadCount(in, 4);
  std::vector<uint32_t> ids;
  ids.reserve(count);
  for (uint32_t i = 0; i < count; ++i) ids.push_back(StreamRead<uint32_t>(in));
  return ids;
}
