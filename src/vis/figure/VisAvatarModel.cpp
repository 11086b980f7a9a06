/*
 * Builds the mesh nodes of an avatar or hero and hangs them on the right parent and pose. The
 * constructor works from a slot map and UpdateSlot exchanges one slot later, while Mount and
 * Dismount leave the body parts and hand items in existence and give them new links. On foot,
 * body, head and hair hang directly on the visual; when riding, they hang on a bone of the mount's
 * pose, the animation system's second one. Bones and offsets are asked of the animation system, so
 * its set has to be switched before links are made. Items without a usable mesh leave their field
 * null, and the methods test for that.
 */
#include "vis/figure/VisAvatarModel.h"

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "dsp/DrwResource.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/core/GdServices.h"
#include "res/GtAttack.h"
#include "res/ResHead.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResMain.h"
#include "res/ResModelList.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventoryBase.h"
#include "vis/base/VisAttachedFigures.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSupport.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/figure/VisFigureLinks.h"

namespace {

// These codes serve two lookups: the entry in a model list and the link (bone and offset) in the
// animation system. Code 55, for example, finds the mount's mesh in the item and also the place
// where the rider is hung.
constexpr uint8_t kAvatarKindBody = 5;
constexpr uint8_t kAvatarKindHead = 6;
constexpr uint8_t kAvatarKindLeftHand = 7;
constexpr uint8_t kAvatarKindRightHand = 8;
constexpr uint8_t kAvatarKindHelmet = 9;
constexpr uint8_t kAvatarKindShield = 10;
constexpr uint8_t kAvatarKindHair = 12;
constexpr uint8_t kAvatarKindMount = 55;
// Armour pieces on the shoulders and lower arms, in the order they are hung.
constexpr uint8_t kAvatarArmourKinds[] = {15, 14, 30, 31};

bool IsEmptySlot(const CResItemSlot& slot) { return slot.ItemType == 0 || slot.Count == 0; }

// The result points into the resource data and is not owned by the caller. The table is asked
// before the record is fetched, so an unknown id gives null.
const CResItemEquipment* EquipmentOf(const CResItemSlot& slot) {
  const CResMain* data = CResMain::Instance();
  if (!data || IsEmptySlot(slot) || slot.ItemType != CResItemSlot::kEquipment) return nullptr;
  return data->GetItemEquipmentTable().count(slot.ItemID) ? &data->ItemEquipmentGet(slot.ItemID) : nullptr;
}

const CResItemGenericBase* GenericBaseOf(const CResItemSlot& slot) {
  const CResMain* data = CResMain::Instance();
  if (!data || IsEmptySlot(slot) || slot.ItemType != CResItemSlot::kGeneric) return nullptr;
  const uint32_t base = slot.GenericItem.BaseID;
  // Generic items carry their own data but take models and attacks from the base record named by
  // BaseID.
  return data->ItemGenericBaseExists(base) ? &data->ItemGenericBaseGet(base) : nullptr;
}

// The head-item value that hides the wearer's hair.
uint32_t HidesHair(const CResItemSlot& slot) {
  if (const CResItemEquipment* e = EquipmentOf(slot)) return e->GetUnnamedWord();
  if (const CResItemGenericBase* g = GenericBaseOf(slot)) return g->GetUnnamedWord();
  return 0;
}

const CResHead* HeadRecord(uint16_t head) {
  const CResMain* data = CResMain::Instance();
  return data && data->GetHeadTable().count(head) ? &data->HeadGet(head) : nullptr;
}

// Returns a copy; a slot missing from the map reads as a default-constructed one, so callers need
// no check of their own.
CResItemSlot SlotOf(const TVisSlotMap& slots, uint16_t slot) {
  auto it = slots.find(slot);
  return it == slots.end() ? CResItemSlot() : it->second;
}

// A head without a set name leaves the animation system as it is.
void SetHeadAnimationSet(const CResHead* head, CVisAnimationSystem* animation) {
  // The set name is stored without its extension, which is added here.
  if (head && !head->GetAnimationSet().empty()) VisFigureSetAnimationSet(animation, head->GetAnimationSet() + ".ams");
}

// Tells an item's meshes from its other entries: a name without an extension is a mesh and gets
// ".drs" added by the caller, while ".xml" entries are effects, started by StartItemEffects.
bool HasNoExtension(const std::string& path) { return PathGetExtension(path).empty(); }

}  // namespace

