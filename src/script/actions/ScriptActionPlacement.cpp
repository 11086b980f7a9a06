/*
 * Carries out four script actions on the map, each a flat record of fields addressed by index. A
 * script constructor or a stored record fills the fields, and Execute turns them into a game
 * command or, for the unit kill, works on the entities itself. The indexes used here have to
 * follow the kind strings in the header, since records are read and saved in that same order.
 * Where an action has a target tag, Execute looks the target up first and overwrites the stored
 * coordinates with what it finds.
 */
#include "script/actions/ScriptActionPlacement.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/BaseStream.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdSpatialQuery.h"
#include "script/LuaBind.h"

// Tag is field 4 but is printed first, so the text does not follow the record order. After an
// execution with a target, X and Y show the position found then.
void CScriptActionPlaceObject::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  out.Write("(Tag = '" + S(4) + "', X = " + ScriptActionFixed2(F(1)) + ", Y = " + ScriptActionFixed2(F(2)) +
            ", Angle = " + ScriptActionFixed2(F(3)) + ", ID = " + std::to_string(U(0)) + ", TargetTag = '" + S(5) +
            "')");
}

// A target tag that names no entity ends the action before anything is placed and leaves the
// stored X and Y alone. Script groups are accepted as targets here, unlike in KillAllRTSUnits.
void CScriptActionPlaceObject::Execute() {
  if (!S(5).empty()) {
    float x = 0.0f;
    float y = 0.0f;
    if (!ScriptActionTaggedPosition(S(5), false, x, y)) return;
    // The new position goes into the record itself, so it also changes what Save and WriteCrc
    // write from now on.
    SetFloat(1, x).SetFloat(2, y);
  }
  CGdCommandsScript::DoCmdScriptPlaceObject(U(0), {F(1), F(2)}, F(3), S(4));
}

void CScriptActionChangeObject::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  out.Write("(Tag = '" + S(0) + "', X = " + ScriptActionFixed2(F(2)) + ", Y = " + ScriptActionFixed2(F(3)) +
            ", Angle = " + ScriptActionFixed2(F(4)) + ", ID = " + std::to_string(U(1)) + ")");
}

void CScriptActionChangeObject::Execute() {
  CGdCommandsScript::DoCmdScriptChangeObject(S(0), U(1), {F(2), F(3)}, F(4));
}

// The text and checksum name both fields, as every other action does.
void CScriptActionResurrect::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  out.Write("(Player = '" + S(0) + "', Hero = '" + S(1) + "')");
}

void CScriptActionResurrect::Execute() {
  // Both tags are needed; with either one empty no command is issued.
  if (!S(0).empty() && !S(1).empty()) CGdCommandsScript::DoCmdScriptResurrect(S(0), S(1));
}

void CScriptActionKillAllRTSUnits::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  out.Write("(Player = '" + S(0) + " Coord = " + ScriptActionFixed2(F(1)) + "/" + ScriptActionFixed2(F(2)) +
            " Range = " + ScriptActionFixed2(F(3)) + "')");
}

void CScriptActionKillAllRTSUnits::Execute() {
  float x = 0.0f;
  float y = 0.0f;
  // A failed lookup does not end the action: the circle then lies around the coordinates already
  // in fields 1 and 2.
  if (!S(4).empty() && ScriptActionTaggedPosition(S(4), true, x, y)) SetFloat(1, x).SetFloat(2, y);
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* player = registry ? registry->GetEntityByScriptTag(S(0)) : nullptr;
  // A player found also proves that the registry exists, which the loop below relies on.
  if (!player) return;
  CGdSpatialQuery query;
  query.QueryCircle({F(1), F(2)}, F(3), SGdCategoryMask::Of(kGdCategoryFigure));
  // Ids first: a death may change what the query's entities are.
  std::vector<uint32_t> ids;
  while (CGdEntityPositioned* e = query.Next()) ids.push_back(e->GetId());
  for (uint32_t id : ids) {
    // Each id is looked up again because an earlier hit in this loop may have changed the entity;
    // the cast gives null for null and for anything that is no figure.
    auto* figure = dynamic_cast<CGdFigure*>(registry->GetEntity(id));
    if (!figure || figure->GetOwner() != player->GetId() || !figure->IsAlive()) continue;
    if (figure->GetUnitKind() != CResUnitID::kKindRTS || !figure->IsAttackable()) continue;
    // The kill goes through TakeDamage with a single entry of kDamage, and the list is built anew
    // for each figure.
    SGdDamageList damage;
    damage.damage.push_back({3, kDamage});
    figure->TakeDamage(0, 1, damage);
  }
}

