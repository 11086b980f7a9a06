#include "vis/node/VisFileNode.h"

#include "dsp/DrwResource.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderScene.h"
#include "gd/entity/GdEntityPositioned.h"
#include "res/ResBuildingBase.h"

namespace {

// The drawables' list of the scene's tree.
constexpr uint32_t kDrawList = 0;

// Kinds the file node never hangs below its model: the main model itself
// and the two kinds the building visual places on its own.
bool IsPlacedElsewhere(uint8_t kind) { return kind == 1 || kind == 2 || kind == 3; }

}  // namespace

CVisFileNode::CVisFileNode(IDrwRenderScene* context, const CResBuildingBase& record, uint32_t withLocators,
                           uint32_t animated, const CGeoTransform& transform)
    : CVisNodeBase(context), m_animated(static_cast<int32_t>(animated)) {
  const CResModelList& models = record.GetModels();
  LoadFile(models.GetName(1) + ".drs", animated, withLocators, transform, &models);
}

CVisFileNode::CVisFileNode(IDrwRenderScene* context, const std::string& path, uint32_t animated,
                           const CGeoTransform& transform)
    : CVisNodeBase(context), m_animated(static_cast<int32_t>(animated)) {
  LoadFile(path, animated, 0, transform, nullptr);
}

CVisFileNode::~CVisFileNode() {
  if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, kDrawList);
  SetParentLink(nullptr);
  // The draw nodes go before their meshes: the last use frees a mesh.
  SetMainNode(nullptr);
}

void CVisFileNode::LoadFile(const std::string& path, uint32_t animated, uint32_t withLocators,
                            const CGeoTransform& transform, const CResModelList* locators) {
  CDrwResource* resource = m_meshes.TakeFile(path);
  if (!resource) {
    // Nothing to animate.
    m_animated = 0;
    return;
  }
  auto* link = new CDrwNodeLinkDefault(this);
  CDrwNode* main;
  if (animated && resource->GetSkeleton()) {
    main = new CDrwAnimatedMeshFileNode(resource, GetContext(), link);
  } else {
    main = new CDrwMeshFileNode(resource, GetContext(), link);
    m_animated = 0;
  }
  SetMainNode(main);
  if (withLocators && locators) {
    for (const SResModel& model : locators->Collect(0)) {
      if (IsPlacedElsewhere(model.Kind)) continue;
      // A part whose mesh does not load is left out.
      CDrwResource* part = m_meshes.Take(model.FileName);
      if (part) new CDrwMeshFileNode(part, GetContext(), new CDrwNodeLinkDefault(main));
    }
  }
  SetLocalTransform(transform);
  if (IDrwRenderScene* scene = GetContext()) scene->AddIndexItem(this, kDrawList, GetBounds().box[kDrwBoundsDrawn]);
}

void CVisFileNode::MoveInTree() {
  if (IDrwRenderScene* scene = GetContext()) scene->MoveIndexItem(this, kDrawList, GetBounds().box[kDrwBoundsDrawn]);
}

bool CVisFileNode::Update(CDspView* /*view*/) {
  if (!IsVisFrameDue()) return true;
  MoveInTree();
  // A skinned main node poses itself in the scene traversal, which visits
  // it right after this node.
  MarkVisFrameDone();
  return true;
}

void CVisFileNode::SetTransformFromEntity(const CGdEntityPositioned& entity, uint32_t /*ignored*/) {
  SetLocalTransform(entity.GetTransform());
  MoveInTree();
}
