/*
 * Builds the vertex and index bytes of the particle quads and keeps the one mesh that particle
 * systems share. AcquireShared makes the mesh for its first user: the constructor writes the
 * indices, then FillRandom locks the vertex buffer and lets WriteParticles stream into it.
 * WriteParticles starts from the same seed on each call, so its bytes repeat exactly and a smaller
 * count gives a prefix of a larger one. Each AcquireShared needs one ReleaseShared, as the mesh
 * goes with its last user.
 */
#include "fx/PtlMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/FastRandom.h"

namespace {

// Display-side sharing, one device per process: the mesh is a device
// resource like the shader objects, not game state.
CPtlMesh* g_ptlSharedMesh = nullptr;
uint32_t g_ptlSharedUsers = 0;

constexpr float kPtlCornerUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
constexpr float kPtlCornerOffset[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};

// Emits the low byte first on any host and moves the caller's pointer on by four: 1.0f becomes 00
// 00 80 3F.
void PtlPutFloat(uint8_t*& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(bits >> (8 * i));
}

void PtlNormalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 1.1920929e-7f) {
    for (int i = 0; i < 3; ++i) v[i] /= length;
  }
}

}  // namespace

CPtlMesh::CPtlMesh(uint32_t count)
    : CDspMesh(4 * count, 6 * count, 1, kDspTriangleList),
      m_count(count),
      m_vertices(std::make_unique<CPtlVertices>(4 * count)),
      m_indices(std::make_unique<CDspStdIndices>(6 * count, 0)) {
  uint16_t* indices = nullptr;
  if (!m_indices->LockAll(indices) || !indices) return;
  for (uint32_t i = 0; i < count; ++i) {
    // Indices have 16 bits, so count may not exceed 16384; particle 3 gets 12, 13, 14, 13, 15, 14.
    const auto b = static_cast<uint16_t>(4 * i);
    const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
    std::copy(quad, quad + 6, indices + 6 * i);
  }
  m_indices->Unlock();
  // Not reordered for the vertex cache: quads share no vertex, and a prefix
  // of 2n triangles must stay the first n whole particles.
}

CPtlMesh::~CPtlMesh() = default;

void CPtlMesh::WriteParticles(uint8_t* out, uint32_t count) {
  CFastRandom random(kSeed, 0xEA8965F5u);
  for (uint32_t i = 0; i < count; ++i) {
    float r[3];
    // Each draw moves the generator on, so adding, dropping or reordering one changes the values
    // after it.
    for (float& v : r) v = random.NextSignedFloat();
    float p[3] = {r[2], r[1], r[0]};
    PtlNormalise(p);
    for (float& v : r) v = random.NextSignedFloat();
    float n[3] = {r[2], r[1], r[0]};
    PtlNormalise(n);
    const float a = random.NextSignedFloat() + 0.5f;
    const float b = 2.0f * random.NextSignedFloat();
    const float c = random.NextSignedFloat();
    const float t[3] = {c, b, a};
    uint8_t colors[4][4];
    for (auto& color : colors) {
      uint8_t d[4];
      for (uint8_t& v : d) v = static_cast<uint8_t>(random.NextInt(0, 255));
      const uint8_t bgra[4] = {d[1], d[2], d[3], d[0]};
      const uint32_t m = *std::max_element(bgra, bgra + 4);
      // Scales the largest channel to 255: 51, 102, 204, 0 become 63, 127, 255, 0. Four zeros stay
      // zero instead of dividing by zero.
      for (int k = 0; k < 4; ++k) color[k] = m ? static_cast<uint8_t>(bgra[k] * 255u / m) : 0;
    }
    // The four corners repeat p, n and t and have their own colour, UV and offset; the writes add
    // up to kStride, 56 bytes.
    for (int k = 0; k < 4; ++k) {
      for (float v : p) PtlPutFloat(out, v);
      for (float v : n) PtlPutFloat(out, v);
      for (uint8_t v : colors[k]) *out++ = v;
      PtlPutFloat(out, kPtlCornerUV[k][0]);
      PtlPutFloat(out, kPtlCornerUV[k][1]);
      PtlPutFloat(out, kPtlCornerOffset[k][0]);
      PtlPutFloat(out, kPtlCornerOffset[k][1]);
      for (float v : t) PtlPutFloat(out, v);
    }
  }
}

void CPtlMesh::FillRandom() {
  uint8_t* data = nullptr;
  if (!m_vertices->LockAll(data) || !data) return;
  WriteParticles(data, m_count);
  m_vertices->Unlock();
}

CPtlMesh* CPtlMesh::AcquireShared() {
  if (g_ptlSharedUsers == 0) {
    delete g_ptlSharedMesh;
    g_ptlSharedMesh = new CPtlMesh(kSharedParticles);
    g_ptlSharedMesh->FillRandom();
  }
  ++g_ptlSharedUsers;
  return g_ptlSharedMesh;
}

void CPtlMesh::ReleaseShared() {
  // A surplus release is ignored; the unsigned count would otherwise wrap.
  if (g_ptlSharedUsers == 0) return;
  if (--g_ptlSharedUsers == 0) {
    delete g_ptlSharedMesh;
    g_ptlSharedMesh = nullptr;
  }
}

CPtlMesh* CPtlMesh::GetShared() { return g_ptlSharedMesh; }
uint32_t CPtlMesh::GetSharedUsers() { return g_ptlSharedUsers; }
