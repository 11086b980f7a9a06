#pragma once
// Internal to the game-data loader: every failure while a file is read ends
// the whole load with one error that names the file (and the chunk).

#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/CnkFileInput.h"

// A load error that already names its place; passed on unchanged.
class CResLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Inside a catch block: throws the exception in flight again as a
// CResLoadError "CResMain: error loading <file>[, chunk <id>]: <text>".
// A chunk below 0 names no chunk.
[[noreturn]] void ResRethrowWithPlace(const std::string& file, int32_t chunk);

template <class Fn>
void ResWithPlace(const std::string& file, int32_t chunk, Fn&& fn) {
  try {
    fn();
  } catch (...) {
    ResRethrowWithPlace(file, chunk);
  }
}

// Runs `read` once per record of the chunk (id, sub-id 0, type): a u32 count,
// then the records. A chunk that is missing or of another type contributes
// nothing.
template <class Fn>
void ResForEachRecord(CCnkFileInput& file, uint16_t id, uint16_t type, Fn&& read) {
  if (!file.FindChunk(id, 0, type)) return;
  ResWithPlace(file.GetFileName(), id, [&] {
    CBaseMemoryStreamInput& in = *file.GetChunk(id, 0, type);
    const uint32_t count = StreamReadCount(in, 1);
    for (uint32_t i = 0; i < count; ++i) read(in);
    file.CloseChunk();
  });
}
