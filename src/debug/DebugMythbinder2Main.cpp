/*
 * Fills the debug overlay with fourteen pages about a running game, from figures and terrain to
 * scripts and profiler times. The constructor registers the pages in a fixed order, and the page
 * position then decides how the value keys step. Each page reads the current value to choose what
 * it shows, and several reset a value that does not fit them. Pages that label entities walk the
 * drawables visible in the view, find the entity behind each one and print at its place on the
 * ground. Game makes the overlay's game current and has to run before the script main is asked
 * for.
 */
#include "debug/DebugMythbinder2Main.h"

#include <new>

#include "base/DbgProfiler.h"
#include "debug/DebugPageHelpers.h"
#include "dsp/DspView.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntityPositioned.h"
#include "geo/TrnHeightField.h"
#include "script/ScriptMain.h"
#include "vis/base/VisRoomScene.h"
#include "vis/main/VisMain.h"
#include "vis/scene/VisScene.h"
#include "vis/sound/VisSound.h"

namespace {
// V and B on pages with a fixed count of values (0: no count).
constexpr int32_t kValueCounts[CDebugMythbinder2Main::kPageCount] = {22, 7, 14, 10, 3, 0, 6, 2, 7, 0, 0, 3, 3, 0};

bool IsDialogMachine(const std::string& name) { return name.find("_Dialog") != std::string::npos; }

// The machine at an index of the script main, null for a gap or none.
const CScriptStateMachine* MachineAt(const CScriptMain* script, int32_t index) {
  // The sign is tested before the cast, since -1 would turn into the id 4294967295.
  return script && index >= 0 ? script->FindStateMachineById(uint32_t(index)) : nullptr;
}
bool IsShownMachine(const CScriptMain* script, int32_t index) {
  const CScriptStateMachine* machine = MachineAt(script, index);
  return machine && !IsDialogMachine(machine->GetName());
}
}  // namespace

CDebugMythbinder2Main* CreateDebugMain(CVisMain* vis, uint32_t /*unused*/) {
  // With nothrow, a failed allocation gives null; the global pointer is then set to null as well
  // and the caller gets null back.
  auto* overlay = new (std::nothrow) CDebugMythbinder2Main(vis);
  SetDebugMain(overlay);
  return overlay;
}

// The order of these calls fixes the page positions 0 to 13, and kValueCounts is indexed by
// position. The script log is registered twelfth, so its count of 3 is entry 11. A page inserted
// here needs an entry at the same place there. The callbacks capture this and are destroyed with
// the page map in the base destructor.
CDebugMythbinder2Main::CDebugMythbinder2Main(CVisMain* vis) : CDebugMain(vis ? vis->GetScene() : nullptr), m_vis(vis) {
  AddDebugPage([this](CDspView* v) { PageFigure(v); });
  AddDebugPage([this](CDspView* v) { PageObject(v); });
  AddDebugPage([this](CDspView* v) { PageBuilding(v); });
  AddDebugPage([this](CDspView* v) { PageResource(v); });
  AddDebugPage([this](CDspView* v) { PageWorld(v); });
  AddDebugPage([this](CDspView* v) { PageTerrain(v); });
  AddDebugPage([this](CDspView* v) { PageAi(v); });
  AddDebugPage([this](CDspView* v) { PageCombat(v); });
  AddDebugPage([this](CDspView* v) { PagePath(v); });
  AddDebugPage([this](CDspView* v) { PageNetwork(v); });
  AddDebugPage([this](CDspView* v) { PageScriptMain(v); });
  AddDebugPage([this](CDspView* v) { PageScriptLog(v); });
  AddDebugPage([this](CDspView* v) { PageProfiler(v); });
  AddDebugPage([this](CDspView* v) { PageAcknowledgements(v); });
}

CDebugMythbinder2Main::~CDebugMythbinder2Main() {
  m_frameStats.Clear();
  m_stepStats.Clear();
}

// Besides returning the game, this makes it the current one. Some callers ignore the result and
// want only that effect before they call ScriptGetMain.
CGdMain* CDebugMythbinder2Main::Game() const {
  CGdMain* game = m_vis ? m_vis->GetGdMain() : nullptr;
  if (game) game->MakeCurrent();
  return game;
}