// An empty map means no owner, no campaign data or no such hero; the caller cannot tell these
// apart.
TVisSlotMap CollectFigureEquipment(const CGdFigure& figure) {
  const CGdPlayerBase* player = figure.GetOwner() ? GdGetPlayerById(figure.GetOwner()) : nullptr;
  auto* rpg = player ? dynamic_cast<const CRPGData*>(player->GetRPGData()) : nullptr;
  if (!rpg) return {};
  if (figure.GetTask() == CGdFigure::kTaskAvatar) return rpg->GetAvatar().GetEquipment().GetSlots(0, 9);
  const auto* aspect = static_cast<const CGdAspectHeroFigure*>(figure.GetAspect(kGdAspectTypeHeroFigure));
  const CRPGHero* hero = aspect ? rpg->FindHero(aspect->GetHeroPosition()) : nullptr;
  return hero ? hero->GetEquipment().GetSlots(0, 9) : TVisSlotMap{};
}

uint8_t GetSlotWeaponKind(const CResItemSlot& slot) {
  const CResAttackManager* attacks = nullptr;
  if (const CResItemEquipment* e = EquipmentOf(slot)) attacks = &e->GetAttackManager();
  if (const CResItemGenericBase* g = GenericBaseOf(slot)) attacks = &g->GetAttackManager();
  // The first attack decides the kind and further ones are ignored. An item without attacks counts
  // as no weapon.
  if (!attacks || attacks->GetAttacks().empty()) return visavatar::kNoWeapon;
  uint8_t kind = visavatar::kNoWeapon;
  SetWeaponAnimationCode(kind, attacks->GetAttacks().front().WeaponType);
  return kind;
}

uint8_t GetWeaponKindOfSlots(const TVisSlotMap& slots) {
  const CResItemSlot six = SlotOf(slots, 6);
  // Slot 6 wins whenever it holds something, even an item without attacks; slot 5 is asked when 6
  // is empty. With a bow in 5 and a sword in 6 the result is the sword's kind, and with 6 empty it
  // is the bow's.
  return GetSlotWeaponKind(IsEmptySlot(six) ? SlotOf(slots, 5) : six);
}

// Same rule as GetWeaponKindOfSlots, applied to the live inventory; the two have to be changed
// together, or a figure's kind would depend on which one was asked.
uint8_t GetWeaponKindOfEquipment(const CRPGInventoryBase& equipment) {
  const CResItemSlot six = equipment.GetSlot(6);
  return GetSlotWeaponKind(IsEmptySlot(six) ? equipment.GetSlot(5) : six);
}

const CResModelList* CVisAvatarModel::GetItemLocators(const CResItemSlot& slot) {
  if (const CResItemEquipment* e = EquipmentOf(slot)) return &e->GetModels();
  if (const CResItemGenericBase* g = GenericBaseOf(slot)) return &g->GetModels();
  return nullptr;
}

IDrwRenderScene* CVisAvatarModel::Context() const { return m_visual ? m_visual->GetContext() : nullptr; }

// Null without a manager, so callers test the result before building a node.
CDrwResource* CVisAvatarModel::Mesh(const std::string& fileName) const {
  CVisManager* manager = VisServicesOf(Context());
  return manager ? manager->CreateMeshNode(fileName) : nullptr;
}

