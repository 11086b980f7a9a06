#pragma once
// A model's static geometry: (sub-mesh, material) pairs with a bounding box,
// read from the mesh body of a display resource, drawn pair by pair.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseStreamInputSeekable;
class CDspMaterial;
class CDspStaticMesh;
class CDspView;
class CGeoTransform;
struct SDspDrawParams;

class CDspMeshFile {
 public:
  static constexpr uint32_t kMagic = 0x4E54F11E;

  struct SPair {
    std::unique_ptr<CDspStaticMesh> mesh;
    std::unique_ptr<CDspMaterial> material;
  };

  CDspMeshFile();
  // Reads a mesh body. A sub-mesh or material record that cannot be read, or
  // a material code no class reads, ends the body there: the pairs before it
  // stay, the rest is not read (a record carries no length), and the reason
  // is logged once.
  explicit CDspMeshFile(CBaseStreamInputSeekable& stream);
  // A file whose first u32 is skipped, then a mesh body.
  explicit CDspMeshFile(const std::string& path);
  ~CDspMeshFile();
  CDspMeshFile(const CDspMeshFile&) = delete;
  CDspMeshFile& operator=(const CDspMeshFile&) = delete;

  // Sets the view's world transform, clears words 0 and 2 of the statistics
  // (when given), then draws every pair, with `replacement` in place of each
  // pair's material when given.
  void Render(CDspView* view, const CGeoTransform& world, uint32_t* statistics, CDspMaterial* replacement,
              const SDspDrawParams* params = nullptr, uint32_t passIndex = 0);

  const std::vector<SPair>& GetPairs() const { return m_pairs; }
  const float* GetBox() const { return m_box; }
  float GetRadius() const { return m_radius; }
  const float* GetRecord(uint32_t i) const { return m_records[i]; }
  // The reason reading stopped early; empty when the body was read whole.
  const std::string& GetError() const { return m_error; }

 private:
  void Read(CBaseStreamInputSeekable& in);
  void SetBox(const float box[6]);

  std::vector<SPair> m_pairs;
  float m_box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  float m_radius = 0.0f;
  float m_centre[3] = {0, 0, 0};
  float m_records[3][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};
  std::string m_error;
};
