// Materials of mesh files from outside data, the effect materials among
// them: a type code and its record are read whole or refused with a stream
// error; nothing else escapes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "dsp/DspMaterial.h"
#include "mtl/MtlRegister.h"
#include "content/DspTestMaterials.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  MtlRegisterMaterials();
  // Each effect code with textures, two colours and eight scalars.
  STestMaterialRecord record;
  record.parameterVersion = 1;
  record.textures = {{kDspKeyDiffuse, "a.dds", 0.0f}, {kDspKeyCustom1, "b.dds", 0.0f}};
  record.colors = {{0, {1, 0.5f, 0}}, {0, {0.2f, 0.2f, 0.2f}}};
  for (float v : {1.5f, 0.6f, 2.0f, 0.5f, 0.8f, 3.0f, 0.01f, 0.25f}) record.scalars.push_back({0, std::bit_cast<uint32_t>(v)});
  record.strings = {"default", "Ocean1"};
  FuzzSeedList seeds;
  for (uint16_t code : {kDspMtlBlackHole, kDspMtlLava, kDspMtlRushwater2, kDspMtlReflectRefract, kDspMtlRushwater,
                        kDspMtlSH4, kDspMtlVolumetricFog}) {
    seeds.push_back({"code-" + std::to_string(code), TestWriteMaterialRecord(record, code)});
  }
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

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