void CVisAvatarModel::Decorate(CDrwNode* node, CMtlDiffuseSpecularMaskedColorRuntimeData* teamColor) const {
  VisSetSortBias(*node, 2);
  node->SetMaterialData(reinterpret_cast<CDspMaterialDynamicData*>(teamColor));
}

void CVisAvatarModel::StartItemEffects(const CResModelList& locators, CDrwNode* node) const {
  for (const SResModel& effect : locators.CollectByExtension(".xml")) {
    SVisFigureEffect start;
    start.file = effect.FileName;
    start.source = node;
    VisStartFigureEffect(Context(), start);
  }
}

// Clearing the pointer matters as much as the delete: UpdateSlot takes a null field as the sign
// that the next mesh is the first of its item.
void CVisAvatarModel::DeleteNode(CDrwNode*& node) {
  delete node;
  node = nullptr;
}

CVisAvatarModel::CVisAvatarModel(uint16_t head, const TVisSlotMap& slots, CDrwNode* visual,
                                 CVisAnimationSystem* animation, CMtlDiffuseSpecularMaskedColorRuntimeData* teamColor,
                                 std::vector<CDrwNode*>* weaponNodes, uint32_t female)
    : m_female(female), m_visual(visual), m_headId(head) {
  const CResHead* headRecord = HeadRecord(head);
  // The set is chosen before the pose is created and before any link bone is read from the
  // animation system.
  SetHeadAnimationSet(headRecord, animation);
  const CResItemSlot armourSlot = SlotOf(slots, 7);
  // Remembered beyond the constructor, because HangHands needs it at each change of mount to pick
  // the shield link or the left-hand link.
  m_shield = SlotOf(slots, 5).IsShield();
  const CResModelList* armour = GetItemLocators(armourSlot);
  const SResModel* bodyLocator = armour ? armour->Find(kAvatarKindBody, female & 1) : nullptr;
  std::string bodyFile;
  if (bodyLocator) {
    bodyFile = bodyLocator->FileName + ".drs";
  } else {
    // Without an armour model the default body for the sex is used, and the Ilwen head overrides
    // that choice. These names are used as they stand, whereas the armour's name gets ".drs"
    // added.
    bodyFile = female ? visavatar::kFemaleBody : visavatar::kMaleBody;
    if (head == visavatar::kIlwenHead) bodyFile = visavatar::kIlwenBody;
  }
  CDrwResource* mesh = Mesh(bodyFile);
  // The model then stays without nodes; later calls find null fields and skip them.
  if (!mesh) return;
  IDrwRenderScene* context = Context();
  CSkSkeletonPose* pose = nullptr;
  if (mesh->GetSkeleton()) {
    // Body, head and hair are skinned on this one pose, so they move together.
    pose = VisFigureCreateBodyPose(animation, mesh->GetSkeleton());
    m_body = new CDrwAnimatedMeshFileNodeBase(mesh, pose, context, new CDrwNodeLinkDefault(visual));
  } else {
    m_body = new CDrwMeshFileNode(mesh, context, new CDrwNodeLinkDefault(visual));
  }
  Decorate(m_body, teamColor);
  // Without a skeleton there is no pose to hang parts on: such a body stands alone, with no armour
  // pieces, head, hair or hand items.
  if (!pose) return;
  BuildArmourPieces(armour, animation, teamColor, false);
  if (headRecord) {
    // A part without a name, a mesh or a skeleton is passed over and its field stays null.
    const auto part = [&](uint8_t kind, CDrwNode*& field) {
      const std::string file = headRecord->GetModels().GetName(kind);
      CDrwResource* partMesh = file.empty() ? nullptr : Mesh(file + ".drs");
      if (!partMesh || !partMesh->GetSkeleton()) return;
      field = new CDrwAnimatedMeshFileNodeBase(partMesh, pose, context, new CDrwNodeLinkDefault(visual));
      Decorate(field, teamColor);
    };
    part(kAvatarKindHead, m_head);
    part(kAvatarKindHair, m_hair);
  }
  for (const auto& [slot, item] : slots) {
    if (slot != 1 && slot != 5 && slot != 6) continue;
    const CResModelList* locators = GetItemLocators(item);
    if (!locators) continue;
    // Slot 5 has two links: with a shield it uses code 10, with anything else code 7. Slot 6 uses
    // code 8 and the helmet 9.
    const uint8_t kind = slot == 1   ? kAvatarKindHelmet
                         : slot == 6 ? kAvatarKindRightHand
                         : m_shield  ? kAvatarKindShield
                                     : kAvatarKindLeftHand;
    CDrwNode*& field = slot == 1 ? m_helmet : slot == 6 ? m_slot6 : m_slot5;
    const std::string bone = VisFigureLinkBone(animation, kind);
    const CGeoVector3 offset = VisFigureLinkOffset(animation, kind);
    // The hair is unlinked, not deleted, so that UpdateSlot can hang it again when the helmet
    // changes.
    if (slot == 1 && m_hair && HidesHair(item)) m_hair->SetParentLink(nullptr);
    // The first mesh becomes the slot's field and later ones hang below it. An item with the
    // entries "a", "b.xml" and "c" gives a.drs as the field, c.drs as its child, and b.xml as an
    // effect.
    for (const SResModel& entry : locators->GetEntries()) {
      if (!HasNoExtension(entry.FileName)) continue;
      CDrwResource* itemMesh = Mesh(entry.FileName + ".drs");
      if (!itemMesh) continue;
      CDrwNode* node;
      if (!field) {
        // A link without a bone leaves the mesh with the model, undrawn.
        CDrwNodeLink* link =
            bone.empty() ? nullptr : new CDrwNodeBoneLink(visual, pose, bone, offset.x, offset.y, offset.z);
        node = new CDrwMeshFileNode(itemMesh, context, link);
        field = node;
        // Further meshes are not listed, since they hang below the one that is. The helmet is no
        // weapon and stays out.
        if (slot != 1 && weaponNodes) weaponNodes->push_back(node);
      } else {
        node = new CDrwMeshFileNode(itemMesh, context, new CDrwNodeLinkDefault(field));
      }
      // Effects of the item hang on each of its meshes, in a running game.
      if (GetGdIdAdministration()) StartItemEffects(*locators, node);
      Decorate(node, teamColor);
    }
  }
}

