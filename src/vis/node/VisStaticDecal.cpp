/*
 * Makes a terrain decal from a cached mesh and gives the mesh's use back when the decal is
 * destroyed.
 */
#include "vis/node/VisStaticDecal.h"

#include "dsp/drw/DrwNodeLink.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/view/VisTerrain.h"

CVisStaticDecal::CVisStaticDecal(CTrnMain& terrain, CDrwResource& resource, CDrwNode& owner)
    : CTrnDecalNodeStatic(terrain, resource, owner.GetContext(), new CDrwNodeLinkDefault(&owner)),
      m_resource(&resource) {}

CVisStaticDecal::~CVisStaticDecal() {
  if (CVisManager* manager = VisServicesOf(GetContext())) manager->ReleaseMeshNode(m_resource);
}

CVisStaticDecal* VisCreateStaticDecal(CDrwNode& owner, CVisTerrain* terrain, const std::string& file) {
  CTrnMain* main = terrain ? terrain->GetTerrainMain() : nullptr;
  CVisManager* manager = VisServicesOf(owner.GetContext());
  // Checked before the mesh is requested: a use taken with no decal to hold it would not be given
  // back.
  if (!main || !manager) return nullptr;
  CDrwResource* mesh = manager->CreateMeshNode(file + ".drs");
  return mesh ? new CVisStaticDecal(*main, *mesh, owner) : nullptr;
}
