#pragma once
// The model of a figure that wears what its campaign data says: the body
// armour's body (or a naked default body), head and hair of the head
// record, helmet and hand items on the bones of the animation set, and a
// mount while it rides. The avatar visual owns one; the equipment preview
// builds one on its own node.

#include <cstdint>
#include <map>
#include <vector>

#include "res/ResItemSlot.h"

class CDrwNode;
class CDrwResource;
class CGdFigure;
class CMtlDiffuseSpecularMaskedColorRuntimeData;
class CRPGData;
class CRPGInventoryBase;
class CSkSkeletonPose;
class CVisAnimationSystem;
class CVisFigureBase;
class IDrwRenderScene;
class CResModelList;

using TVisSlotMap = std::map<uint16_t, CResItemSlot>;

namespace visavatar {
inline constexpr const char* kFemaleBody = "base\\gfx\\figures\\hero\\figure_hero_female_body_naked.drs";
inline constexpr const char* kMaleBody = "base\\gfx\\figures\\hero\\figure_hero_male_body_naked.drs";
inline constexpr const char* kIlwenBody = "addon2/gfx/figures/hero/figure_hero_female_body_Ilwen.drs";
inline constexpr uint16_t kIlwenHead = 93;
// Weapon kind of no weapon.
inline constexpr uint8_t kNoWeapon = 6;
}  // namespace visavatar

// Slots 0 to 8 of the campaign figure's equipment (the owner's avatar for
// the avatar, the hero of the figure's hero aspect otherwise); empty
// without an owner or record.
TVisSlotMap CollectFigureEquipment(const CGdFigure& figure);
// The weapon-type byte of the item's first attack (9 as 5); 6 for an empty
// slot, an unknown item or no attack.
uint8_t GetSlotWeaponKind(const CResItemSlot& slot);
// Slot 6's weapon kind, or slot 5's when slot 6 is empty.
uint8_t GetWeaponKindOfSlots(const TVisSlotMap& slots);
uint8_t GetWeaponKindOfEquipment(const CRPGInventoryBase& equipment);

class CVisAvatarModel {
 public:
  // `weaponNodes` may be null (the preview): then none is appended or
  // removed.
  CVisAvatarModel(uint16_t head, const TVisSlotMap& slots, CDrwNode* visual, CVisAnimationSystem* animation,
                  CMtlDiffuseSpecularMaskedColorRuntimeData* teamColor, std::vector<CDrwNode*>* weaponNodes,
                  uint32_t female);
  ~CVisAvatarModel();
  CVisAvatarModel(const CVisAvatarModel&) = delete;
  CVisAvatarModel& operator=(const CVisAvatarModel&) = delete;

  void UpdateSlot(uint16_t slot, const CRPGInventoryBase& equipment, CVisAnimationSystem* animation,
                  std::vector<CDrwNode*>* weaponNodes, CMtlDiffuseSpecularMaskedColorRuntimeData* teamColor,
                  uint32_t female);
  // The script tag of the player's own avatar, whose script effects end
  // when it mounts or gets off.
  static constexpr const char* kPlayerAvatarTag = "pl_HumanAvatar";
  // The campaign avatar's attached entity follows the item (the campaign
  // data is the visual's to tell, not changed by it: see the caller).
  void Mount(CRPGData* data, CVisAnimationSystem* animation, uint32_t item, uint32_t female);
  void Dismount(CRPGData* data, CVisAnimationSystem* animation);
  // Mode 3 (melee): the weapon of slot 6, a bow in slot 5 hidden; mode 2:
  // a bow in slot 5 shown instead of slot 6. Sets the visual's weapon kind.
  void SetWeaponMode(CVisFigureBase& visual, const CRPGInventoryBase& equipment, uint32_t mode);

  // The locator list of the slot's item; null for an empty slot or an
  // unknown item.
  static const CResModelList* GetItemLocators(const CResItemSlot& slot);

  CDrwNode* GetMountNode() const { return m_mount; }
  CDrwNode* GetBodyNode() const { return m_body; }
  CDrwNode* GetHeadNode() const { return m_head; }
  CDrwNode* GetHairNode() const { return m_hair; }
  CDrwNode* GetSlot5Node() const { return m_slot5; }
  CDrwNode* GetSlot6Node() const { return m_slot6; }
  bool IsRiding() const { return m_mount != nullptr; }

 private:
  IDrwRenderScene* Context() const;
  // The effects the scripts started on the player's avatar end.
  void StopAvatarScriptEffects() const;
  CDrwResource* Mesh(const std::string& fileName) const;
  void Decorate(CDrwNode* node, CMtlDiffuseSpecularMaskedColorRuntimeData* teamColor) const;
  void BuildArmourPieces(const CResModelList* armour, CVisAnimationSystem* animation,
                         CMtlDiffuseSpecularMaskedColorRuntimeData* teamColor, bool withOffset);
  // Hangs the hand items on their bones of the pose.
  void HangHands(CVisAnimationSystem* animation, CSkSkeletonPose* pose, bool shield);
  // One effect instance per effect file of the item, on the node.
  void StartItemEffects(const CResModelList& locators, CDrwNode* node) const;
  static void DeleteNode(CDrwNode*& node);

  CDrwNode* m_mount = nullptr;
  CDrwNode* m_body = nullptr;
  CDrwNode* m_head = nullptr;
  CDrwNode* m_hair = nullptr;
  CDrwNode* m_slot5 = nullptr;
  CDrwNode* m_slot6 = nullptr;
  CDrwNode* m_helmet = nullptr;
  uint32_t m_female = 0;
  CDrwNode* m_visual = nullptr;
  // The head's animation set, for getting off.
  uint16_t m_headId = 0;
  // Whether slot 5 holds a shield, kept from the last build of the slot.
  bool m_shield = false;
  bool m_noBodyLogged = false;
};