std::unique_ptr<CScriptAction> CreateScriptActionPlacement(uint32_t type, CBaseStreamInput& in) {
  switch (type) {
    case CScriptActionPlaceObject::kType:
      return std::make_unique<CScriptActionPlaceObject>(in);
    case CScriptActionChangeObject::kType:
      return std::make_unique<CScriptActionChangeObject>(in);
    case CScriptActionResurrect::kType:
      return std::make_unique<CScriptActionResurrect>(in);
    case CScriptActionKillAllRTSUnits::kType:
      return std::make_unique<CScriptActionKillAllRTSUnits>(in);
    default:
      // An unknown type returns without reading from the stream.
      return nullptr;
  }
}

void ScriptBindPlacementActions(CLuaBindings& b) {
  using S = std::string;
  using U = uint32_t;
  b.Class<CScriptActionPlaceObject>("CScriptActionPlaceObject")
      .Base<CScriptAction>()
      .Constructor<U, float, float, float, S>([](U id, float x, float y, float angle, const S& tag) {
        // TargetTag stays empty in this form, so Execute uses the x and y given.
        auto a = std::make_unique<CScriptActionPlaceObject>();
        a->Set(0, id).SetFloat(1, x).SetFloat(2, y).SetFloat(3, angle).Set(4, tag);
        return a;
      })
      .Constructor<U, S, float, S>([](U id, const S& target, float angle, const S& tag) {
        // X and Y stay zero until the first Execute finds the target; the text and checksum show
        // zeros until then.
        auto a = std::make_unique<CScriptActionPlaceObject>();
        a->Set(0, id).SetFloat(3, angle).Set(4, tag).Set(5, target);
        return a;
      });
  b.Class<CScriptActionChangeObject>("CScriptActionChangeObject")
      .Base<CScriptAction>()
      .Constructor<S, U, float, float, float>([](const S& tag, U id, float x, float y, float angle) {
        auto a = std::make_unique<CScriptActionChangeObject>();
        a->Set(0, tag).Set(1, id).SetFloat(2, x).SetFloat(3, y).SetFloat(4, angle);
        return a;
      });
  b.Class<CScriptActionResurrect>("CScriptActionResurrect")
      .Base<CScriptAction>()
      .Constructor<S, S>([](const S& player, const S& hero) {
        auto a = std::make_unique<CScriptActionResurrect>();
        a->Set(0, player).Set(1, hero);
        return a;
      });
  b.Class<CScriptActionKillAllRTSUnits>("CScriptActionKillAllRTSUnits")
      .Base<CScriptAction>()
      .Constructor<S, float, float, float>([](const S& player, float x, float y, float range) {
        auto a = std::make_unique<CScriptActionKillAllRTSUnits>();
        a->Set(0, player).SetFloat(1, x).SetFloat(2, y).SetFloat(3, range);
        return a;
      })
      .Constructor<S, S, float>([](const S& player, const S& target, float range) {
        // The range is field 3 and the target field 4, the reverse of the argument order.
        auto a = std::make_unique<CScriptActionKillAllRTSUnits>();
        a->Set(0, player).SetFloat(3, range).Set(4, target);
        return a;
      });
}