CVisAvatarModel::~CVisAvatarModel() {
  // Children first: armour pieces and second meshes hang below their field.
  DeleteNode(m_slot5);
  DeleteNode(m_slot6);
  DeleteNode(m_helmet);
  DeleteNode(m_hair);
  DeleteNode(m_head);
  DeleteNode(m_body);
  DeleteNode(m_mount);
}

// Hangs the pieces on bones of the current body, so m_body must exist and be skinned on the
// animation system's body pose. No pointer to a piece is kept: they are reached as children of
// m_body and have to be built again after each change of body.
void CVisAvatarModel::BuildArmourPieces(const CResModelList* armour, CVisAnimationSystem* animation,
                                        CMtlDiffuseSpecularMaskedColorRuntimeData* teamColor, bool withOffset) {
  CSkSkeletonPose* pose = VisFigureAnimationBodyPose(animation);
  if (!armour || !m_body || !pose) return;
  for (uint8_t kind : kAvatarArmourKinds) {
    // A piece the armour lacks for this sex is skipped, and the others are still built.
    const SResModel* locator = armour->Find(kind, m_female & 1);
    CDrwResource* mesh = locator ? Mesh(locator->FileName + ".drs") : nullptr;
    if (!mesh) continue;
    // Without the offset a piece sits exactly at its bone.
    const CGeoVector3 offset = withOffset ? VisFigureLinkOffset(animation, kind) : CGeoVector3();
    auto* node = new CDrwMeshFileNode(
        mesh, Context(),
        new CDrwNodeBoneLink(m_body, pose, VisFigureLinkBone(animation, kind), offset.x, offset.y, offset.z));
    Decorate(node, teamColor);
  }
}

