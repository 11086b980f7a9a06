#pragma once
// The sky hemisphere: 17 x 17 directions from the nadir (row 0) over the
// horizon (row 1) to the zenith, rows spaced like the radiance map's, with
// the azimuth and the signed elevation as texture coordinates.

#include <cstdint>
#include <memory>

class CDspMaterial;
class CDspView;
template <class V>
class CDspStreamMesh;

struct STrnDomeVertex {
  static constexpr uint32_t kStride = 16;
  static constexpr uint32_t kFormat = 0x20000002;  // four 16-bit coordinates, two 16-bit texture values
  int16_t position[4] = {0, 0, 0, 0};              // unit direction x 32767
  int16_t uv[2] = {0, 0};                          // azimuth fraction and signed elevation x 32767
  uint8_t reserved[4] = {0, 0, 0, 0};
};

class CTrnSkyDomeMesh {
 public:
  static constexpr uint32_t kSide = 17;
  static constexpr uint32_t kVertexCount = kSide * kSide;
  static constexpr uint32_t kIndexCount = 1536;

  CTrnSkyDomeMesh();
  ~CTrnSkyDomeMesh();
  CTrnSkyDomeMesh(const CTrnSkyDomeMesh&) = delete;
  CTrnSkyDomeMesh& operator=(const CTrnSkyDomeMesh&) = delete;

  // One draw of the hemisphere with an identity world transform.
  void Draw(CDspView& view, CDspMaterial& material);
  const STrnDomeVertex* GetVertices() const;
  const uint16_t* GetIndices() const;

 private:
  std::unique_ptr<CDspStreamMesh<STrnDomeVertex>> m_mesh;
};
