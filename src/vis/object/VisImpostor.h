#pragma once
// A large static piece of scenery drawn as a stack of textured quads lit by
// spherical-harmonics lighting: one of three layer meshes (1, 5 or 11
// layers) shared by every impostor. It is no part of the scene graph: the
// visual main keeps its impostors apart and draws them every frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dsp/drw/DrwNode.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdEntityListener.h"

class CDspMesh;
class CDspView;
class CGdEntityImpostor;
class CMtlSH4;
struct SDspDrawParams;

class CVisImpostor final : public CDrwNode, public CGdEntityListener {
 public:
  static constexpr const char* kListenerTag = "CVisImpostor::CVisImpostor";
  static constexpr uint32_t kMeshCount = 3;
  static constexpr uint32_t kLayers[kMeshCount] = {1, 5, 11};

  // Vertex of the layer meshes: position as four i16 (w 1), a colour whose
  // alpha carries the layer number, the texture coordinate as two i16.
  struct SImpostorVertex {
    static constexpr uint32_t kFormat = 0x20008002;
    int16_t x, y, z, w;
    uint8_t blue, green, red, alpha;
    int16_t u, v;
  };
  static_assert(sizeof(SImpostorVertex) == 16);

  explicit CVisImpostor(CGdEntityImpostor* entity);
  ~CVisImpostor() override;

  // Draws the layer mesh of the entity's layer choice with the frame's draw
  // parameters (its scene context and lights); nothing when the entity is
  // hidden or gone, or its choice names no mesh (logged once).
  bool Render(CDspView* view, const SDspDrawParams& params);
  // The visual main takes the impostor out of its set (which deletes it).
  void SetOnDestroyed(std::function<void(CVisImpostor*)> handler) { m_onDestroyed = std::move(handler); }
  void OnEntityDestroyed(CGdEntity* entity) override;

  CMtlSH4& GetMaterial() const { return *m_material; }
  const SGdEntityRef& GetRef() const { return m_ref; }
  // The shared mesh of layer choice 0-2, null otherwise or while no
  // impostor lives.
  static CDspMesh* GetLayerMesh(uint32_t choice);
  // The vertices and indices of an n-layer mesh as the shared meshes hold them.
  static void BuildLayers(uint32_t n, std::vector<SImpostorVertex>& vertices, std::vector<uint16_t>& indices);
  static uint32_t GetLivingCount();

 private:
  CGdEntityImpostor* m_entity;
  SGdEntityRef m_ref;
  std::unique_ptr<CMtlSH4> m_material;
  std::function<void(CVisImpostor*)> m_onDestroyed;
  bool m_badChoiceLogged = false;
};
