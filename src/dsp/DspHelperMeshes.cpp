#include "dsp/DspHelperMeshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kTwoPi = 6.2831855f;

}  // namespace

void CDonutMesh::MakeVertex(float radius, float width, uint32_t i, uint32_t j, uint32_t around, uint32_t across,
                            SVertex& out) {
  const float theta = kTwoPi * static_cast<float>(i) / static_cast<float>(around);
  const float phi = kTwoPi * static_cast<float>(j) / static_cast<float>(across);
  const float ring = radius + width * std::cos(phi);
  out.position[0] = -std::sin(theta) * ring;
  out.position[1] = 0.1f * width * width * std::sin(phi);
  out.position[2] = std::cos(theta) * ring;
  out.normal[0] = -std::sin(theta) * std::cos(phi);
  out.normal[1] = 0.1f * width * std::sin(phi);
  out.normal[2] = std::cos(theta) * std::cos(phi);
  out.uv[0] = 0.0f;
  out.uv[1] = 0.0f;
}

void CDonutMesh::MakeIndices(uint32_t around, uint32_t across, uint32_t* out) {
  for (uint32_t i = 0; i < around; ++i) {
    const uint32_t i1 = (i + 1) % around;
    for (uint32_t j = 0; j < across; ++j) {
      const uint32_t j1 = (j + 1) % across;
      *out++ = i * across + j;
      *out++ = i * across + j1;
      *out++ = i1 * across + j;
      *out++ = i * across + j1;
      *out++ = i1 * across + j1;
      *out++ = i1 * across + j;
    }
  }
}

CDonutMesh::CDonutMesh(float radius, float width, uint32_t around, uint32_t across, bool bits32)
    : CDspStdMesh(std::max(around, 1u) * std::max(across, 1u), 6 * std::max(around, 1u) * std::max(across, 1u),
                  bits32),
      m_around(std::max(around, 1u)),
      m_across(std::max(across, 1u)) {
  const float box = radius + width;
  const float half = 0.1f * width * width;
  const float bounds[6] = {-box, -half, -box, box, half, box};
  std::copy(std::begin(bounds), std::end(bounds), this->box);
  SVertex* vertices = nullptr;
  if (LockVertices(vertices)) {
    for (uint32_t i = 0; i < m_around; ++i)
      for (uint32_t j = 0; j < m_across; ++j)
        MakeVertex(radius, width, i, j, m_around, m_across, vertices[i * m_across + j]);
    UnlockVertices();
  }
  std::vector<uint32_t> indices(6 * m_around * m_across);
  MakeIndices(m_around, m_across, indices.data());
  if (bits32) {
    uint32_t* data = nullptr;
    if (LockIndices32(data)) {
      std::copy(indices.begin(), indices.end(), data);
      UnlockIndices();
    }
  } else {
    uint16_t* data = nullptr;
    if (LockIndices16(data)) {
      for (size_t k = 0; k < indices.size(); ++k) data[k] = static_cast<uint16_t>(indices[k]);
      UnlockIndices();
    }
  }
}
