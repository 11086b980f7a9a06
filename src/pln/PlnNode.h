#pragma once
// One tree in the scene: the shared resource of its tree file, its own tree
// runtime instance (made on the first update, at the node's position then),
// and per frame the draw counts and fades of its branch, frond and leaf
// levels, handed with the resource's meshes to the render list.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dsp/drw/DrwNode.h"
#include "pln/PlnMaterials.h"

class CPlnInstance;
class CPlnMain;
class CPlnResource;
class CPlnWind;

class CPlnNode final : public CDrwNode {
 public:
  // Data records: branches, fronds, leaf levels 0-5, and one holding only
  // the wind arrays.
  static constexpr int kRecords = 9;
  static constexpr int kMaxLeafLevels = 6;

  // `link` hangs the tree below a parent (none: a root node).
  CPlnNode(CPlnMain& main, const std::string& fileName, int seed, CPlnWind* wind, IDrwRenderScene* context,
           CDrwNodeLink* link = nullptr);
  ~CPlnNode() override;

  bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const override;
  // Trees keep their own materials.
  void SetMaterialData(CDspMaterialDynamicData*) override {}
  void SetMaterial(CDspMaterial*) override {}
  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;
  bool Update(CDspView* view) override;

  CPlnResource* GetResource() const { return m_resource; }
  CPlnInstance* GetInstance() const { return m_instance.get(); }
  const CPlnMaterialDynamicData& GetRecord(int i) const { return m_records[static_cast<size_t>(i)]; }

 private:
  CPlnMain& m_main;
  CPlnResource* m_resource;
  CPlnWind* m_wind;
  std::unique_ptr<CPlnInstance> m_instance;
  std::array<CPlnMaterialDynamicData, kRecords> m_records;
};