// Gives both hand nodes fresh links to the pose passed in. It has to run after a hand node is
// replaced and after the pose they follow changes; empty hands are skipped.
void CVisAvatarModel::HangHands(CVisAnimationSystem* animation, CSkSkeletonPose* pose, bool shield) {
  const auto hang = [&](CDrwNode* node, uint8_t kind) {
    if (!node) return;
    const CGeoVector3 offset = VisFigureLinkOffset(animation, kind);
    node->SetParentLink(
        new CDrwNodeBoneLink(m_visual, pose, VisFigureLinkBone(animation, kind), offset.x, offset.y, offset.z));
  };
  hang(m_slot6, kAvatarKindRightHand);
  hang(m_slot5, shield ? kAvatarKindShield : kAvatarKindLeftHand);
}

void CVisAvatarModel::UpdateSlot(uint16_t slot, const CRPGInventoryBase& equipment, CVisAnimationSystem* animation,
                                 std::vector<CDrwNode*>* weaponNodes,
                                 CMtlDiffuseSpecularMaskedColorRuntimeData* teamColor, uint32_t female) {
  // Only the helmet, the two hands and the body armour are shown: the
  // neck, the rings and slot 8 (a riding item among them) must not take
  // the weapon hand's place.
  if (slot != 1 && slot != 5 && slot != 6 && slot != 7) return;
  // Set before anything is built, because BuildArmourPieces reads the sex from the field and not
  // from a parameter.
  m_female = female;
  IDrwRenderScene* context = Context();
  CSkSkeletonPose* bodyPose = VisFigureAnimationBodyPose(animation);
  if (slot == 7) {
    const CResModelList* armour = GetItemLocators(equipment.GetSlot(7));
    const SResModel* bodyLocator = armour ? armour->Find(kAvatarKindBody, female & 1) : nullptr;
    CDrwResource* mesh = bodyLocator ? Mesh(bodyLocator->FileName + ".drs") : nullptr;
    // Taken when the slot is empty, when the armour has no body for this sex, and when its mesh
    // cannot be had.
    if (!mesh) mesh = Mesh(female ? visavatar::kFemaleBody : visavatar::kMaleBody);
    // The old body goes before the new one is checked, so on failure m_body is null and not a
    // leftover of the previous armour.
    DeleteNode(m_body);
    // A body must be skinned on the current pose: without a mesh or a
    // skeleton the model shows no body rather than a broken one.
    if (!mesh || !mesh->GetSkeleton() || !bodyPose) {
      // One warning per model is enough; without the flag each change of armour could repeat it.
      if (!m_noBodyLogged) {
        m_noBodyLogged = true;
        CDbgLogger::Instance()->LogFormatted(kLogWarn, "VIS", "Avatar model: no skinned body for slot 7 (%s)",
                                             female ? visavatar::kFemaleBody : visavatar::kMaleBody);
      }
    } else {
      m_body = new CDrwAnimatedMeshFileNodeBase(mesh, bodyPose, context, new CDrwNodeLinkDefault(m_visual));
      // A new body starts out linked to the visual itself. For a rider it has to be moved to the
      // mount's bone, where the head and hair already hang.
      if (m_mount) {
        const CGeoVector3 o = VisFigureLinkOffset(animation, kAvatarKindMount);
        m_body->SetParentLink(new CDrwNodeBoneLink(m_visual, VisFigureAnimationSecondPose(animation),
                                                   VisFigureLinkBone(animation, kAvatarKindMount), o.x, o.y, o.z));
      }
      Decorate(m_body, teamColor);
      BuildArmourPieces(armour, animation, teamColor, true);
    }
  } else {
    const CResItemSlot item = equipment.GetSlot(slot);
    // Refreshed before the kind is chosen below, and read again by HangHands at the end.
    if (slot == 5) m_shield = HasShieldInOffHand(equipment);
    const uint8_t kind = slot == 5 ? (m_shield ? kAvatarKindShield : kAvatarKindLeftHand)
                         : slot == 1 ? kAvatarKindHelmet
                                     : kAvatarKindRightHand;
    CDrwNode*& field = slot == 5 ? m_slot5 : slot == 1 ? m_helmet : m_slot6;
    if (slot == 1 && m_hair) {
      if (IsEmptySlot(item) || HidesHair(item) == 0)
        m_hair->SetParentLink(new CDrwNodeLinkDefault(m_visual));
      else
        m_hair->SetParentLink(nullptr);
    }
    if (field) {
      field->SetParentLink(nullptr);
      // The list holds plain pointers, so the node must leave it before it is deleted; the erase
      // also needs the field's value, which DeleteNode clears.
      if (weaponNodes) std::erase(*weaponNodes, field);
      DeleteNode(field);
    }
    const CResModelList* locators = GetItemLocators(item);
    const CGeoVector3 offset = VisFigureLinkOffset(animation, kind);
    const std::string bone = VisFigureLinkBone(animation, kind);
    // For an emptied slot the loop runs over nothing and the field stays null, which is how an
    // item taken off disappears.
    for (const SResModel& entry : locators ? locators->GetEntries() : std::vector<SResModel>{}) {
      if (!HasNoExtension(entry.FileName)) continue;
      CDrwResource* mesh = Mesh(entry.FileName + ".drs");
      if (!mesh) continue;
      if (!field) {
        field = new CDrwMeshFileNode(mesh, context,
                                     new CDrwNodeBoneLink(m_visual, bodyPose, bone, offset.x, offset.y, offset.z));
        StartItemEffects(*locators, field);
        Decorate(field, teamColor);
        if (slot != 1 && weaponNodes) weaponNodes->push_back(field);
      } else {
        auto* node = new CDrwMeshFileNode(mesh, context, new CDrwNodeLinkDefault(field));
        Decorate(node, teamColor);
      }
    }
  }
  // The hand links made above use the body pose. This call replaces them, which moves the hands to
  // the mount's pose for a rider and otherwise keeps them on the body pose.
  HangHands(animation, m_mount ? VisFigureAnimationSecondPose(animation) : bodyPose, m_shield);
}

