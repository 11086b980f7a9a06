// The Path and Ai pages of the game overlay: numbers over the path grid's and
// the computer players' grid cells, and the clans' activities.
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "ai/AiClan.h"
#include "ai/AiGridMap.h"
#include "ai/AiInfluenceMap.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "ai/AiMilitaryClockwork.h"
#include "ai/AiPersonality.h"
#include "ai/AiBlackboard.h"
#include "ai/GdAspectClanMember.h"
#include "debug/DebugMythbinder2Main.h"
#include "dsp/DspView.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/core/GdPoint2.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"
#include "path/GdPathGrid.h"
#include "path/GdPathScheduler.h"
#include "res/ResFactionTables.h"

namespace {
// Spacing of the path grid's cells in world units: cell 10 lies at 0.7 * 10 = 7.0.
constexpr float kPathCell = 0.7f;

// True for a point strictly within the view's target; a point exactly on the border, such as x =
// 0, counts as outside.
bool Inside(const CDspView* view, float x, float y) {
  return x > 0.0f && x < float(view->GetTargetWidth()) && y > 0.0f && y < float(view->GetTargetHeight());
}

// Activity codes of a clan member's activity byte.
const char* const kActivityCodes[16] = {"# ",   "Non ", "Att ", "Gat ", "Att ", "Att ", "Bui ", "Bui ",
                                        "Bui ", "Att ", "Rep ", "Att ", "Sco ", "Sco ", "Def ", "Pat "};
// Indexed by the clan's activation state, so the order matters. The trailing blanks separate the
// state from the word printed after it.
const char* const kActivationStates[4] = {"activation invalid  ", "not activated  ", "activated  ", "deactivated  "};
}  // namespace

// Draws one of seven path views. Values 4 and 5 put a number on the grid cells on screen, 6 adds
// scheduler figures to the header, and the others show just their name. The header is printed last
// because value 6 still appends to it.
void CDebugMythbinder2Main::PagePath(CDspView* view) {
  static const char* const kNames[7] = {"Low Level Pathing", "LLP Path & Closed List", "HLP Path & Closed List",
                                        "Path ProblemCounter", "Accessibility", "Sector", "Path Scheduler"};
  // A value outside 0 to 6 starts again at 0, which also keeps the index into kNames in range.
  if (GetValue() > 6 || GetValue() < 0) SetValue(0);
  const int32_t value = GetValue();
  std::ostringstream header;
  header << "Debug - Path: " << kNames[value];
  // Must come before the services are asked for, as it makes this game the thread's current one.
  // Without a game, grid and world stay null and the header alone is drawn.
  CGdMain* game = Game();
  const IGdPathGrid* grid = game ? GdGetServices().pathGrid : nullptr;
  const CGdWorld* world = game ? game->GetWorld() : nullptr;
  if ((value == 4 || value == 5) && world) {
    // The path grid has two cells per unit of world size along each axis: a size of 100 gives
    // columns 0 to 199, the last at 0.7 * 199 = 139.3.
    const uint32_t columns = 2u * world->GetWorldSizeX(), rows = 2u * world->GetWorldSizeY();
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) {
        float x = 0.0f, y = 0.0f;
        if (!GroundToScreen(view, CGeoVector3(kPathCell * float(c), 0.1f, kPathCell * float(r)), x, y)) continue;
        // A point can project and still lie beyond the target's edges, so this second test spares
        // the grid query and the text for it.
        if (!Inside(view, x, y)) continue;
        if (value == 4) {
          PrintNumber(view, grid ? float(grid->GetClearanceOfCell(c, r)) : 0.0f, x, y, false);
        } else {
          // Sector 0 is shown as "B" instead of a number. Without a path grid the sector is taken
          // as 0, so the visible cells then read "B".
          const uint32_t sector = grid ? grid->GetSectorAtCell(SGdPoint2{float(c), float(r)}) : 0;
          if (sector)
            PrintNumber(view, float(sector), x, y, false);
          else
            PrintText(view, "B", x, y, false);
        }
      }
    }
  }
  if (value == 6) {
    uint64_t sinceMark = 0, total = 0;
    // The scheduler is reached through the concrete grid class, not the interface; with another
    // implementation, or no grid, the revolutions read 0/0. The load below comes through the
    // interface and needs no cast.
    if (const auto* pathGrid = dynamic_cast<const CGdPathGrid*>(grid)) {
      sinceMark = pathGrid->GetScheduler().GetRevolutionsSinceMark();
      total = pathGrid->GetScheduler().GetRevolutions();
    }
    header << "\nRevolutions: " << sinceMark << "/" << total;
    // How much of the step's path budget the searches took.
    uint32_t nominal = 0, used = 0;
    if (grid) grid->GetSchedulerLoad(nominal, used);
    header << "\nLoad: " << used << "/" << nominal;
  }
  PrintText(view, header.str(), 0.0f, 0.0f, true);
}

