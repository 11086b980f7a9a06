// Materials of mesh files from outside data: a type code and its record are
// read whole or refused with a stream error; nothing else escapes.
#include <cstddef>
#include <cstdint>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "dsp/DspMaterial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    while (!in.IsEof()) {
      auto material = CDspMaterial::CreateFromStream(in);
      if (!material) break;
      volatile size_t sink = material->textures.size() + material->strings.size() + material->priorities[0];
      (void)sink;
    }
  } catch (const CBaseStreamException&) {
  }
  return 0;
}
