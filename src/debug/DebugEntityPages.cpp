// The Figure, Object, Building, Resource and Combat pages of the game overlay.
#include <cmath>
#include <iomanip>
#include <sstream>

#include "debug/DebugMythbinder2Main.h"
#include "debug/DebugPageHelpers.h"
#include "dsp/drw/DrwNode.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectBuildingBuild.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectFollower.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "res/GtAttack.h"
#include "res/ResMain.h"
#include "res/ResUnitID.h"
#include "res/ResUnitRTS.h"
#include "vis/base/VisTime.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/node/VisNode.h"

CGdEntity* DebugEntityOf(CDrwNode* node) {
  // The cast gives null for a null node as well as for a node that is no CVisNode, so callers need
  // only test the result.
  const auto* twin = dynamic_cast<const CVisNode*>(node);
  return twin ? twin->GetEntity() : nullptr;
}

std::string DebugFixed2(const CGeoVector3& v) {
  std::ostringstream s;
  // Two decimals for every component: 12.3456 prints as 12.35. The stream is local, so the format
  // does not leak into the caller's text.
  s << std::fixed << std::setprecision(2) << v.x << "/" << v.y << "/" << v.z;
  return s.str();
}

std::string DebugDefault(const CGeoVector3& v) {
  std::ostringstream s;
  // Default stream format, six significant digits: 123.456789 prints as 123.457, and from a
  // million up the exponent form appears.
  s << v.x << "/" << v.y << "/" << v.z;
  return s.str();
}

namespace {
// Looks an aspect up by type number and checks its class. The result is null when the entity has
// no such aspect or when it is not a T, so `type` and T must be given as a matching pair.
template <class T>
const T* AspectOf(const CGdEntity& entity, uint16_t type) {
  return dynamic_cast<const T*>(entity.GetAspect(type));
}

std::string NpcTag(const CGdEntity& entity) {
  const auto* tag = AspectOf<CGdAspectNPCTag>(entity, kGdAspectTypeNPCTag);
  return tag ? tag->GetTag() : std::string();
}

// The fractional part of the visual clock in steps: how far drawing is
// between two simulation steps.
float VisTimeFraction() {
  const CVisTime* time = CVisTime::Instance();
  // Without a clock the fraction is 0, as if drawing stood exactly on a step.
  if (!time) return 0.0f;
  const float t = time->GetStepTime();
  // floor keeps the result from 0 up to but below 1: a step time of 12.75 gives 0.75.
  return t - std::floor(t);
}

// The collision mesh of an entity, null without one.
const CGeoMesh* CollisionMeshOf(const CGdEntity& entity) {
  // The cast is to the mesh kind of collision aspect; an entity whose collision aspect is of
  // another class has no mesh to draw.
  const auto* collision = dynamic_cast<const CGdAspectCollisionMesh*>(entity.GetAspect(kGdAspectTypeCollision));
  return collision ? collision->GetMesh() : nullptr;
}

// The caption brings the opening bracket and this function the closing one: "(h-max:" with maximum
// 100 and current 80 gives "(h-max:100 / 80)". Without an aspect the caption is dropped too, so
// only the order of the lines tells health from mana.
void AttributeLine(std::ostringstream& s, const char* caption, const CGdAspectAttributesBase* a) {
  if (a)
    s << caption << a->GetMaximum() << " / " << a->GetCurrent() << ")\n";
  else
    s << "(0 / 0)\n";
}

// The index is the page's value: each entry must stay in step with the case of the same number in
// PageFigure, and the array's length with the range check there.
const char* const kFigureNames[22] = {"ID",
                                      "ResId, ResCategory",
                                      "Position",
                                      "Job/Start/Stop/IsFighting\nChainqueue",
                                      "Health",
                                      "Owner",
                                      "Level",
                                      "Wait Flag",
                                      "Team",
                                      "NPCTag",
                                      "Follower",
                                      "GD Bounding Box",
                                      "DRW Bounding Box",
                                      "DRW Picking Bounding Box",
                                      "Animation Debug",
                                      "Job & WeaponType",
                                      "Balance Info",
                                      "Shadow State",
                                      "Pathing Modes",
                                      "Radius Type:",
                                      "attached spells:",
                                      "attached abilities:"};
}  // namespace

