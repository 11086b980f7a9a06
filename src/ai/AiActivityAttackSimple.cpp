/*
 * Finds one ground position at a target and holds it until the target's reference is no longer
 * valid. Update searches on each call with a nonzero sector while the stored position is still the
 * zero point; FindPosition picks candidates by the target's category. Save and the stream
 * constructor must keep the same field order, after the base class's part.
 */
#include "ai/AiActivityAttackSimple.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResFactionTables.h"

namespace {
// A null entity, or one without a position, yields a default SAiPoint, since dynamic_cast of a
// null pointer gives null.
SAiPoint GroundOf(const CGdEntity* e) {
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(e);
  return positioned ? SAiPoint{positioned->GetWorldPosition().x, positioned->GetWorldPosition().z} : SAiPoint{};
}
}  // namespace

CAiActivityAttackSimple::CAiActivityAttackSimple(const SGdEntityRef& clan, const SGdEntityRef& target)
    : CAiActivity(clan), m_target(target) {
  m_type = kAiActivityAttackSimple;
}

CAiActivityAttackSimple::CAiActivityAttackSimple(CBaseStreamInput& in) : CAiActivity(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kBlockVersion) {
    throw std::runtime_error("CAiActivityAttackSimple::CAiActivityAttackSimple: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_target.Read(in);
  m_attackPosition.x = StreamRead<float>(in);
  m_attackPosition.z = StreamRead<float>(in);
  m_positionFound = StreamRead<uint32_t>(in);
}

void CAiActivityAttackSimple::Save(CBaseStreamOutput& out) const {
  CAiActivity::Save(out);
  StreamWrite<uint8_t>(out, kBlockVersion);
  m_target.Write(out);
  StreamWrite<float>(out, m_attackPosition.x);
  StreamWrite<float>(out, m_attackPosition.z);
  StreamWrite<uint32_t>(out, m_positionFound);
}

void CAiActivityAttackSimple::WriteCrc(CBaseStreamOutput& out) const {
  CAiActivity::WriteCrc(out);
  StreamWrite<float>(out, m_attackPosition.x);
  StreamWrite<float>(out, m_attackPosition.z);
}

int CAiActivityAttackSimple::Update(uint32_t sector, const SGdEntityRef& /*group*/) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || !registry->IsRefValid(m_target)) return kFinished;
  // A position once found is kept, wherever the target goes.
  if (!AiIsZeroPoint(m_attackPosition)) return kRunning;
  // Reached only while the position is the zero point, so a flag left set by a loaded record is
  // cleared before the search.
  m_positionFound = 0;
  if (sector != 0) FindPosition(sector);
  return kRunning;
}

// Relies on Update having tested the registry first. When no candidate fits, nothing is stored and
// the next Update searches again.
void CAiActivityAttackSimple::FindPosition(uint32_t sector) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  SAiPoint p;
  switch (m_target.category) {
    case kGdCategoryFigure: {
      const SAiPoint at = GroundOf(registry->GetEntity(m_target.id));
      // A figure counts only while it stands in the given sector; until then the activity keeps
      // running without a position.
      if (AiSectorAt(at.x, at.z) == sector) Store(at);
      break;
    }
    case kGdCategoryBuilding:
      if (Entrance(m_target.id, sector, p)) Store(p);
      break;
    case kGdCategoryPlayer: {
      const CGdPlayerBase* player = GdGetPlayerById(m_target.id);
      if (!player) break;
      const uint32_t faction = player->GetFraction();
      // The first hit wins, in a fixed order: entrances of GetFactionTypeId09 buildings, a spot by
      // the avatar, entrances of GetFactionTypeId08 buildings.
      for (uint32_t id : player->GetBuildingsOfType(GetFactionTypeId09(faction))) {
        if (Entrance(id, sector, p)) return Store(p);
      }
      if (const CGdEntity* avatar = player->GetAvatarFigure() ? registry->GetEntity(player->GetAvatarFigure()) : nullptr) {
        if (ReachableSpot(GroundOf(avatar), 5.0f, 0, sector, false, p)) return Store(p);
      }
      for (uint32_t id : player->GetBuildingsOfType(GetFactionTypeId08(faction))) {
        if (Entrance(id, sector, p)) return Store(p);
      }
      break;
    }
    default:
      break;
  }
}
