#pragma once
// The small square pictures of figures on the portrait buttons: the party's
// (built from the campaign data, so they exist off the map too) and single
// entities' (from their visual). Nothing is loaded from files: each
// portrait is rendered into a 128 x 128 cell of a 512 x 512 render target,
// sixteen to a target, when it is first asked for and again when marked
// dirty (the member's equipment changed, the device was re-created).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIEntityGroupButton.h"
#include "res/ResItemSlot.h"
#include "rpg/RPGDataListener.h"

class CDspTexture;
class CGdEntity;
class CRPGData;

// Draws previews into a cell of a target: the visual layer's render
// manager; tests record the calls.
class IGUIPortraitRenderer {
 public:
  virtual ~IGUIPortraitRenderer() = default;
  virtual void RenderEntityOnce(CDspTexture* target, CGdEntity& entity, int32_t x, int32_t y, int32_t width,
                                int32_t height) = 0;
  struct SFigure {
    uint8_t race = 1;
    uint32_t female = 0;
    uint32_t avatar = 0;
    uint16_t heroPosition = 0;
    std::map<uint16_t, CResItemSlot> equipment;  // slots 0 to 8
    uint16_t head = 0;
  };
  virtual void RenderPortrait(CDspTexture* target, const SFigure& figure, int32_t x, int32_t y, int32_t width,
                              int32_t height) = 0;
};

struct SGUIPortrait {
  static constexpr uint32_t kEntityKey = 8;
  uint32_t key = 0;  // party slot 0-7, or kEntityKey
  std::u16string name;
  SGdEntityRef entity;
  float uv[4] = {};     // left, top, right, bottom (top at the larger v)
  float pixels[4] = {};  // x0, y0, x1, y1 in the target
  uint32_t dirty = 1;
  CDspTexture* target = nullptr;
};

class CGUIPortraitManager final : public IGUIPortraitManager, public CRPGDataListener {
 public:
  static constexpr const char* kListenerTag = "CGUIPortraitManager::CGUIPortraitManager";
  static constexpr uint32_t kTargetSize = 512;
  static constexpr uint32_t kCellSize = 128;
  static constexpr uint32_t kPerTarget = 16;

  // `data`: the local player's campaign data (null: no party portraits).
  CGUIPortraitManager(CRPGData* data, std::unique_ptr<IGUIPortraitRenderer> renderer);
  ~CGUIPortraitManager() override;
  CGUIPortraitManager(const CGUIPortraitManager&) = delete;
  CGUIPortraitManager& operator=(const CGUIPortraitManager&) = delete;

  bool GetPartyPortrait(uint32_t slot, CDspTexture*& texture, float uv[4]) override;
  bool GetEntityPortrait(const SGdEntityRef& entity, CDspTexture*& texture, float uv[4]) override;
  // The interface's handle on a party portrait: its index + 1, 0 for none.
  uint32_t GetPartyPortrait(uint32_t slot) override;
  void RenderDirtyPortraits();
  void InvalidateAll();
  void OnSlotChanged(uint32_t container, uint16_t slot) override;

  const std::vector<SGUIPortrait>& GetPortraits() const { return m_portraits; }
  size_t GetTargetCount() const { return m_targets.size(); }

 private:
  SGUIPortrait* FindParty(uint32_t slot);
  SGUIPortrait& Create(uint32_t key);
  std::unique_ptr<CDspTexture> MakeTarget();
  // The portrait's target, made again when the display could not make it;
  // false while it still cannot.
  bool EnsureTarget(const SGUIPortrait& portrait);
  void RenderParty(const SGUIPortrait& portrait);

  std::vector<SGUIPortrait> m_portraits;
  std::vector<std::unique_ptr<CDspTexture>> m_targets;
  CRPGData* m_data;
  std::unique_ptr<IGUIPortraitRenderer> m_renderer;
};