// Prints the title of the chosen view, then handles each visible figure in a callback. Cases that
// build text in `s` break to the shared print at the end; cases that draw a box, print a number or
// have nothing to show return. A return inside the callback ends only that figure's turn.
void CDebugMythbinder2Main::PageFigure(CDspView* view) {
  // A value past either end goes to the first view, so stepping down from 0 does not wrap to the
  // last one. This must run before the value indexes kFigureNames.
  if (GetValue() > 21 || GetValue() < 0) SetValue(0);
  const int32_t value = GetValue();
  PrintText(view, std::string("Debug - Figure: ") + kFigureNames[value], 0.0f, 0.0f, true);
  ForEachVisibleEntity(view, kGdCategoryFigure, [&](const CGdEntity& entity, CDrwNode& node) {
    const auto* figure = dynamic_cast<const CGdFigure*>(&entity);
    if (!figure) return;
    float x = 0.0f, y = 0.0f;
    // The label hangs at the drawn position, not the simulated one. A figure whose position cannot
    // be converted is skipped altogether, box views included.
    if (!GroundToScreen(view, node.GetWorldTransform().translation, x, y)) return;
    const auto print = [&](const std::string& text) { PrintText(view, text, x, y, false); };
    // Null when the node is no figure visual; the cases that use it test it and leave out their
    // lines or show 0.
    const auto* visual = dynamic_cast<const CVisFigureBase*>(&node);
    const CGdAspectCombat* combat = figure->GetAspectCombat();
    std::ostringstream s;
    switch (value) {
      case 0:
        // The number travels as a float, which holds whole numbers exactly up to 16777216.
        PrintNumber(view, float(figure->GetId()), x, y, false);
        return;
      case 1:
        s << "(" << figure->GetUnitId() << "/" << figure->GetUnitKind() << ")";
        break;
      case 2:
        // GD is the entity's own position, VIS the position of the node that draws it, so a gap
        // between simulation and drawing can be read off.
        s << "GD(" << DebugFixed2(figure->GetTransform().translation) << ")\nVIS("
          << DebugFixed2(node.GetWorldTransform().translation) << ")";
        break;
      case 3: {
        const CGdJobManager& jobs = figure->GetJobManager();
        const CGdJobChain* chain = jobs.GetCurrentJobChain();
        // A figure may have no chain, or a chain without a current job; the three job fields are
        // then left out and the line begins with the slash of the fighting field.
        if (const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr)
          s << job->GetType() << "/" << job->GetStartStep() << "/" << job->GetEndStep();
        // 0x0C covers bits 4 and 8, the states PageCombat labels "Agg" and "Wai". With job type 7
        // from step 120 to 135 and bit 4 set, the line reads 7/120/135/1; N means no combat
        // aspect.
        if (combat)
          s << "/" << ((combat->GetStateFlags() & 0x0C) ? 1 : 0);
        else
          s << "/N";
        s << "\n";
        // Lists chain types from index 1 on; chain 0 is left out.
        for (size_t i = 1; i < jobs.GetChainCount(); ++i) s << jobs.GetChain(i)->GetType() << "/";
        // NC stands for combat switched off as well as for no combat aspect at all.
        s << (combat && combat->IsOn() ? "C" : "NC");
        break;
      }
      case 4:
        AttributeLine(s, "(h-max:", figure->GetAspectHealth());
        AttributeLine(s, "(m-max:", figure->GetAspectMana());
        break;
      case 5:
        PrintNumber(view, float(figure->GetOwner()), x, y, false);
        return;
      case 6:
        s << figure->GetLevel();
        break;
      case 7: {
        const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
        const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
        // The wait flag is shown only during a job of type 2; any other figure gets no text.
        if (!job || job->GetType() != 2) return;
        s << ((figure->GetFlags() & 0x10) ? "wait flag set." : "wait flag unset.");
        break;
      }
      case 8:
        // The cast makes the stream print a number; a byte-sized team would otherwise come out as
        // a character.
        s << uint32_t(figure->GetTeam());
        break;
      case 9:
        s << NpcTag(*figure);
        break;
      case 10:
        s << figure->GetId() << "\n";
        if (const auto* f = AspectOf<CGdAspectFollower>(*figure, kGdAspectTypeFollower))
          s << f->GetMaster() << " / " << f->GetChased();
        else
          s << "-";
        break;
      case 11:
        DrawEntityBox(*figure);
        return;
      case 12:
        // Node bounds are passed with a default transform, while the collision meshes on the other
        // pages are drawn with the entity's own.
        DrawBox(node.GetBounds().box[kDrwBoundsDrawn], CGeoTransform());
        return;
      case 13:
        DrawBox(node.GetBounds().box[kDrwBoundsReference], CGeoTransform());
        return;
      case 14: {
        // A star marks a set flag, a plus an unset one.
        const auto flag = [](bool on) { return on ? "*" : "+"; };
        // Applies to the angle, the animation fraction and the walked distance below; the
        // positions arrive as text already formatted by DebugFixed2.
        s << std::fixed << std::setprecision(2);
        if (visual)
          s << "OnJobChange " << flag(visual->IsJobChangePending()) << "\nOnMove " << flag(visual->HasMoved()) << "\n";
        s << "GDpos(" << DebugFixed2(figure->GetTransform().translation) << ")\nVISpos("
          << DebugFixed2(node.GetWorldTransform().translation) << ")";
        if (visual) {
          s << "\nVISlast(" << DebugFixed2(visual->GetPreviousPosition()) << ")\nVISnext("
            << DebugFixed2(visual->GetCurrentPosition()) << ")";
        }
        // 57.2958 is 180 divided by pi, so the yaw is shown in degrees: 1.5708 gives 90.00. The
        // object and building pages print the yaw unconverted.
        s << "\nGDangle " << figure->GetYaw() * 57.2958f;
        if (visual) {
          // Shows the part of the current step still to come: a clock fraction of 0.25 prints as
          // 0.75.
          s << "\nanim(" << visual->GetAnimationJob() << "/" << 1.0f - VisTimeFraction() << ")\nnum JAS "
            << visual->CountAnimationNodes() << " num Exp " << visual->CountAnimationElements() << "\nwalkDistance "
            << visual->GetWalkedDistance();
        }
        break;
      }
      case 15: {
        const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
        const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
        // 0 stands for no current job and for a node without a figure visual, so it cannot be told
        // from a real type or kind 0.
        s << "job:" << (job ? job->GetType() : 0) << "\nweaponType:" << uint32_t(visual ? visual->GetWeaponKind() : 0);
        break;
      }
      case 16: {
        // Each block writes its line only when the aspect is there, so the text is shorter for
        // figures that lack one. Current comes before maximum here, the reverse of the health
        // view.
        if (const auto* h = figure->GetAspectHealth()) s << "health:" << h->GetCurrent() << "/" << h->GetMaximum() << "\n";
        if (const auto* m = figure->GetAspectMana()) s << "mana:" << m->GetCurrent() << "/" << m->GetMaximum() << "\n";
        if (const auto* ac = AspectOf<CGdAspectArmorClass>(*figure, kGdAspectTypeArmorClass))
          s << "ac:" << ac->GetCurrent() << "/" << ac->GetMaximum() << "\n";
        // The base list: the effective one is rebuilt on reading, which the
        // overlay must not do to the game. The manager is reached through a
        // non-const accessor only; nothing is changed.
        for (const CGtAttack& a : const_cast<CGdFigure*>(figure)->GetAttackManager().GetBaseAttacks()) {
          s << "attack:" << a.Range[0] << "/" << a.Range[1] << "\n";
          // The damage entries follow the range line of the attack they belong to, so the order of
          // the lines is what groups them.
          for (const SGtAttackDamage& d : a.Damage)
            s << "damage:" << d.DamageType << " min:" << d.MinDamage << " max:" << d.MaxDamage << "\n";
        }
        if (const auto* memory = AspectOf<CGdAspectSpellMemory>(*figure, kGdAspectTypeSpellMemory)) {
          s << "spell : ";
          for (const auto& [spell, entry] : memory->GetSpells()) s << spell << ", ";
          s << "\n";
        }
        s << "level: " << figure->GetLevel() << "\n";
        // What a real-time unit costs (heroes and avatars are not bought).
        if (figure->GetUnitKind() == CResUnitID::kKindRTS && figure->GetTask() != CGdFigure::kTaskHero &&
            figure->GetTask() != CGdFigure::kTaskAvatar && CResMain::HasInstance()) {
          const CResMain* data = CResMain::Instance();
          // The record is fetched only after its existence is confirmed; a unit id without one
          // simply shows no costs.
          if (data && data->UnitExistsRTS(figure->GetUnitId())) {
            for (const SResCost& cost : data->UnitGetRTS(figure->GetUnitId()).GetCosts())
              s << cost.Resource << " amount: " << cost.Amount << "\n";
          }
        }
        break;
      }
      case 17:
        // Looked up by type and then checked by class; a figure without the ability still gets a
        // line, so "not shadow" differs from a figure that was skipped.
        if (const auto* shadow =
                dynamic_cast<const CGdAbilityShadowCreature*>(figure->GetAbility(CGdAbilityShadowCreature::kType)))
          s << "is Shadow: " << (shadow->IsOwnerShadowed() ? 1 : 0) << "\nis Seen: " << shadow->GetState();
        else
          s << "not shadow";
        break;
      case 18:
        // This view has a title but nothing to show per figure.
        return;
      case 19:
        s << uint32_t(figure->GetRadiusClass()) << " / " << figure->GetCylinderRadius();
        break;
      case 20:
        // A figure without entries yields an empty string, which is still passed to the shared
        // print.
        for (const SGdSpellEntry& e : figure->GetSpellList()) s << "(" << e.spellId << "/" << e.spellEntityId << ")";
        break;
      case 21:
        for (const CGdAbilityBase* a : figure->GetAbilities()) s << a->GetType() << "/";
        break;
      default:
        return;
    }
    print(s.str());
  });
}

