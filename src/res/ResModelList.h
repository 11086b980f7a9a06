#pragma once
// The display models of a record. Kind 1 is the main model, whose file also
// holds the collision shapes and the building locators.

#include <cstdint>
#include <string>
#include <vector>

class CBaseStreamInput;
class CGeoMesh;
class CGeoOBBTree;

struct SResModel {
  uint32_t Value = 0;
  uint8_t Kind = 0;
  uint8_t Flags = 0;  // bit 0 selects one of two variants of the same kind
  std::string FileName;
  std::string Second;  // animation; empty for a static model
};

class CResModelList {
 public:
  CResModelList() = default;
  // Stored form: u32 count, then per entry u32 value, byte kind, byte flags,
  // two narrow strings.
  explicit CResModelList(CBaseStreamInput& in);

  const std::vector<SResModel>& GetEntries() const { return m_entries; }

  // First entry of the kind whose flag bit 0 equals the variant; null if none.
  const SResModel* Find(uint8_t kind, uint32_t variant) const;
  // First entry of the kind whose file name has exactly this extension
  // (with the dot, case-sensitive; empty matches a name without one).
  const SResModel* FindByExtension(uint8_t kind, const std::string& extension) const;
  std::string GetName(uint8_t kind) const;
  std::string GetMainName() const { return GetName(1); }
  std::vector<SResModel> Collect(uint32_t variant) const;
  std::vector<SResModel> CollectByExtension(const std::string& extension) const;

  // The shapes of the main model from the mesh cache: collision mesh,
  // collision box tree, placement mesh, placement box tree. Any may be null.
  const CGeoMesh* GetMainMesh() const;
  const CGeoOBBTree* GetMainShape1() const;
  const CGeoMesh* GetMainShape2() const;
  const CGeoOBBTree* GetMainShape3() const;

 private:
  std::vector<SResModel> m_entries;
};
