/*
 * Lets the player place a building with a ghost under the cursor and sends the build order for the
 * selected workers. Update searches for a site near the cursor and moves and colours the ghost; a
 * left click repeats the search at the click, sends the command and leaves the tool. The search
 * carries its last site from call to call, and a zero vector stands for no site throughout. When
 * the active selection has no own workers, both paths return to the selection tool.
 */
#include "gui/GUIMouseToolBuildHouse.h"

#include <algorithm>
#include <cmath>

#include "base/BaseConstants.h"
#include "base/GeoBox.h"
#include "gd/GdMain.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdBuildingFootprint.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTerrain.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "gui/GUIGameControls.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "res/ResBuildingNPC.h"
#include "res/ResBuildingRTS.h"
#include "res/ResMain.h"
#include "ui/UIEvent.h"

namespace {
constexpr const char* kBuildHouseConfigTag = "CGUIMouseToolBuildHouse::CGUIMouseToolBuildHouse (config)";
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kBuildHouseFogExplored = 0x10;

// Null when the resource data is absent or the type has no record. Otherwise the pointer leads
// into the table itself and is not owned by the caller.
const CResBuildingBase* HouseRecordOf(uint16_t type, bool npc) {
  const CResMain* data = CResMain::Instance();
  if (!data) return nullptr;
  if (npc) {
    const auto it = data->GetBuildingNPCTable().find(type);
    return it == data->GetBuildingNPCTable().end() ? nullptr : &it->second;
  }
  const auto it = data->GetBuildingRTSTable().find(type);
  return it == data->GetBuildingRTSTable().end() ? nullptr : &it->second;
}
}  // namespace

CGUIMouseToolBuildHouse::CGUIMouseToolBuildHouse(CGUIGameControls* controls) : CGUIMouseToolScroll(controls) {
  if (CConfig* c = CConfig::Instance()) c->AddListener(this, kBuildHouseConfigTag);
}

CGUIMouseToolBuildHouse::~CGUIMouseToolBuildHouse() {
  // Must match the registration in the constructor, or the configuration would keep a pointer to a
  // destroyed tool.
  if (CConfig* c = CConfig::Instance()) c->RemoveListener(this);
}

void CGUIMouseToolBuildHouse::SetBuilding(uint16_t building) {
  m_building = building;
  m_angle = 0.0f;
}

bool CGUIMouseToolBuildHouse::IsNullPoint(const CGeoVector3& p) {
  // All three coordinates must be near zero: a point at 0, 5, 0 still counts as a site.
  return std::fabs(p.x) < kNullEpsilon && std::fabs(p.y) < kNullEpsilon && std::fabs(p.z) < kNullEpsilon;
}

bool CGUIMouseToolBuildHouse::HasWorkers() const {
  CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
  return active.GetKind() == kGUIKindOwnFigure && active.CountOwnWorkers() != 0;
}

void CGUIMouseToolBuildHouse::Leave() {
  // The ghost belongs to the visual world, not to this tool, so it would stay visible if it were
  // not removed here.
  m_controls->GetVisualWorld().RemoveBuildingGhost();
  m_controls->ActivateSelectionTool();
}

void CGUIMouseToolBuildHouse::Activate() {
  m_permitted = 1;
  ShowCursor(1);
  m_controls->DropMouseItem();
}

