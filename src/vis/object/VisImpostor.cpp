#include "vis/object/VisImpostor.h"

#include <array>

#include "base/DbgLogger.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspTemplateMesh.h"
#include "dsp/DspView.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/entity/GdIdAdministration.h"
#include "mtl/MtlSH4.h"

namespace {

using TImpostorMesh = CDspTemplateMesh<CVisImpostor::SImpostorVertex>;

// The three layer meshes and the count of living impostors that makes and
// deletes them: display resources of the process, not game state. Their
// vertex and index buffers belong to the device that made them, so the last
// impostor takes the meshes with it and the next display gets its own.
struct SImpostorMeshes {
  std::array<std::unique_ptr<TImpostorMesh>, CVisImpostor::kMeshCount> meshes;
  uint32_t living = 0;
};

SImpostorMeshes& ImpostorMeshes() {
  static SImpostorMeshes meshes;
  return meshes;
}

void FillImpostorMeshes() {
  std::vector<CVisImpostor::SImpostorVertex> vertices;
  std::vector<uint16_t> indices;
  for (uint32_t m = 0; m < CVisImpostor::kMeshCount; ++m) {
    CVisImpostor::BuildLayers(CVisImpostor::kLayers[m], vertices, indices);
    auto& mesh = ImpostorMeshes().meshes[m];
    mesh = std::make_unique<TImpostorMesh>();
    DspFillTemplateMesh(*mesh, vertices, indices);
  }
}

void DeleteImpostorMeshes() {
  for (auto& mesh : ImpostorMeshes().meshes) mesh.reset();
}

}  // namespace

void CVisImpostor::BuildLayers(uint32_t n, std::vector<SImpostorVertex>& vertices, std::vector<uint16_t>& indices) {
  vertices.clear();
  indices.clear();
  constexpr int16_t kFar = 32767;
  for (uint32_t i = 0; i < n; ++i) {
    const auto z = static_cast<int16_t>(n == 1 ? 0 : static_cast<int32_t>(65534 * i / (n - 1)) - 32767);
    const auto alpha = static_cast<uint8_t>(255 * (i + 1) / n);
    const int16_t corners[4][4] = {{-kFar, -kFar, 0, kFar}, {kFar, -kFar, kFar, kFar}, {-kFar, kFar, 0, 0},
                                   {kFar, kFar, kFar, 0}};
    for (const auto& c : corners) vertices.push_back({c[0], c[1], z, 1, 0, 0, 0, alpha, c[2], c[3]});
    const auto first = static_cast<uint16_t>(4 * i);
    indices.insert(indices.end(), {first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 1),
                                   static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                                   static_cast<uint16_t>(first + 3)});
  }
}

CDspMesh* CVisImpostor::GetLayerMesh(uint32_t choice) {
  if (choice >= kMeshCount || ImpostorMeshes().living == 0) return nullptr;
  return ImpostorMeshes().meshes[choice].get();
}

uint32_t CVisImpostor::GetLivingCount() { return ImpostorMeshes().living; }

CVisImpostor::CVisImpostor(CGdEntityImpostor* entity)
    : CDrwNode(nullptr, nullptr), m_entity(entity), m_ref(entity->GetRef()) {
  if (ImpostorMeshes().living++ == 0) FillImpostorMeshes();
  const std::string& name = entity->GetDesc().Name;
  m_material = std::make_unique<CMtlSH4>(name + "_color_depth", name + "_sh4");
  // The layers span +-32767: the size scales them to +-size around the
  // entity's position.
  const float size = entity->GetDesc().Radius > 0.0f ? entity->GetDesc().Radius : 1.0f;
  const float centre[3] = {0, 0, 0}, half[3] = {size, size, size};
  m_material->SetMeshBounds(centre, half);
  entity->AddListener(this, kListenerTag);
}

CVisImpostor::~CVisImpostor() {
  m_material.reset();
  if (--ImpostorMeshes().living == 0) DeleteImpostorMeshes();
  const CGdIdAdministration* registry = m_entity ? GetGdIdAdministration() : nullptr;
  if (registry && registry->GetEntityByRef(m_ref) == m_entity) m_entity->RemoveListener(this);
}

bool CVisImpostor::Render(CDspView* view, const SDspDrawParams& params) {
  if (!view || !m_entity || !m_entity->GetVisible()) return false;
  const SGdImpostorDesc& desc = m_entity->GetDesc();
  CDspMesh* mesh = GetLayerMesh(desc.DrawKind);
  if (!mesh) {
    // The map's choice indexes the three meshes: anything else draws nothing.
    if (desc.DrawKind >= kMeshCount && !m_badChoiceLogged) {
      m_badChoiceLogged = true;
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "VIS", "Impostor \"%s\": layer choice %u is not 0, 1 or 2",
                                           desc.Name.c_str(), desc.DrawKind);
    }
    return false;
  }
  view->SetWorldTransform(desc.Transform);
  return mesh->Render(view, &params, m_material.get(), nullptr, 0);
}

void CVisImpostor::OnEntityDestroyed(CGdEntity* entity) {
  if (entity != m_entity) return;
  m_entity->RemoveListener(this);
  m_entity = nullptr;
  // The handler deletes this impostor: nothing may follow it.
  if (m_onDestroyed) m_onDestroyed(this);
}
