// Sub-mesh records of mesh files: refused with a named error or read whole
// (without a device the buffers are left unmade, the checks all run).
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "dsp/DspMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    const CDspStaticMesh mesh(in);
    volatile uint32_t sink = mesh.vertexCount + mesh.indexCount + mesh.streamCount;
    (void)sink;
  } catch (const CBaseStreamException&) {
  } catch (const std::runtime_error&) {
  }
  return 0;
}