// Works like PageFigure, but PrintAtEntity and PrintNumberAtEntity are handed the entity and no
// screen position is worked out here. The box and mesh views therefore do not depend on a screen
// conversion.
void CDebugMythbinder2Main::PageObject(CDspView* view) {
  static const char* const kNames[7] = {"ID", "Position", "NPCTag", "BoundingBox", "Collision Mesh", "DrwBoundingBox",
                                        "Type"};
  // The upper bound is the last index of kNames; a new view needs a name, a case and a higher
  // bound together.
  if (GetValue() > 6 || GetValue() < 0) SetValue(0);
  const int32_t value = GetValue();
  PrintText(view, std::string("Debug - Object: ") + kNames[value], 0.0f, 0.0f, true);
  ForEachVisibleEntity(view, kGdCategoryObject, [&](const CGdEntity& entity, CDrwNode& node) {
    // The visit selects by category and the cast confirms the class; an entity that fails it is
    // passed over.
    const auto* object = dynamic_cast<const CGdObject*>(&entity);
    if (!object) return;
    std::ostringstream s;
    switch (value) {
      case 0:
        PrintNumberAtEntity(view, entity, float(entity.GetId()));
        return;
      case 1:
        s << "(" << DebugDefault(object->GetTransform().translation) << ")" << " angle:" << object->GetYaw();
        break;
      case 2:
        s << NpcTag(entity);
        break;
      case 3:
        DrawEntityBox(entity);
        return;
      case 4:
        // The mesh is placed by the object's own transform; an object without a mesh draws
        // nothing.
        if (const CGeoMesh* mesh = CollisionMeshOf(entity)) DrawGeometry(*mesh, object->GetTransform());
        return;
      case 5:
        DrawBox(node.GetBounds().box[kDrwBoundsDrawn], CGeoTransform());
        return;
      case 6:
        s << object->GetType();
        break;
      default:
        return;
    }
    PrintAtEntity(view, entity, s.str());
  });
}

