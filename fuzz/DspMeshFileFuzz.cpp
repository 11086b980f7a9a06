// Mesh bodies of display resources are outside data: the container reads its
// pairs (sub-mesh and material) until one cannot be read, keeps the pairs
// before it and names the reason, or refuses a damaged header; nothing else
// escapes, and what it keeps is whole.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "dsp/DspMesh.h"
#include "dsp/DspMeshFile.h"
#include "content/DspTestMaterials.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  STestMaterialRecord material;
  material.textures.resize(1);
  STestMeshBody one;
  one.parts.push_back({STestSubMesh{}, TestWriteMaterialRecord(material, kDspMtlStandard)});
  STestMeshBody two = one;
  STestSubMesh quad;
  quad.vertexCount = 4;
  quad.indices = {0, 1, 2, 2, 1, 3};
  two.parts.push_back({quad, TestWriteMaterialRecord(STestMaterialRecord{}, kDspMtlSingleColor)});
  STestMeshBody old = one;
  old.magic = false;
  FuzzWriteSeeds(*argc, *argv,
                 {{"one-pair", TestWriteMeshBody(one)},
                  {"two-pairs", TestWriteMeshBody(two)},
                  {"without-magic", TestWriteMeshBody(old)},
                  {"empty", TestWriteMeshBody(STestMeshBody{})}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("DspMeshFileFuzz");
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    const CDspMeshFile mesh(in);
    for (const CDspMeshFile::SPair& pair : mesh.GetPairs()) {
      if (!pair.mesh || !pair.material) std::abort();
      volatile uint32_t sink = pair.mesh->vertexCount + pair.mesh->indexCount;
      (void)sink;
    }
    volatile float radius = mesh.GetRadius();
    (void)radius;
  } catch (const CBaseStreamException&) {
  } catch (const std::runtime_error&) {
  }
  return 0;
}
