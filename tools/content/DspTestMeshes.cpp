/*
 * Writes one sub-mesh as bytes; counts left at UINT32_MAX are derived from the vectors, others go
 * out as given, even if they disagree with the data.
 */
#include "content/DspTestMeshes.h"

#include <cstring>

namespace {
// Low byte first; `bytes` must not exceed 4, the width of `v`.
void DspTestMeshesPut(std::string& out, uint32_t v, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

std::string TestWriteSubMesh(const STestSubMesh& mesh) {
  std::string out;
  DspTestMeshesPut(out, mesh.vertexCount, 4);
  const uint32_t triangles =
      mesh.triangleCount != UINT32_MAX ? mesh.triangleCount : static_cast<uint32_t>(mesh.indices.size() / 3);
  DspTestMeshesPut(out, triangles, 4);
  for (uint16_t i : mesh.indices) DspTestMeshesPut(out, i, 2);
  DspTestMeshesPut(out, mesh.streamCount != UINT32_MAX ? mesh.streamCount : static_cast<uint32_t>(mesh.streams.size()), 1);
  for (const STestSubMeshStream& s : mesh.streams) {
    DspTestMeshesPut(out, s.format, 4);
    DspTestMeshesPut(out, s.stride, 4);
    if (!s.bytes.empty()) {
      out.append(s.bytes.begin(), s.bytes.end());
    } else {
      // The 64-bit product cannot wrap. The pattern repeats after 256 bytes: 0, 7, 14 and so on.
      for (uint64_t i = 0; i < uint64_t{mesh.vertexCount} * s.stride; ++i) out.push_back(static_cast<char>(i * 7));
    }
  }
  for (float f : mesh.box) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    DspTestMeshesPut(out, bits, 4);
  }
  return out;
}
