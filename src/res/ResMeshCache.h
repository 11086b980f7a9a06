#pragma once
// The collision and placement shapes of model files, loaded once on first
// request and kept for the rest of the run. Every caller gets the same
// objects; a model whose file cannot be read is remembered with empty shapes
// and never tried again.

#include <map>
#include <memory>
#include <string>

#include "base/BaseSingleton.h"

class CGeoMesh;
class CGeoOBBTree;

struct SResShapeSet {
  SResShapeSet();
  SResShapeSet(SResShapeSet&&) noexcept;
  SResShapeSet& operator=(SResShapeSet&&) noexcept;
  ~SResShapeSet();

  std::unique_ptr<CGeoMesh> collisionMesh;
  std::unique_ptr<CGeoOBBTree> collisionTree;
  std::unique_ptr<CGeoMesh> placementMesh;
  std::unique_ptr<CGeoOBBTree> placementTree;
};

class CResMeshCache : public CBaseSingletonT<CResMeshCache> {
 public:
  ~CResMeshCache() override;

  // The shapes of a model, keyed by its name exactly as given (the display
  // resource is the name + ".drs"). Any may be null.
  const CGeoMesh* Get(const std::string& name);
  const CGeoOBBTree* GetCollisionOBBTree(const std::string& name);
  const CGeoMesh* GetPlacementMesh(const std::string& name);
  const CGeoOBBTree* GetPlacementOBBTree(const std::string& name);

  // Reads the four shapes of a name and caches them. Never throws: a shape
  // that cannot be read stays null.
  const SResShapeSet& Load(const std::string& name);

  // An upright box of the footprint and height with open top and bottom,
  // cached under "Generic_" and the two sizes with six decimals.
  const CGeoMesh* GetGeneric(float size, float height);

  size_t GetEntryCount() const { return m_table.size(); }

 private:
  friend class CBaseSingletonT<CResMeshCache>;
  CResMeshCache() = default;

  const SResShapeSet& Find(const std::string& name);

  std::map<std::string, SResShapeSet> m_table;
};
