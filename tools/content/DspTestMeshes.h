#pragma once
// Display-model fixtures: sub-mesh records of mesh files written field by
// field, and a fake material that answers a fixed element mask and records
// which pass operation each draw asked.

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/DspMaterial.h"

struct STestSubMeshStream {
  uint32_t format = 0x20801;
  uint32_t stride = 32;
  std::vector<uint8_t> bytes;  // empty: vertexCount x stride bytes of a pattern
};

struct STestSubMesh {
  uint32_t vertexCount = 3;
  std::vector<uint16_t> indices = {0, 1, 2};  // a triangle list
  uint32_t triangleCount = UINT32_MAX;         // UINT32_MAX: indices / 3
  uint32_t streamCount = UINT32_MAX;           // UINT32_MAX: streams.size()
  std::vector<STestSubMeshStream> streams = {STestSubMeshStream{}};
  float box[6] = {-1, -2, -3, 1, 2, 3};
};

std::string TestWriteSubMesh(const STestSubMesh& mesh);

class CTestMaterial final : public CDspMaterial {
 public:
  explicit CTestMaterial(uint32_t mask) : m_mask(mask) {}
  uint32_t Render(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*, uint32_t passIndex) override {
    calls.push_back("Render " + std::to_string(passIndex));
    return m_mask;
  }
  uint32_t RenderToShadowmap(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override {
    return Note("RenderToShadowmap");
  }
  uint32_t RenderDepth(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override { return Note("RenderDepth"); }
  uint32_t RenderFlatshade(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override {
    return Note("RenderFlatshade");
  }
  uint32_t RenderFlatshade2(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override {
    return Note("RenderFlatshade2");
  }
  uint32_t RenderNormals(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) override {
    return Note("RenderNormals");
  }
  uint16_t GetTypeId() const override { return 0; }
  void SetMask(uint32_t mask) { m_mask = mask; }

  std::vector<std::string> calls;

 private:
  uint32_t Note(const char* what) {
    calls.push_back(what);
    return m_mask;
  }
  uint32_t m_mask;
};