void CVisAvatarModel::StopAvatarScriptEffects() const {
  if (CVisManager* manager = VisServicesOf(Context())) manager->RemoveNamedEffects(kPlayerAvatarTag);
}

// Puts the model on a mount: it finds the mesh in the item's models and the rider's animation set
// in the attachment table, creates the second pose from the mount's skeleton, and links the rider
// to that pose. The checks on item, mesh entry and set name come before any node or animation is
// touched.
void CVisAvatarModel::Mount(CRPGData*, CVisAnimationSystem* animation, uint32_t item, uint32_t female) {
  // What the scripts hung on the player's avatar would float beside the
  // rider: it ends with every change of mount.
  StopAvatarScriptEffects();
  // Item 0 means no mount: the script effects have ended, and nothing else changes.
  if (item == 0) return;
  const CResMain* data = CResMain::Instance();
  if (!data || !data->GetItemEquipmentTable().count(item)) return;
  const SResModel* locator = data->ItemEquipmentGet(item).GetModels().Find(kAvatarKindMount, female & 1);
  const std::string& set = GetAttachmentAnimationSets().GetAnimationSetName(static_cast<int32_t>(item));
  // Both are needed: the entry names the mount's mesh, the set how the rider sits on it.
  if (!locator || set.empty()) return;
  CDrwResource* mesh = Mesh(locator->FileName + ".drs");
  VisFigureSetAnimationSet(animation, set + ".ams");
  if (!mesh || !mesh->GetSkeleton()) return;
  // Mounted twice without getting off: the first mount goes, and nothing
  // may stay linked to its pose, which the new one replaces.
  if (m_mount) {
    DeleteNode(m_mount);
    for (CDrwNode* node : {m_body, m_head, m_hair})
      if (node) node->SetParentLink(new CDrwNodeLinkDefault(m_visual));
    HangHands(animation, VisFigureAnimationBodyPose(animation), m_shield);
  }
  // Created before the links below, which are built on it.
  CSkSkeletonPose* second = VisFigureCreateSecondPose(animation, mesh->GetSkeleton());
  m_mount = new CDrwAnimatedMeshFileNodeBase(mesh, second, Context(), new CDrwNodeLinkDefault(m_visual));
  VisSetSortBias(*m_mount, 2);
  // Read after the animation set has been switched, so that the place of the rider is the one for
  // this mount.
  const std::string bone = VisFigureLinkBone(animation, kAvatarKindMount);
  const CGeoVector3 o = VisFigureLinkOffset(animation, kAvatarKindMount);
  // The links alone change: the rider's parts stay skinned on the body pose while the mount's bone
  // carries them along.
  for (CDrwNode* node : {m_body, m_head, m_hair})
    if (node) node->SetParentLink(new CDrwNodeBoneLink(m_visual, second, bone, o.x, o.y, o.z));
  HangHands(animation, second, m_shield);
}

