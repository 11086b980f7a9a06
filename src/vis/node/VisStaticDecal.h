#pragma once
// The static ground decal of a building or object: the terrain decal of a
// display resource's decal mesh, hung below the owner; it gives the mesh
// back to the manager's cache when it goes.

#include "trn/TrnDecalNodeStatic.h"

#include <string>

class CDrwResource;
class CTrnMain;
class CVisTerrain;

class CVisStaticDecal final : public CTrnDecalNodeStatic {
 public:
  // Takes over the caller's hold on `resource`.
  CVisStaticDecal(CTrnMain& terrain, CDrwResource& resource, CDrwNode& owner);
  ~CVisStaticDecal() override;

  const CDrwResource* GetResource() const { return m_resource; }

 private:
  CDrwResource* m_resource;
};

// The decal of `file` + ".drs" below `owner`; null without a terrain or a
// mesh of that name.
CVisStaticDecal* VisCreateStaticDecal(CDrwNode& owner, CVisTerrain* terrain, const std::string& file);
