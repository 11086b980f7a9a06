#pragma once
// The visual twin of the player's avatar (figure kind 3) and of the heroes
// (kind 2): the model wears what the owner's campaign data says, follows
// its equipment, mounts and dismounts with it, shows the weapon that fits
// the current job and plays the level-up effect. Whether the avatar rides
// is the campaign data's to say; the visual only follows it.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "rpg/RPGDataListener.h"
#include "vis/figure/VisFigureBase.h"

class CRPGData;
class CVisAvatarModel;

namespace visavatar {
inline constexpr const char* kLevelUpEffect = "base\\gfx\\effects\\Effect_Misc_Levelup.xml";
inline constexpr const char* kFemaleSounds = "./base/sound/figure_avatar_female.xml";
inline constexpr const char* kMaleSounds = "./base/sound/figure_avatar_male.xml";
// Mount and dismount events this close (visual frames) to the last change
// are ignored.
inline constexpr uint64_t kMountDebounceFrames = 10;
}  // namespace visavatar

class CVisAvatar final : public CVisFigureBase, public CRPGDataListener {
 public:
  static constexpr const char* kListenerTag = "CVisAvatar::CVisAvatar";

  CVisAvatar(IDrwRenderScene* context, CGdFigure* figure);
  ~CVisAvatar() override;

  // The local player's avatar hides its overlays behind the third-person
  // camera.
  bool Update(CDspView* view) override;
  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnFigureDied(CGdFigure* figure, uint32_t alreadyDead) override;
  void OnJobChainChanged(CGdFigure* figure) override;
  void OnFigurePlaced(CGdFigure* figure, uint32_t value1, uint32_t value2) override;

  void OnAvatarLevelUp(uint16_t level) override;
  void OnAvatarEquipmentChanged(uint16_t slot, CRPGData& data) override;
  void OnEquipmentChanged(uint16_t heroPosition, uint16_t slot, CRPGData& data) override;
  void OnMounted(CRPGData& data, uint32_t item) override;
  void OnDismounted(CRPGData& data) override;

  // Wears what the other visual's campaign figure wears (a script's copy):
  // only the picture changes, and this figure's own next equipment change
  // shows its own item in that slot again.
  void TakeOverEquipment(const CVisAvatar& source);

  bool IsAvatar() const { return m_isAvatar != 0; }
  bool IsShownRiding() const override;
  uint16_t GetHeroId() const { return m_heroId; }
  CVisAvatarModel& GetModel() const { return *m_model; }
  // Whether the next position change is taken over without smoothing.
  bool GetSkipSmoothing() const { return m_skipSmoothing; }

 private:
  // The owner's campaign data, null once the owner is gone.
  CRPGData* OwnerData() const;
  // The campaign figure's equipment this visual wears (avatar or hero).
  const class CRPGInventoryBase* Equipment(CRPGData& data) const;
  void ApplyOverlay(bool bone);
  void PlayIdle();
  void StartEffect(const char* file);
  void EquipmentChanged(uint16_t slot, CRPGData& data, uint32_t female);
  // Shows the slots of the equipment, then the weapon that fits.
  void Wear(const class CRPGInventoryBase& equipment, std::initializer_list<uint16_t> slots, uint32_t female);
  bool MountChangeTooRecent() const;
  uint64_t FrameNow() const;

  std::unique_ptr<CVisAvatarModel> m_model;
  uint32_t m_owner = 0;
  uint32_t m_isAvatar = 0;
  uint16_t m_heroId = 0;
  // The frame of the last mount or dismount (none yet: no debounce).
  uint64_t m_mountChangeFrame = 0;
  bool m_mountChanged = false;
  bool m_skipSmoothing = false;
};
