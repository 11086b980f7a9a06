/*
 * Lets a travel stone look for human players' avatars and records it for those who come close
 * enough. The constructors start an every-step trigger, Trigger tests each player in turn, and
 * Claim stores the destination in the player's role-playing data, tells a human player and removes
 * the stone's triggers. The claimed flag goes into savegames but not into maps, so Save and the
 * loading constructor must agree on the mode as well as on the order of the fields.
 */
#include "gd/aspect/GdAspectTravelStone.h"

#include <cmath>
#include <stdexcept>

#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdRPGInteraction.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"

namespace {
void ScheduleCheck(CGdAspectTravelStone* stone) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager())
    triggers->ScheduleEveryStep(stone, CGdAspectTravelStone::kTriggerClaimCheck);
}

// Whether a figure of the player near the stone fights.
bool PlayerFightsNear(const CGdEntityPositioned& stone, uint32_t playerId) {
  CGdSpatialQuery query;
  const CGeoVector3& at = stone.GetWorldPosition();
  // The circle is centred on the stone, not on the avatar, and reaches 1 m past the claim
  // distance, so an avatar fighting at the 14 m limit is still found.
  query.QueryCircle(SGdPoint2{at.x, at.z}, CGdAspectTravelStone::kFightRadius, SGdCategoryMask::Of(kGdCategoryFigure));
  while (CGdEntityPositioned* e = query.Next()) {
    if (!e->IsAlive() || e->GetOwner() != playerId) continue;
    const auto* combat = static_cast<const CGdAspectCombat*>(e->GetAspect(kGdAspectTypeCombat));
    if (combat && combat->IsFighting()) return true;
  }
  return false;
}
}  // namespace

CGdAspectTravelStone::CGdAspectTravelStone(CGdEntity* object) : CGdAspect(object, kGdAspectTypeTravelStone) {
  ScheduleCheck(this);
}

CGdAspectTravelStone::CGdAspectTravelStone(CGdEntity* object, CBaseStreamInputSeekable& in, uint32_t mode,
                                           CGdListenerLoadSaveLoad* load)
    : CGdAspect(object, kGdAspectTypeTravelStone, in, mode, load) {
  const bool map = mode == kGdModeMap;
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error(map ? "CGdAspectTravelStone: map-file wrong version!"
                                 : "CGdAspectTravelStone: save-file wrong version!");
  }
  // A map record holds no claimed value, so m_claimed keeps its initial 0. Reading one in map mode
  // would eat into the target map's text and shift every field after it.
  if (!map) m_claimed = StreamRead<uint32_t>(in);
  StreamReadString(in, m_targetMap);
  StreamReadString(in, m_uiTag);
  StreamReadString(in, m_uiTagHeader);
  // A savegame brings a pending check back with the aspect's triggers.
  if (map) ScheduleCheck(this);
}

void CGdAspectTravelStone::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  if (mode != kGdModeMap) StreamWrite<uint32_t>(out, m_claimed);
  StreamWriteString(out, m_targetMap);
  StreamWriteString(out, m_uiTag);
  StreamWriteString(out, m_uiTagHeader);
}

void CGdAspectTravelStone::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_claimed);
  StreamWriteString(out, m_targetMap);
  StreamWriteString(out, m_uiTag);
  StreamWriteString(out, m_uiTagHeader);
}

void CGdAspectTravelStone::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# AspectTravelStone #\n");
  GdDumpLine(out, "Crc", crc);
  CGdAspect::Dump(out);
  GdDumpLine(out, "Claimed", m_claimed);
  GdDumpLine(out, "TargetMap", m_targetMap);
  GdDumpLine(out, "UITag", m_uiTag);
  GdDumpLine(out, "UITagHeader", m_uiTagHeader);
  out.Write("# \\AspectTravelStone #\n");
}

int CGdAspectTravelStone::Trigger(uint32_t reason) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* stone = dynamic_cast<const CGdEntityPositioned*>(GetOwner());
  if (reason != kTriggerClaimCheck || !registry || !stone) return 1;
  const CGeoVector3& at = stone->GetWorldPosition();
  CGdEntityIterator it(*registry, kGdCategoryPlayer);
  while (CGdEntity* e = it.Next()) {
    auto* player = static_cast<CGdPlayerBase*>(e);
    if (player->IsComputerPlayer() || player->GetAvatarFigure() == 0) continue;
    const auto* avatar = dynamic_cast<const CGdEntityPositioned*>(registry->GetEntity(player->GetAvatarFigure()));
    if (!avatar) continue;
    const float dx = avatar->GetWorldPosition().x - at.x, dz = avatar->GetWorldPosition().z - at.z;
    // Height is ignored. Offsets of 10 and 9 give about 13.5 and pass, 10 and 10 give about 14.1
    // and fail. The negated test also turns away a NaN distance, which a plain "greater than"
    // would let through.
    if (!(std::sqrt(dx * dx + dz * dz) <= kClaimDistance)) continue;
    // Each player is judged by its own figures alone.
    if (PlayerFightsNear(*stone, player->GetId())) continue;
    // The loop goes on after a claim, so several players who qualify in the same step all get the
    // stone. Claim has removed the trigger by then, so no later step looks for more.
    Claim(player);
  }
  return 1;
}

void CGdAspectTravelStone::Claim(CGdPlayerBase* player) {
  m_claimed = 1;
  if (player) {
    if (IGdRPGInteraction* rpg = GdRPGInteraction(player)) {
      CGdIdAdministration* registry = GetGdIdAdministration();
      CGdWorld* world = registry ? registry->GetWorld() : nullptr;
      // The stone is stored under the name of the map it stands on, together with its target;
      // without a world that name is empty.
      rpg->AddTravelStone(world ? world->GetMapName() : std::string(), m_targetMap, m_uiTag, m_uiTagHeader,
                          GdCurrentStep());
    }
    if (auto* human = dynamic_cast<CGdPlayer*>(player)) human->NotifyTravelStoneActivated(GetOwner());
  }
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
}

void CGdAspectTravelStone::SetTargetMap(const std::string& text) {
  // With "Harbor" and "HarborZ" both taken, a request for "Harbor" ends as "HarborZZ".
  std::string candidate = text;
  while (CGdObject::FindTravelStoneByName(candidate)) candidate += "Z";
  m_targetMap = candidate;
}
