#pragma once
// The sky's cloud sprites: up to sixteen cloud textures in slots, four cloud
// layers, and the layers' living clouds turned into textured quads in a
// batch renderer every frame, bent down like a dome away from the middle of
// the cloud frame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/DspCloudLayer.h"
#include "ui/UIBatchRenderer.h"

class CCldMaterial;
class CDspTexture;
class CDspView;
class CFastRandom;
class CTrnAtmosphere;
struct SDspDrawParams;

// One corner of a cloud quad, as the cloud material's vertex format reads it.
struct SVisCloudVertex {
  float position[3];
  float blend;      // the layer's blend value
  float shading;    // the product of the cloud's two shading factors
  float zero;
  uint32_t color;   // ARGB: colour x 0.25, alpha
  uint32_t second;  // ARGB: the second colour, alpha 255
  float uv[2];
  uint32_t spare[2];
};
static_assert(sizeof(SVisCloudVertex) == 48, "a cloud vertex is 48 bytes");

class CVisClouds {
 public:
  static constexpr uint32_t kSlots = 16;
  static constexpr uint32_t kLayers = 4;
  static constexpr uint32_t kVertexFormat = 0x38801;
  static constexpr uint32_t kBatchKind = 3;

  // The sky whose ambient colour the layers cover and whose cloud colour
  // and coverage they write (null: composited over black, written nowhere).
  explicit CVisClouds(CTrnAtmosphere* sky = nullptr);
  ~CVisClouds();
  CVisClouds(const CVisClouds&) = delete;
  CVisClouds& operator=(const CVisClouds&) = delete;

  // The slot of a texture file, loaded on the first request; -1 when all
  // sixteen are taken by textures that a layer or a living cloud still uses
  // or that were asked for since the configuration began.
  int32_t GetTextureSlot(const std::string& name);
  // A new reading of the configuration (a weather change reads one over the
  // living layers): from now on a full set of slots gives up the textures
  // nothing uses any more.
  void BeginConfiguration();
  // One frame of `seconds`: the layers in order over the sky's ambient
  // colour, each updated for the camera and covering what lies behind it;
  // the sky gets the colour and coverage of the whole. Visual randomness
  // only: `random` is the visual main's generator.
  SDspCloudComposite Composite(float seconds, const float camera[3], CFastRandom& random);
  // The batches anew from the layers' current clouds.
  void Prepare();
  // The prepared batches into a view, at a brightness, lit by the draw's
  // sun. A glow view keeps its alpha (the glow mask) as it was.
  void Draw(CDspView* view, const SDspDrawParams& params, float brightness);

  CDspCloudLayer& GetLayer(uint32_t index) { return m_layers[index]; }
  const CUIBatchRenderer& GetBatches() const { return m_batches; }
  CUIBatchRenderer& GetBatches() { return m_batches; }
  // The material a slot's batches draw with (null for a free slot).
  CCldMaterial* GetSlotMaterial(uint32_t slot) const;
  void SetCentre(float x, float y, float z);

 private:
  struct SSlot {
    uint32_t uses = 0;
    bool asked = false;  // asked for since the configuration began
    std::unique_ptr<CCldMaterial> material;  // owns the texture
  };
  void AddCloud(uint32_t layer, const SDspCloud& cloud);
  uint32_t FindFreeSlot() const;
  // Frees the slots that were not asked for in this configuration and that
  // no layer's texture and no living cloud refers to.
  void ReleaseUnusedSlots();

  CTrnAtmosphere* m_sky;
  float m_centre[3] = {0, 0, 0};
  SSlot m_slots[kSlots];
  std::map<std::string, uint32_t> m_names;
  CUIBatchRenderer m_batches;
  CDspCloudLayer m_layers[kLayers];
  // A layer's living clouds by height (index), reused every frame.
  std::vector<std::pair<float, size_t>> m_order;
  bool m_badSlotLogged = false;
};