CGeoVector3 CGUIMouseToolBuildHouse::TestSite(const CGeoVector3& point, float angle, uint32_t player,
                                              CGdBuildingFootprint& footprint, CGdSpatialQuery& query) const {
  CLogTypeBase* session = m_controls->GetSession();
  const CGdWorld* world = session && session->GetGdMain() ? session->GetGdMain()->GetWorld() : nullptr;
  if (!world) return {};
  // The lower edge belongs to the map and the upper one does not. Written as a negated range test,
  // it also turns down a coordinate that is not a number.
  if (!(point.x >= 0.0f && point.x < world->GetWorldSizeXMeter() && point.z >= 0.0f &&
        point.z < world->GetWorldSizeYMeter())) {
    return {};
  }
  const IGUIVisualWorld& visual = m_controls->GetVisualWorld();
  // Unexplored ground is refused only while the fog is displayed.
  if (visual.IsFOWDisplayFlagSet() && (visual.GetFogOfWarFlagsAt(point.x, point.z) & kBuildHouseFogExplored) == 0) return {};
  // Moves the caller's footprint and leaves it at the tested place, so each test has to set the
  // transform again.
  footprint.SetTransform(point, angle);
  if (!CGdBuilding::CheckSite(player, footprint, query)) return {};
  return {point.x, GdTerrainHeightAt(point.x, point.z), point.z};
}

CGeoVector3 CGUIMouseToolBuildHouse::FindSite(uint32_t player, const CGeoVector3& ground, float angle,
                                              uint16_t building, bool npc, bool click) {
  const CGdPlayerBase* owner = GdGetPlayerById(player);
  const CResBuildingBase* record = HouseRecordOf(building, npc);
  if (!owner || !record) {
    // Without an owner or a record the remembered site means nothing, so it is forgotten.
    m_lastSite.Reset();
    return {};
  }
  const CGeoVector3 snapped(GdSnapToSiteCell(ground.x), ground.y, GdSnapToSiteCell(ground.z));
  CGdBuildingFootprint footprint(owner->IsComputerPlayer() ? 1 : 0);
  footprint.SetMesh(record->GetModels().GetMainMesh());
  footprint.SetTransform(snapped, angle);
  // One query over every cell the search can visit: the footprint's box
  // grown by the seven rings.
  CGdSpatialQuery query;
  CGeoBox box;
  uint32_t filter = 0;
  if (footprint.GetBounds(box, filter)) {
    // Seven rings round the centre cell make 15 by 15, or 225 cells. The margin is added in x and
    // z only; the height always runs from 0 to kTop.
    box.min = CGeoVector3(box.min.x - kSearchMargin, 0.0f, box.min.z - kSearchMargin);
    box.max = CGeoVector3(box.max.x + kSearchMargin, CGdBuildingFootprint::kTop, box.max.z + kSearchMargin);
    query.QueryBox(box, SGdCategoryMask{filter, 0});
  }
  // Up to 225 cells test against the one query: its boxes are made once.
  footprint.KeepCandidates(query);
  // Writes the site on failure too, as the zero vector, and the answer is read from that.
  const auto test = [&](float x, float z, CGeoVector3& site) {
    site = TestSite(CGeoVector3(x, ground.y, z), angle, player, footprint, query);
    return !IsNullPoint(site);
  };
  // The remembered site may lie beyond the query's box: it gets a query of
  // its own.
  const auto stillFree = [&](const CGeoVector3& site) {
    // A separate footprint, because the outer one is tied to the candidates of the large query and
    // is still being moved by the search.
    CGdBuildingFootprint own(owner->IsComputerPlayer() ? 1 : 0);
    own.SetMesh(record->GetModels().GetMainMesh());
    CGdSpatialQuery ownQuery;
    own.SetTransform(site, angle);
    CGeoBox ownBox;
    uint32_t ownFilter = 0;
    if (own.GetBounds(ownBox, ownFilter)) ownQuery.QueryBox(ownBox, SGdCategoryMask{ownFilter, 0});
    return !IsNullPoint(TestSite(site, angle, player, own, ownQuery));
  };
  return GdFindBuildingSite(ground, click, m_lastSite, test, stillFree);
}