// Builds the text once and prints it at each headquarters found, so a clan without one shows no
// block. A null ai is allowed and makes the settings read 0.
void CDebugMythbinder2Main::PrintClanBlock(CDspView* view, const CAiClan& clan, const CAiMain* ai) {
  // The clan's stored settings by number, 0 where the map set none.
  const std::map<uint32_t, uint32_t>* values = ai ? ai->GetValues(clan.GetProfileName()) : nullptr;
  // Looks up with find so that a missing number yields 0 and the clan's stored map is left
  // untouched.
  const auto setting = [&](uint32_t n) -> uint32_t {
    if (!values) return 0;
    const auto it = values->find(n);
    return it == values->end() ? 0 : it->second;
  };
  std::ostringstream s;
  s << "Name : " << clan.GetProfileName() << " " << clan.GetId() << " : "
    << "St " << setting(1) << ", Si " << setting(4) << ", Le " << setting(5) << "\n";
  s << "Param : ";
  // Without a personality each parameter prints as 0, so the line has the same number of columns
  // for every clan.
  for (uint32_t i = 0; i < CAiPersonality::kParameterCount; ++i)
    s << (clan.GetPersonality() ? clan.GetPersonality()->GetParameter(i) : 0) << ", ";
  s << "\n";
  s << " W : " << clan.GetWarriorCount() << " / W Queue : " << clan.GetWarriorCountQueue()
    << " / W Limit : " << clan.GetWarriorLimitEffective() << "\n";
  const uint32_t state = clan.GetActivationState();
  // A state past the table's four entries adds no text instead of reading beyond the array.
  s << (state < 4 ? kActivationStates[state] : "");
  // The military chief's kind: the clockwork one, else the standard one.
  if (const CAiChiefBase* military = clan.GetMilitary())
    s << (dynamic_cast<const CAiMilitaryClockwork*>(military) ? "Flat" : "Fast");
  s << "\n";
  const std::string text = s.str();
  // Beside each of the clan's headquarters, one metre towards -x.
  const std::set<uint32_t>* headquarters = clan.FindBuildingsOfType(GetFactionTypeId09(clan.GetFraction()));
  if (!headquarters || !Game()) return;
  // The set holds ids, not pointers, so each is resolved again here; one that does not yield a
  // positioned entity is skipped.
  for (const uint32_t id : *headquarters) {
    const auto* hq = dynamic_cast<const CGdEntityPositioned*>(Game()->GetIdAdministration().GetEntity(id));
    if (!hq) continue;
    const CGeoVector3& at = hq->GetTransform().translation;
    float x = 0.0f, y = 0.0f;
    // With the headquarters at x = 50 the text is anchored at x = 49, same z.
    if (GroundToScreen(view, CGeoVector3(at.x - 1.0f, 0.0f, at.z), x, y)) PrintText(view, text, x, y, false);
  }
}

