#include "vis/node/VisStaticDecal.h"

#include "dsp/drw/DrwNodeLink.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"

CVisStaticDecal::CVisStaticDecal(CTrnMain& terrain, CDrwResource& resource, CDrwNode& owner)
    : CTrnDecalNodeStatic(terrain, resource, owner.GetContext(), new CDrwNodeLinkDefault(&owner)),
      m_resource(&resource) {}

CVisStaticDecal::~CVisStaticDecal() {
  if (CVisManager* manager = VisServicesOf(GetContext())) manager->ReleaseMeshNode(m_resource);
}
