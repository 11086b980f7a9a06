/*
 * Shows a display file's mesh in a single flat colour by replacing the mesh's material with one
 * this object owns. The mesh holds only a plain pointer to it, so construction, recolouring and
 * destruction all keep the two in step.
 */
#include "vis/main/VisPreviewObject.h"

#include <iomanip>
#include <sstream>

#include "dsp/DspStdMaterials.h"
#include "vis/scene/VisScene.h"

namespace {
// Flat shaded: no own draw entry, never fog-hidden, no shadow map.
constexpr uint32_t kPreviewClearedFlags = kDrwNodeDrawable | kDrwNodeFogHidden | kDrwNodeShadowMap;
constexpr float kBlack[3] = {0.0f, 0.0f, 0.0f};
}  // namespace

CVisPreviewObject::CVisPreviewObject(CVisScene& scene, const std::string& file)
    : CVisFileNode(&scene, file, 0, CGeoTransform()),
      m_material(std::make_unique<CDspSingleColorMaterial>(kBlack, uint8_t{0})) {
  RemoveFlags(kPreviewClearedFlags);
  // The ghost is no pick target.
  RemoveFlags(kDrwNodeRayTestable);
  // A file that yields no main node leaves nothing to colour; the other methods check for this
  // too.
  if (CDrwNode* mesh = GetMainNode()) mesh->SetMaterial(m_material.get());
}

// Members are destroyed before the base class, so the mesh must let go of the material first.
CVisPreviewObject::~CVisPreviewObject() {
  if (CDrwNode* mesh = GetMainNode()) mesh->SetMaterial(nullptr);
}

void CVisPreviewObject::SetColour(float alpha, float red, float green, float blue, uint32_t useAlpha) {
  const float colour[3] = {red, green, blue};
  // A new material: its draw priority (blended or opaque) follows the alpha.
  auto made = std::make_unique<CDspSingleColorMaterial>(colour, useAlpha ? alpha : 1.0f, uint8_t{0});
  // The mesh switches to the new material before the assignment below frees the old one.
  if (CDrwNode* mesh = GetMainNode()) mesh->SetMaterial(made.get());
  m_material = std::move(made);
}

// The tree entry is moved after the transform is set, so that it follows the new position.
void CVisPreviewObject::SetTransform(const CGeoTransform& transform) {
  SetLocalTransform(transform);
  MoveInTree();
}

std::string CVisPreviewObject::GetDebugText() const {
  const CGeoVector3& p = GetWorldTransform().translation;
  const CGeoBox& b = GetBounds().box[kDrwBoundsDrawn];
  std::ostringstream out;
  out << std::fixed << "PREVIEW OBJECT DEBUG \npos:(" << p.x << "/" << p.y << "/" << p.z << ")\nbbox min:("
      << b.min.x << "/" << b.min.y << "/" << b.min.z << ")\nbbox max:(" << b.max.x << "/" << b.max.y << "/" << b.max.z
      << ")";
  return out.str();
}