// Draws one of six views. Value 0 shows a legend, tags on the figures and a block per clan, then
// returns; values 1 to 5 label the cells of the computer players' grid map and need that map to
// exist.
void CDebugMythbinder2Main::PageAi(CDspView* view) {
  if (GetValue() > 5 || GetValue() < 0) SetValue(0);
  const int32_t value = GetValue();
  std::string header = "Debug - Ai: ";
  // Entry 0 is null because value 0 builds its own header below; it must not reach the string
  // append, which needs a valid text.
  static const char* const kValueNames[6] = {nullptr, "Resources Amount", "Resources Good", "Friends ", "Enemies",
                                             "Map Cooprdinates"};
  if (value == 0) {
    for (const char* line : {"Activity : Clan Group Activity", "Parameter : ", "\t AttackFrequency (min.)",
                             "\t Troupsize ", "\t MilitaryOffensive ", "\t ConstructionOffensive ", "\t Level ",
                             "\t AIType ", "\t MilitaryOnly UnitTimer (sec.)", "\t Start troupsize",
                             "\t Time full troupsize reached (min.)", "\t Passive 0 no / 1 yes",
                             "\t Warrior # / Warrior limit", "\t BuildOrder "})
      header += std::string(line) + "\n";
  } else {
    header += kValueNames[value];
  }
  // Printed before the game is checked, so the header appears even when no game is running.
  PrintText(view, header, 0.0f, 0.0f, true);
  CGdMain* game = Game();
  if (!game) return;

  if (value == 0) {
    // Tags each living figure that has a clan member aspect with owner, group and activity: owner
    // 2, group 5, activity 3 gives "2 5 Gat ".
    ForEachVisibleEntity(view, kGdCategoryFigure, [&](const CGdEntity& entity, CDrwNode&) {
      const auto* member = dynamic_cast<const CGdAspectClanMember*>(entity.GetAspect(kGdAspectTypeClanMember));
      if (!member || !entity.IsAlive()) return;
      std::ostringstream s;
      s << entity.GetOwner() << " " << member->GetGroupID() << " ";
      // The table has 16 codes; a larger activity byte leaves the tag with owner and group alone.
      if (member->GetActivity() < 16) s << kActivityCodes[member->GetActivity()];
      PrintAtEntity(view, entity, s.str());
    });
    const CAiMain* ai = AiGetMain();
    CGdEntityIterator clans(game->GetIdAdministration(), kGdCategoryAiClan);
    while (CGdEntity* entity = clans.Next()) {
      const auto* clan = dynamic_cast<const CAiClan*>(entity);
      if (!clan) continue;
      PrintClanBlock(view, *clan, ai);
      // State 2 is "activated" in kActivationStates. The block above is printed for a clan in any
      // state, while attack points need an activated clan with a blackboard.
      if (clan->GetActivationState() != 2 || !clan->GetBlackboard()) continue;
      // Marks each attack point on the blackboard with the clan's id, so that points of several
      // clans can be told apart.
      for (const SAiPoint& point : clan->GetBlackboard()->GetAttackThere()) {
        float x = 0.0f, y = 0.0f;
        if (GroundToScreen(view, CGeoVector3(point.x, 0.0f, point.z), x, y))
          PrintText(view, std::to_string(clan->GetId()) + " xxxx\n", x, y, false);
      }
    }
    return;
  }

  const CAiMain* ai = AiGetMain();
  const CAiGridMap* gridMap = ai ? ai->FindGridMap() : nullptr;
  if (!gridMap) return;
  // Takes fractional cell coordinates: callers pass whole numbers for a cell's corner and add 0.5
  // for its centre. x and y may be used only when it returns true.
  const auto cellPoint = [&](float i, float j, float& x, float& y) {
    const SAiPoint p = gridMap->CellToWorldF(i, j);
    return GroundToScreen(view, CGeoVector3(p.x, 0.0f, p.z), x, y) && Inside(view, x, y);
  };
  const auto printCorner = [&](uint32_t c, uint32_t r) {
    float x = 0.0f, y = 0.0f;
    if (!cellPoint(float(c), float(r), x, y)) return;
    std::ostringstream s;
    s << "(" << c << "/" << r << ")";
    PrintText(view, s.str(), x, y, false);
  };
  // The grid map's counts bound the loops of all the views below, so the resource and influence
  // maps are read with the grid map's cell indices.
  const uint32_t width = gridMap->GetCountX(), height = gridMap->GetCountZ();
  if (value == 1 || value == 2) {
    const CAiInfluenceMapResource* resources = ai->FindResourceMap();
    if (!resources) return;
    for (uint32_t r = 0; r < height; ++r) {
      for (uint32_t c = 0; c < width; ++c) {
        float x = 0.0f, y = 0.0f;
        if (cellPoint(float(c) + 0.5f, float(r) + 0.5f, x, y)) {
          if (uint16_t v = resources->GetValue(c, r, 3)) PrintNumber(view, float(v), x, y, false);
          if (uint16_t v = resources->GetValue(c, r, 5)) PrintNumber(view, float(v), x + 10.0f, y, false);
          if (uint16_t v = resources->GetValue(c, r, 7)) PrintNumber(view, float(v), x + 10.0f, y, false);
        }
        printCorner(c, r);
      }
    }
  } else if (value == 3 || value == 4) {
    CGdEntityIterator clans(game->GetIdAdministration(), kGdCategoryAiClan);
    while (CGdEntity* entity = clans.Next()) {
      const auto* clan = dynamic_cast<const CAiClan*>(entity);
      const CAiInfluenceMap* friends = clan ? clan->GetInfMapFriend() : nullptr;
      const CAiInfluenceMap* enemies = clan ? clan->GetInfMapEnemy() : nullptr;
      // Both maps must exist even though one view reads just one of them; a clan lacking either is
      // left out.
      if (!friends || !enemies) continue;
      const CAiInfluenceMap* map = value == 3 ? friends : enemies;
      // Friends are read from layers 0 and 2 of their map, enemies from layers 1 and 3 of theirs.
      const uint32_t layerA = value == 3 ? 0 : 1, layerB = value == 3 ? 2 : 3;
      for (uint32_t r = 0; r < height; ++r) {
        for (uint32_t c = 0; c < width; ++c) {
          const uint32_t a = map->GetValue(c, r, layerA), b = map->GetValue(c, r, layerB);
          float x = 0.0f, y = 0.0f;
          // Cells where both layers are 0 get no numbers, which keeps the view readable. For clan
          // 3 with 12 and 5 the text is "3 12 - 5".
          if (a + b != 0 && cellPoint(float(c) + 0.5f, float(r) + 0.5f, x, y)) {
            std::ostringstream s;
            s << clan->GetId() << " " << a << " - " << b << "\n";
            PrintText(view, s.str(), x, y, false);
          }
          printCorner(c, r);
        }
      }
    }
  } else {
    // Value 5 prints corner labels alone. Each cell labels its own lower corner, so a width of 4
    // gives columns 0 to 3 and the far edge has no label.
    for (uint32_t r = 0; r < height; ++r)
      for (uint32_t c = 0; c < width; ++c) printCorner(c, r);
  }
}
