#pragma once
// The simplest visual of the scene: the contents of one display-resource
// file as a static or a skinned mesh node, optionally with the further
// meshes a building record's model list names. It follows no entity by
// itself: its owner places it. Way points, rally-point banners and the
// building preview are built on it.

#include <cstdint>
#include <string>

#include "base/GeoTransform.h"
#include "vis/node/VisMeshUses.h"
#include "vis/node/VisNodeBase.h"
#include "vis/base/VisRoomScene.h"

class CGdEntityPositioned;
class CResBuildingBase;
class CResModelList;

class CVisFileNode : public CVisNodeBase {
 public:
  // The record's first kind-1 model with ".drs" (none: the building dummy);
  // with `withLocators` the record's further models hang below it.
  CVisFileNode(IDrwRenderScene* context, const CResBuildingBase& record, uint32_t withLocators, uint32_t animated,
               const CGeoTransform& transform);
  // The complete file name; no further models.
  CVisFileNode(IDrwRenderScene* context, const std::string& path, uint32_t animated, const CGeoTransform& transform);
  // Leaves the scene's tree and its parent, deletes its draw nodes and gives
  // the meshes back to the manager's cache.
  ~CVisFileNode() override;

  // Once a visual frame: moves the node in the scene's tree. Always true.
  bool Update(CDspView* view) override;
  // The entity's transform as the local one; the second argument is unused.
  virtual void SetTransformFromEntity(const CGdEntityPositioned& entity, uint32_t ignored);

  // Non-zero while the main node is a skinned node (the file has a skeleton).
  int32_t IsAnimated() const { return m_animated; }

 protected:
  // The body of both constructors. A file that cannot be loaded leaves the
  // node without main node, transform or tree entry.
  void LoadFile(const std::string& path, uint32_t animated, uint32_t withLocators, const CGeoTransform& transform,
                const CResModelList* locators);
  // The drawn box into the scene's tree (added when not in it yet).
  void MoveInTree();

  int32_t m_animated;
  // The main mesh and the locator meshes, one use each.
  CVisMeshUses m_meshes{VisServicesOf(GetContext())};
};