// The same scheme for resource deposits. No view needs the drawing node, so the callback leaves
// that parameter unnamed.
void CDebugMythbinder2Main::PageResource(CDspView* view) {
  static const char* const kNames[10] = {"Good",       "ID",          "Position",    "AmountCurrent", "AmountAvailable",
                                         "WorkerIncoming", "WorkerList", "BoundingBox", "CollisionMesh", "Type"};
  if (GetValue() > 9 || GetValue() < 0) SetValue(0);
  const int32_t value = GetValue();
  PrintText(view, std::string("Debug - Resource: ") + kNames[value], 0.0f, 0.0f, true);
  ForEachVisibleEntity(view, kGdCategoryObjectResource, [&](const CGdEntity& entity, CDrwNode&) {
    const auto* deposit = dynamic_cast<const CGdObjectResource*>(&entity);
    if (!deposit) return;
    std::ostringstream s;
    switch (value) {
      case 0:
        PrintNumberAtEntity(view, entity, float(deposit->GetGood()));
        return;
      case 1:
        PrintNumberAtEntity(view, entity, float(entity.GetId()));
        return;
      case 2:
        s << "(" << DebugDefault(deposit->GetTransform().translation) << ")";
        break;
      case 3:
        PrintNumberAtEntity(view, entity, float(deposit->GetResourceAmountCurrent()));
        return;
      case 4:
        // The view titled AmountAvailable shows the free amount, a separate query from the current
        // amount in the view before it.
        PrintNumberAtEntity(view, entity, float(deposit->GetResourceAmountFree()));
        return;
      case 5:
        PrintNumberAtEntity(view, entity, float(deposit->GetIncoming()));
        return;
      case 6:
        s << "<";
        // One worker id per line inside the brackets; a deposit without workers prints "<>", so an
        // empty list can still be seen.
        for (uint32_t worker : deposit->GetWorkerList()) s << worker << "\n";
        s << ">";
        break;
      case 7:
        DrawEntityBox(entity);
        return;
      case 8:
        if (const CGeoMesh* mesh = CollisionMeshOf(entity)) DrawGeometry(*mesh, deposit->GetTransform());
        return;
      case 9:
        s << deposit->GetType();
        break;
      default:
        return;
    }
    PrintAtEntity(view, entity, s.str());
  });
}