void CDebugMythbinder2Main::NextValue() {
  const int32_t position = GetPosition();
  int32_t value = GetValue();
  if (position >= 0 && position < kPageCount && kValueCounts[position] > 0) {
    // Wraps at the page's count: on the first page, with 22 values, 21 goes to 0.
    value = (value + 1) % kValueCounts[position];
  } else if (position == kPageAcknowledgements) {
    value = 1;
  } else if (position == kPageScriptMain) {
    Game();
    const CScriptMain* script = ScriptGetMain();
    const int32_t count = script ? int32_t(script->GetNextMachineId()) : 0;
    if (count > 0) {
      // Downwards past dialog machines; one pass at most, else the value stays.
      int32_t v = value;
      bool found = false;
      // With 5 machines and value 0, v goes to 4, then 3 and so on until a machine that is not a
      // dialog turns up. After count tries the search is back at its start, so a list of dialogs
      // alone cannot loop forever.
      for (int32_t tries = 0; tries < count && !found; ++tries) {
        if (--v < 0) v = count - 1;
        found = IsShownMachine(script, v);
      }
      if (found) value = v;
    }
  } else {
    value = 0;
  }
  // The value is set first because the base method writes the current value to the configuration.
  SetValue(value);
  CDebugMain::NextValue();
}

void CDebugMythbinder2Main::PreviousValue() {
  const int32_t position = GetPosition();
  const int32_t before = GetValue();
  int32_t value = before - 1;
  if (position >= 0 && position < kPageCount && kValueCounts[position] > 0) {
    // Stepping back from 0 gives -1, which becomes the last value: 2 on a page with three.
    if (value < 0) value = kValueCounts[position] - 1;
  } else if (position == kPageTerrain || position == kPageNetwork || position == kPageAcknowledgements) {
    if (value < 0) value = 0;
  } else if (position == kPageScriptMain) {
    Game();
    const CScriptMain* script = ScriptGetMain();
    const uint32_t count = script ? script->GetNextMachineId() : 0;
    if (count > 0) {
      // Upwards past dialog machines; one pass at most, else the value stays.
      uint32_t v = uint32_t(before);
      // Takes back the decrement made above, so the value stays put if no machine can be shown.
      value = before;
      for (uint32_t tries = 0; tries < count; ++tries) {
        v = (v + 1) % count;
        if (IsShownMachine(script, int32_t(v))) {
          value = int32_t(v);
          break;
        }
      }
    } else if (value < 0) {
      value = -1;
    }
  } else {
    value = 0;
  }
  SetValue(value);
  CDebugMain::PreviousValue();
}

// The script page's value is a machine id, so the id found by name can be set directly. The page
// opens at value 0 even if the name is empty, there is no game or the name is unknown. Position
// and value change in memory only; nothing is written to the configuration here.
void CDebugMythbinder2Main::ShowScript(const std::string& name) {
  SetPosition(kPageScriptMain);
  SetValue(0);
  if (name.empty() || !Game()) return;
  const CScriptMain* script = ScriptGetMain();
  if (!script) return;
  const uint32_t id = script->GetStateMachineId(name);
  SetValue(id == CScriptMain::kNoMachine ? 0 : int32_t(id));
}

// Replaces the height of the position with that of the terrain below it, then projects the point.
// Without a height field, or outside its grid, the ground counts as height 0. Returns false, as
// WorldToScreen does, for a point at or behind the eye plane.
bool CDebugMythbinder2Main::GroundToScreen(const CDspView* view, const CGeoVector3& position, float& x,
                                           float& y) const {
  CGeoVector3 ground = position;
  const CTrnHeightField* field = m_vis ? VisHeightFieldOf(m_vis->GetScene()) : nullptr;
  ground.y = 0.0f;
  if (field) {
    // Converts world units to grid cells, with world z running along the grid's second axis. At an
    // inverse cell size of 0.5, x = 10 becomes column 5.
    const float u = position.x * field->GetInvCellSizeX(), v = position.z * field->GetInvCellSizeY();
    if (u >= 0.0f && v >= 0.0f && u < float(field->GetColumns()) && v < float(field->GetRows()))
      ground.y = field->GetHeight(u, v);
  }
  return WorldToScreen(view, ground, x, y);
}

// Calls f once per visible drawable that has an entity, so an entity with two such drawables is
// visited twice. Category 0 accepts every entity. The game is made current first, and without one
// nothing is visited.
template <class F>
void CDebugMythbinder2Main::ForEachVisibleEntity(CDspView* view, uint32_t category, F&& f) {
  if (!Game()) return;
  for (CDrwNode* node : CollectVisible(view)) {
    CGdEntity* entity = DebugEntityOf(node);
    if (!entity || (category != 0 && entity->GetCategory() != category)) continue;
    f(*entity, *node);
  }
}

void CDebugMythbinder2Main::PrintAtEntity(CDspView* view, const CGdEntity& entity, const std::string& text) {
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(&entity);
  float x = 0.0f, y = 0.0f;
  // Entities without a position, and those with no place on the screen, are skipped silently. The
  // text offset is left out because the text belongs to a point in the world.
  if (positioned && GroundToScreen(view, positioned->GetTransform().translation, x, y)) PrintText(view, text, x, y, false);
}

