/*
 * Gives scripts a view of entities and players: campaign records, tags, facings and object types,
 * with null, an empty text or 0 where an entity is not of the fitting kind. A player's variables
 * are reached in steps, from the tag to the entity, to its role-playing record, to the script data
 * inside. Reporting a health change goes the other way, from script to entity, and the name check
 * uses no game state at all.
 */
#include "script/ScriptWorld.h"

#include <cmath>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "rpg/RPGData.h"

CRPGData* ScriptGetPlayerData(CGdEntity* entity, bool clans) {
  if (!entity) return nullptr;
  const uint32_t category = entity->GetCategory();
  // A computer clan passes only when the caller asks for clans; other categories end here before
  // any cast.
  if (category != kGdCategoryPlayer && !(clans && category == kGdCategoryAiClan)) return nullptr;
  auto* player = dynamic_cast<CGdPlayerBase*>(entity);
  if (!player) return nullptr;
  // The cast gives null for a missing record as well as for one of another type.
  return dynamic_cast<CRPGData*>(player->GetRPGData());
}

CRPGScriptData* ScriptFindPlayerVariables(const std::string& tag, bool clans) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  CRPGData* data = ScriptGetPlayerData(registry->GetEntityByScriptTag(tag), clans);
  return data ? &data->GetScriptData() : nullptr;
}

std::string ScriptEntityTag(const CGdEntity& entity) {
  // The cast is unchecked: it relies on the aspect kept under kGdAspectTypeNPCTag being a
  // CGdAspectNPCTag.
  const auto* tag = static_cast<const CGdAspectNPCTag*>(entity.GetAspect(kGdAspectTypeNPCTag));
  return tag ? tag->GetTag() : std::string();
}

float ScriptEntityAngle(const CGdEntity& entity) {
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(&entity);
  if (!positioned) return 0.0f;
  // The first row of a turn about y by a is (cos a, 0, sin a).
  const CGeoMatrix33& r = positioned->GetTransform().rotation;
  // Taking sine and cosine together keeps the quadrant, so the result covers the whole circle from
  // -pi to pi. A quarter turn has m[0][2] = 1 and m[0][0] = 0 and gives about 1.571.
  return std::atan2(r.m[0][2], r.m[0][0]);
}

uint32_t ScriptObjectType(const CGdEntity& entity) {
  const auto* object = entity.GetCategory() == kGdCategoryObject ? dynamic_cast<const CGdObject*>(&entity) : nullptr;
  return object ? object->GetType() : 0;
}

void ScriptNotifyHealthChanged(CGdEntity& entity) {
  // As after a hit by nobody: the portraits, the figures' visuals and the
  // computer players react as they do to damage.
  const SGdDamageList damage = SGdDamageList::Single(1, 0.0f);
  // An entity that is neither figure nor building is passed over without a report.
  if (auto* figure = dynamic_cast<CGdFigure*>(&entity)) {
    figure->NotifyHealthChanged(0, 1, damage, 0);
  } else if (auto* building = dynamic_cast<CGdBuilding*>(&entity)) {
    building->NotifyDamaged(0, 1, damage, 0);
  }
}

bool ScriptIsSafeName(const std::string& name) {
  // Two dots in a row are refused anywhere, so "a..b" fails while "a.b" passes.
  if (name.empty() || name.find("..") != std::string::npos) return false;
  for (const char c : name) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast lets them pass.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}