// The same scheme for buildings, with numbers going through PrintNumberAtEntity and text through
// `s`. The views that show attributes share the `triple` helper.
void CDebugMythbinder2Main::PageBuilding(CDspView* view) {
  static const char* const kNames[14] = {"ID",
                                         "Position",
                                         "Owner",
                                         "Type",
                                         "AC (Base/Current/Buff)",
                                         "Health (Base/Current/Buff)",
                                         "Level",
                                         "Build Up",
                                         "GD Bounding Box",
                                         "Drw Bounding Box",
                                         "DRW Picking Bounding Box",
                                         "Rally Point",
                                         "Locator",
                                         "Collision Mesh"};
  if (GetValue() > 13 || GetValue() < 0) SetValue(0);
  const int32_t value = GetValue();
  PrintText(view, std::string("Debug - Building: ") + kNames[value], 0.0f, 0.0f, true);
  ForEachVisibleEntity(view, kGdCategoryBuilding, [&](const CGdEntity& entity, CDrwNode& node) {
    const auto* building = dynamic_cast<const CGdBuilding*>(&entity);
    if (!building) return;
    std::ostringstream s;
    // Writes base, current and buff in the order the view titles announce, for example "(100 / 80
    // / 5)", or the given text when the aspect is null.
    const auto triple = [&](const CGdAspectAttributesBase* a, const char* missing) {
      if (a)
        s << "(" << a->GetBase() << " / " << a->GetCurrent() << " / " << a->GetBuff() << ")";
      else
        s << missing;
    };
    switch (value) {
      case 0:
        PrintNumberAtEntity(view, entity, float(entity.GetId()));
        return;
      case 1:
        s << "(" << DebugDefault(building->GetTransform().translation) << " / A: " << building->GetYaw() << ")";
        break;
      case 2:
        PrintNumberAtEntity(view, entity, float(building->GetOwner()));
        return;
      case 3:
        PrintNumberAtEntity(view, entity, float(building->GetTypeId()));
        return;
      case 4:
        triple(AspectOf<CGdAspectArmorClass>(entity, kGdAspectTypeArmorClass), "no ac aspect");
        break;
      case 5:
        triple(building->GetAspectHealth(), "no health aspect");
        break;
      case 6:
        PrintNumberAtEntity(view, entity, float(building->GetLevel()));
        return;
      case 7:
        // Bit 1 of the building flags is tested first and shows 0 whatever the build aspect holds.
        // Without the bit the remaining value is shown, and without a build aspect nothing.
        if (building->GetBuildingFlags() & 1) {
          PrintNumberAtEntity(view, entity, 0.0f);
        } else if (const auto* build = AspectOf<CGdAspectBuildingBuild>(entity, kGdAspectTypeBuildingBuild)) {
          PrintNumberAtEntity(view, entity, float(build->GetRemaining()));
        }
        return;
      case 8:
        DrawEntityBox(entity);
        return;
      case 9:
        DrawBox(node.GetBounds().box[kDrwBoundsDrawn], CGeoTransform());
        return;
      case 10:
        DrawBox(node.GetBounds().box[kDrwBoundsReference], CGeoTransform());
        return;
      case 12:
        // Each place's axes (x red, y green, z blue) and its two incoming
        // counters (enemies / own).
        for (const CGdEntityPositionList::SPosition& place : building->GetPositionList().GetPositions()) {
          const CGeoTransform& t = place.transform1;
          // Each box has extent along one axis only and so collapses to a line: x and y are half a
          // unit long, z a full unit. The colours are written as alpha, red, green, blue.
          DrawBox(CGeoBox(CGeoVector3(0.0f, 0.0f, 0.0f), CGeoVector3(0.5f, 0.0f, 0.0f)), t, 0xFFFF0000u);
          DrawBox(CGeoBox(CGeoVector3(0.0f, 0.0f, 0.0f), CGeoVector3(0.0f, 0.5f, 0.0f)), t, 0xFF00FF00u);
          DrawBox(CGeoBox(CGeoVector3(0.0f, 0.0f, 0.0f), CGeoVector3(0.0f, 0.0f, 1.0f)), t, 0xFF0000FFu);
          float x = 0.0f, y = 0.0f;
          // The axes are already drawn at this point, so a place that cannot be converted loses
          // only its counters; `continue` moves on to the remaining places.
          if (!GroundToScreen(view, t.translation, x, y)) continue;
          // A stream for each place, because each label has its own position; the shared `s` is
          // printed once per building and stays unused here.
          std::ostringstream counters;
          counters << place.incomingEnemy << "/" << place.incomingSelf;
          PrintText(view, counters.str(), x, y, false);
        }
        return;
      case 13:
        if (const CGeoMesh* mesh = CollisionMeshOf(entity)) DrawGeometry(*mesh, building->GetTransform());
        return;
      default:
        return;  // the rally point shows the header alone
    }
    PrintAtEntity(view, entity, s.str());
  });
}