void CDebugMythbinder2Main::PrintNumberAtEntity(CDspView* view, const CGdEntity& entity, float value) {
  PrintAtEntity(view, entity, FormatNumber(value));
}

// The bounding box is passed untransformed together with the entity's transform, and DrawBox
// places its corners in the world. A box queued by a page appears in the same frame, since Render
// draws the lines after the page has run.
void CDebugMythbinder2Main::DrawEntityBox(const CGdEntity& entity) {
  if (const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(&entity))
    DrawBox(positioned->GetBoundingBox(), positioned->GetTransform());
}

void CDebugMythbinder2Main::PrintNpcTags(CDspView* view) {
  ForEachVisibleEntity(view, 0, [&](const CGdEntity& entity, CDrwNode&) {
    // The cast of a null aspect gives null again, so entities without the tag drop out here.
    if (const auto* tag = dynamic_cast<const CGdAspectNPCTag*>(entity.GetAspect(kGdAspectTypeNPCTag)))
      PrintAtEntity(view, entity, tag->GetTag());
  });
}

// ---- Small pages ----

void CDebugMythbinder2Main::PageWorld(CDspView* view) {
  // The value can come from the configuration or from a page with more values, and anything above
  // 2 would read past kNames. A negative value is shown as 0 but not changed.
  if (GetValue() > 2) SetValue(0);
  static const char* const kNames[3] = {"Type", "Position", "ScriptTag"};
  const int32_t value = GetValue() >= 0 ? GetValue() : 0;
  PrintText(view, std::string("Debug - World: ") + kNames[value], 0.0f, 0.0f, true);
  // Value 1 shows only the title. Value 0 prints each entity's id and value 2 its tag.
  if (value == 1) return;
  ForEachVisibleEntity(view, 0, [&](const CGdEntity& entity, CDrwNode&) {
    if (value == 0) {
      PrintNumberAtEntity(view, entity, float(entity.GetId()));
    } else if (const auto* tag = dynamic_cast<const CGdAspectNPCTag*>(entity.GetAspect(kGdAspectTypeNPCTag))) {
      PrintAtEntity(view, entity, tag->GetTag());
    }
  });
}

void CDebugMythbinder2Main::PageTerrain(CDspView* view) { PrintText(view, "Debug - Terrain:", 0.0f, 0.0f, true); }

void CDebugMythbinder2Main::PageNetwork(CDspView* view) { PrintText(view, "Debug - Network: \n", 0.0f, 0.0f, true); }

void CDebugMythbinder2Main::PageAcknowledgements(CDspView* view) {
  if (!GetVisSound()) SetValue(0);
  PrintText(view, "Ack DEBUG\n", 0.0f, 0.0f, true);
}

// Shows one machine, chosen by using the value as its id. An id outside 0..count-1, perhaps left
// from another page or an earlier run, is set to 0 before the text is fetched.
void CDebugMythbinder2Main::PageScriptMain(CDspView* view) {
  std::string text = "Debug - Script Main:\n";
  PrintNpcTags(view);
  const CScriptMain* script = Game() ? ScriptGetMain() : nullptr;
  const int32_t count = script ? int32_t(script->GetNextMachineId()) : 0;
  if (count > 0) {
    if (GetValue() >= count || GetValue() < 0) SetValue(0);
    text += script->GetStateMachinePageText(uint32_t(GetValue()));
  } else {
    text += "Note: there are no active StateMachines!";
    SetValue(0);
  }
  PrintText(view, text, 0.0f, 0.0f, true);
}

void CDebugMythbinder2Main::PageScriptLog(CDspView* view) {
  std::string text = "Debug - Script Log: ";
  PrintNpcTags(view);
  const CScriptMain* script = Game() ? ScriptGetMain() : nullptr;
  if (script && script->GetNextMachineId() > 0) {
    switch (GetValue()) {
      case 0:
        text += "Modified Vars:" + script->GetVariableHistoryText();
        break;
      case 1:
        text += "Events:\n" + script->GetLogHistoryText(40);
        break;
      case 2:
        text += "Statistics:\n" + script->GetStatisticsText();
        break;
      default:
        // An unknown value prints only the title in this frame; the next one starts again with the
        // variables.
        SetValue(0);
        break;
    }
  } else {
    text += "nothing\nNote: there are no active StateMachines!";
    SetValue(0);
  }
  PrintText(view, text, 0.0f, 0.0f, true);
}

// ---- Profiler ----