// Undoes Mount and can also be called when nothing is mounted, since deleting a null mount does
// nothing and the links are simply made anew.
void CVisAvatarModel::Dismount(CRPGData* data, CVisAnimationSystem* animation) {
  StopAvatarScriptEffects();
  DeleteNode(m_mount);
  // With campaign data the avatar's present head is used; without it, the head the model was built
  // with.
  const uint16_t head = data ? data->GetAvatar().GetHead() : m_headId;
  // The set is switched back before the hands are hung, because their bones and offsets are asked
  // of the animation system.
  SetHeadAnimationSet(HeadRecord(head), animation);
  for (CDrwNode* node : {m_body, m_head, m_hair})
    if (node) node->SetParentLink(new CDrwNodeLinkDefault(m_visual));
  HangHands(animation, VisFigureAnimationBodyPose(animation), m_shield);
}

// Mode 3 brings out the weapon in slot 6, other modes a ranged one in slot 5. With a bow in 5 and
// a sword in 6, mode 3 hides the bow, shows the sword and sets its kind; mode 2 does the reverse.
// With a shield in 5, mode 3 leaves the shield visible, and mode 2 just makes sure slot 6 is
// shown. Flags are switched and links stay, so no node has to be hung again.
void CVisAvatarModel::SetWeaponMode(CVisFigureBase& visual, const CRPGInventoryBase& equipment, uint32_t mode) {
  const auto show = [](CDrwNode* node, bool on) {
    if (!node) return;
    if (on)
      node->AddFlags(kDrwNodeEnabled);
    else
      node->RemoveFlags(kDrwNodeEnabled);
  };
  const bool ranged = HasRangedInOffHand(equipment);
  if (mode == 3) {
    // With nothing hung in slot 5 there is nothing to switch away from; visibility and weapon kind
    // stay as they were.
    if (!m_slot5 || !m_slot5->GetParentLink()) return;
    if (ranged) show(m_slot5, false);
    visual.SetWeaponKind(GetSlotWeaponKind(equipment.GetSlot(6)));
    show(m_slot6, true);
  } else if (ranged) {
    show(m_slot6, false);
    visual.SetWeaponKind(GetSlotWeaponKind(equipment.GetSlot(5)));
    show(m_slot5, true);
  } else {
    // The weapon kind is not touched here: without a ranged weapon there is no second kind to
    // choose.
    show(m_slot6, true);
  }
}