// Two views over every visible entity with a combat aspect: value 0 shows the best combat record,
// value 1 the state. Figures and buildings are visited in two passes, and the aspect is fetched by
// type number, which works for both kinds.
void CDebugMythbinder2Main::PageCombat(CDspView* view) {
  if (GetValue() > 1 || GetValue() < 0) SetValue(0);
  const int32_t value = GetValue();
  PrintText(view,
            std::string("Debug - Combat: ") +
                (value == 0 ? "(Target Id, Category : Attacktype Weapontype/SpellID) OwnerID " : "State"),
            0.0f, 0.0f, true);
  for (uint32_t category : {uint32_t(kGdCategoryFigure), uint32_t(kGdCategoryBuilding)}) {
    ForEachVisibleEntity(view, category, [&](const CGdEntity& entity, CDrwNode&) {
      const auto* combat = AspectOf<CGdAspectCombat>(entity, kGdAspectTypeCombat);
      if (!combat) return;
      // Tested before the view is looked at, so both views show this text for an entity whose
      // combat is switched off.
      if (!combat->IsOn()) {
        PrintAtEntity(view, entity, "COMBAT OFF");
        return;
      }
      std::ostringstream s;
      if (value == 1) {
        const uint32_t flags = combat->GetStateFlags();
        // The lowest set bit wins and only one label is printed: flags 6 hold bits 2 and 4 and
        // show "WId". With none of the four bits set the entity gets no text.
        if (flags & 1)
          s << "Idl";
        else if (flags & 2)
          s << "WId";
        else if (flags & 4)
          s << "Agg";
        else if (flags & 8)
          s << "Wai";
        else
          return;
      } else {
        const SGdCombatRecord& best = combat->GetBestCombat();
        s << "(" << best.Target.ref.id << " , " << best.Target.ref.category;
        // A usable attack takes precedence over a spell, and neither is shown without a valid
        // target. Target 512 of category 1 with weapon type 3 on entity 77 reads "(512 , 1 : A 3 )
        // 77"; without a usable attack or a spell the middle part is missing.
        if (best.Target.IsValid() && best.Attack.IsUsable())
          s << " : A " << uint32_t(best.Attack.WeaponType);
        else if (best.Target.IsValid() && best.Spell != 0)
          s << " : S " << best.Spell;
        // The number after the bracket is the id of the entity that carries the label, not of its
        // target.
        s << " ) " << entity.GetId();
      }
      PrintAtEntity(view, entity, s.str());
    });
  }
}