void CGUIMouseToolBuildHouse::Update() {
  // Asked on every update, since the workers can be lost while the ghost is up.
  if (!HasWorkers()) {
    Leave();
    return;
  }
  IGUIVisualWorld& world = m_controls->GetVisualWorld();
  const CGdEntity* player = m_controls->GetLocalPlayer();
  CGeoVector3 hit;
  if (!player) {
    CGUIMouseToolScroll::Update();
    return;
  }
  // Off the map nothing can be built: the ghost goes rather than stay green
  // where the cursor last found ground, and the cursor says no.
  const bool onGround = m_controls->PickTerrain(m_controls->GetCursorX(), m_controls->GetCursorY(), hit);
  bool found = false;
  if (onGround) {
    const CGeoVector3 site = FindSite(player->GetId(), hit, m_angle, m_building, false, false);
    found = !IsNullPoint(site);
    // With no site the ghost follows the bare ground point, so the player still sees where the
    // cursor is.
    world.SetBuildingGhostTransform(found ? site : hit, m_angle);
  }
  const bool dragFree = IsDragFree();
  bool visible = m_permitted != 0 && onGround;
  // The widget test runs only when the drag is free. If it succeeds, it has settled the cursor,
  // and the ghost is hidden.
  if (dragFree && SetCursorOverWidget()) {
    visible = false;
  } else if (dragFree) {
    SetCursor(m_permitted == 0 ? "BuildHouse_Invalid_Cursor"
                               : found ? "BuildHouse_Possible_Cursor" : "BuildHouse_BadPlace_Cursor");
  }
  const bool green = m_permitted != 0 && found;
  // Permitted and found gives the colour 0, 1, 0; anything else gives 1, 0, 0.
  world.SetBuildingGhostColour(0.5f, green ? 0.0f : 1.0f, green ? 1.0f : 0.0f, 0.0f, visible);
  CGUIMouseToolScroll::Update();
}

int32_t CGUIMouseToolBuildHouse::OnMouseWheel(const CUIMouseEvent* e) {
  if ((e->GetModifiers() & (kUIModLeftCtrl | kUIModRightCtrl)) != 0) {
    // The remainder keeps the angle within one turn: 6.0 turned by 0.5 becomes about 0.217. It
    // keeps the sign as well, so turning backwards from 0 gives negative angles.
    m_angle = std::fmod(m_angle + static_cast<float>(e->GetWheel()) * kBuildingRotationStep, kTwoPi);
    return 1;
  }
  return CGUIMouseToolScroll::OnMouseWheel(e);
}

int32_t CGUIMouseToolBuildHouse::OnClick(const CUIMouseEvent* e) {
  if (!HasWorkers()) {
    Leave();
    return 1;
  }
  // Only a left release with no other button still held places the building. If no site is found
  // the tool stays active for another try.
  if (e->GetKind() == kUIEventLeftUp && e->GetButtons() == 0) {
    const CGdEntity* player = m_controls->GetLocalPlayer();
    CLogCmdSender* sender = m_controls->GetCmdSender();
    CGeoVector3 hit;
    if (player && sender && m_controls->PickTerrain(e->GetX(), e->GetY(), hit)) {
      const CGeoVector3 site = FindSite(player->GetId(), hit, m_angle, m_building, false, true);
      if (!IsNullPoint(site)) {
        CGUISelection& active = *m_controls->GetSelectionManager().GetSelection(kGUISlotActive);
        sender->SendCmdGroupBuildHouse(active.MakeCommandGroup(), m_building, site, m_angle);
        m_controls->PlayUISound(kPlaceSound);
        Leave();
      }
    }
  } else if (e->GetKind() == kUIEventRightUp && IsCameraMoved() == 0) {
    // A right release cancels only if the camera was not moved, so the end of a camera drag keeps
    // the tool.
    Leave();
  }
  // Runs even after Leave, so switching to the selection tool must not destroy this one.
  return CGUIMouseToolScroll::OnClick(e);
}

int32_t CGUIMouseToolBuildHouse::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() == kGUIKeyEscape) Leave();
  // Escape goes on to the base too, which keeps the pressed-key set right.
  return CGUIMouseToolScroll::OnKeyUp(e);
}