namespace {
// perFrame selects the record set and the formula: time per frame from m_frameStats, or time per
// game step from m_stepStats.
struct SProfilerRow {
  const char* label;
  bool perFrame;
};
constexpr SProfilerRow kSummaryRows[] = {
    {"VisUpdate", true},       {"VisRender", true},   {"AI", false},
    {"CalcBestBuildPos", false}, {"Combat", false},   {"Script", false},
    {"PathScheduler", false},  {"CalcPathLength", false}, {"CalcPathLengthtoBlockingObject", false},
    {"CalcWayPoints", false},  {"CalcWayPointsAi", false}, {"HLP", false},
    {"HLPRange", false},       {"LLP", false},        {"LLPRange", false}};
// These strings are lookup keys and must match the recorded labels letter for letter. The rows
// print in this order.
constexpr const char* kAiRows[] = {"CAiClan::Trigger",
                                   "CAiConstruction::Decide",
                                   "CAiMilitary::Decide",
                                   "CAiMilitaryClockwork::Decide",
                                   "CGdBuildingToolBox::PlaceBuilding",
                                   "CAiGroup::Trigger",
                                   "CAiActivityAttackBase::DecideGroup",
                                   "CAiActivityConstructBuilding::DecideGroup",
                                   "CAiActivityGatherRessource::DecideGroup"};
using ByText = std::map<std::string, const SDebugProfilerRecord*>;
// Allows lookup by the label's text. The map holds pointers to the records rather than copies, so
// it must not outlive them or a new Collect; that is why the page builds it after collecting.
ByText ToTextOrder(const CDebugProfilerStats& stats) {
  ByText out;
  for (const auto& [label, record] : stats.GetRecords()) out[label] = &record;
  return out;
}
}  // namespace

void CDebugMythbinder2Main::PageProfiler(CDspView* view) {
  if (GetValue() > 2) SetValue(0);
  const float frequency = float(CDbgProfiler::Instance()->GetFrequency());
  CGdMain* game = Game();
  const uint32_t step = game ? game->GetTriggerManager().GetCurrentStep() : 0;
  uint32_t steps = step - m_lastStep;
  // No step may have passed since the page was last drawn. Counting at least 1 keeps the sum in
  // m_stepRing, the divisor in stepTime, above zero.
  if (steps <= 1) steps = 1;
  m_lastStep = step;
  m_frameRing.Push(float(steps));
  m_stepRing.Push(float(steps));
  m_stepStats.Collect(false);
  m_frameStats.Collect(true);
  const ByText frame = ToTextOrder(m_frameStats), perStep = ToTextOrder(m_stepStats);
  const auto frameTime = [&](const SDebugProfilerRecord& r) { return r.ring.sum * 0.05f * 1000.0f / frequency; };
  const auto stepTime = [&](const SDebugProfilerRecord& r) {
    // The two factors of 0.05 cancel, leaving ticks per step, which 1000 / frequency turns into
    // milliseconds. With a tick sum of 40000, a step sum of 40 and a frequency of 1000000, the
    // result is 1 ms. frameTime makes 2 ms of the same tick sum.
    return (r.ring.sum * 0.05f) / (m_stepRing.sum * 0.05f) * 1000.0f / frequency;
  };

  std::ostringstream text;
  static const char* const kNames[3] = {"Summary", "Combat", "Ai"};
  const int32_t value = GetValue();
  // A negative value is not reset above; it gets the fallback title and no rows.
  text << "Debug - Profiler:" << (value >= 0 && value <= 2 ? kNames[value] : "Description missing") << "\n";
  if (value == 0) {
    for (const SProfilerRow& row : kSummaryRows) {
      const ByText& stats = row.perFrame ? frame : perStep;
      const auto it = stats.find(row.label);
      if (it == stats.end()) continue;
      text << row.label << ": " << (row.perFrame ? frameTime(*it->second) : stepTime(*it->second)) << " ms\n";
    }
  } else if (value == 1) {
    const auto it = perStep.find("Combat");
    if (it != perStep.end()) {
      const SDebugProfilerRecord& r = *it->second;
      const float ms = r.ticks * 1000.0f / frequency;
      text << "Average Time/Step: " << stepTime(r) << " ms\n";
      text << "Time: " << ms << " ms\n";
      text << "#Calls: " << r.calls << "\n";
      // The test avoids dividing by zero when the record holds no calls.
      text << "Time/Call: " << (r.calls ? ms / float(r.calls) : 0.0f) << " ms\n";
    }
  } else if (value == 2) {
    for (const char* label : kAiRows) {
      const auto it = perStep.find(label);
      if (it == perStep.end()) continue;
      const float t = stepTime(*it->second);
      // Rows with no measured time are left out here, while the summary prints them as 0 ms.
      if (t != 0.0f) text << label << " : " << t << " ms\n";
    }
  }
  // Placed at a fixed point without the text offset, unlike the titles of the other pages here.
  PrintText(view, text.str(), 250.0f, 150.0f, false);
}
