// Steering the avatar directly in the third-person view, the view switch,
// and placing units from the database (the debug console).
//
// A third-person move slides along what it runs into: each pass tests the
// remaining move against the figures on its ray and the walls of the 0.7 m
// cells it crosses, goes as far as allowed, and turns what is left along the
// wall it met; three passes at most. The walls of a cell come from a table
// keyed by which of its eight neighbours the figure cannot stand on.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/command/GdCommandsCommon.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/command/GdThirdPersonWalls.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdMakeWay.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"
#include "res/ResUnitBase.h"

using namespace gdcommands;

namespace {

constexpr float kEmpty = 1.1754944e-38f;
constexpr float kNoHit = 3.4028235e38f;
constexpr float kCell = 0.7f;
constexpr float kSkin = 0.01f;
constexpr float kSide = 0.117f;
constexpr float kDiagonal = 0.70710678f;
constexpr int kMaxPasses = 3;
// Spells under which a figure cannot be steered.
constexpr uint32_t kHeldBySpells[] = {127, 279, 84, 342, 85, 122, 283};
constexpr uint32_t kMaxPlacedUnits = 255;
constexpr float kPlaceRange = 30.0f;
constexpr uint8_t kThirdPersonUnitFlagFlying = 2;

float Dot(const SGdPoint2& a, const SGdPoint2& b) { return a.x * b.x + a.y * b.y; }
float Length(const SGdPoint2& a) { return std::sqrt(Dot(a, a)); }

// (dx, dz) of the neighbour of each pattern bit.
constexpr int kNeighbour[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

std::array<std::array<SGdThirdPersonWall, 4>, 256> BuildWallTable() {
  std::array<std::array<SGdThirdPersonWall, 4>, 256> table{};
  const SGdThirdPersonWall empty{kEmpty, 0.0f, 0.0f, 0.0f};
  // A blocked side: a wall 0.117 m from the centre facing it.
  const SGdThirdPersonWall side[4] = {{-0.35f, kSide, 0.0f, -1.0f},
                                      {kSide, -0.35f, -1.0f, 0.0f},
                                      {-0.35f, -kSide, 0.0f, 1.0f},
                                      {-kSide, -0.35f, 1.0f, 0.0f}};
  // A blocked corner with both sides beside it free: a diagonal wall
  // 0.117 m from the centre facing it.
  const float d = kSide / kDiagonal;
  const SGdThirdPersonWall corner[4] = {{-0.35f, d + 0.35f, -kDiagonal, -kDiagonal},
                                        {-0.35f, -(d + 0.35f), -kDiagonal, kDiagonal},
                                        {0.35f, -(d + 0.35f), kDiagonal, kDiagonal},
                                        {0.35f, d + 0.35f, kDiagonal, -kDiagonal}};
  for (uint32_t pattern = 0; pattern < 256; ++pattern) {
    std::array<SGdThirdPersonWall, 4>& row = table[pattern];
    row.fill(empty);
    size_t n = 0;
    for (uint32_t s = 0; s < 4; ++s) {
      if (pattern & (1u << (2 * s))) row[n++] = side[s];
    }
    for (uint32_t c = 0; c < 4; ++c) {
      const uint32_t bit = 2 * c + 1;
      const uint32_t before = 1u << (2 * c);
      const uint32_t after = 1u << ((2 * c + 2) % 8);
      if ((pattern & (1u << bit)) && !(pattern & before) && !(pattern & after) && n < 4) row[n++] = corner[c];
    }
  }
  // Shut in on every side: four diagonal walls.
  table[255] = {{{-0.35f, kSide, -kDiagonal, -kDiagonal},
                 {-0.35f, -kSide, -kDiagonal, kDiagonal},
                 {-kSide, 0.35f, kDiagonal, kDiagonal},
                 {-kSide, -0.35f, kDiagonal, -kDiagonal}}};
  return table;
}

int32_t CellIndex(float v) { return static_cast<int32_t>(std::floor((v + 0.35f) / kCell)); }

uint8_t ClearanceOfCell(const IGdPathGrid& grid, int32_t x, int32_t z) {
  return x < 0 || z < 0 ? 0 : grid.GetClearanceOfCell(static_cast<uint32_t>(x), static_cast<uint32_t>(z));
}

bool IsHeld(const CGdFigure& figure) {
  if (!figure.IsAlive()) return true;
  const CGdJobChain* chain = figure.GetJobManager().GetCurrentJobChain();
  if (chain && chain->GetType() == kGdJobChainFreeze) return true;
  for (const SGdSpellEntry& entry : figure.GetSpellList()) {
    for (uint32_t id : kHeldBySpells) {
      if (entry.spellId == id) return true;
    }
  }
  return false;
}

bool HasEnabledDialog(const CGdFigure& figure) {
  const CGdAspect* aspect = figure.GetAspect(kGdAspectTypeDialog);
  if (!aspect) return false;
  const auto* dialog = dynamic_cast<const IGdDialogState*>(aspect);
  return !dialog || dialog->IsEnabled() != 0;
}

// An idle friend in the way makes way for the mover as the walking figures'
// collisions do: it stands at once on a free spot behind the mover and glides
// there. Asked only (`pushWalk` false), it answers whether the friend could
// and changes nothing: the interface's own test runs outside the steps, where
// a move would change the game on one peer alone.
bool RequestStepAside(CGdFigure& figure, CGdFigure& mover, const SGdPoint2& towards, bool pushWalk) {
  if (!GetGdPathGrid()) return false;
  const CGeoVector3& from = mover.GetPosition();
  const SGdPoint2 along{towards.x - from.x, towards.y - from.z};
  if (!(Length(along) > 0.0f)) return false;
  return CGdMakeWay(&figure, &mover, along, !pushWalk).GetResult();
}

// One pass: how far the figure may go from `point` along the unit
// direction (at most `length`), and the wall it meets. The point itself
// moves when the figure stands inside another or behind a wall.
struct SPass {
  float allowed = 0.0f;
  bool wall = false;
  SGdPoint2 normal;
};

bool TestFigures(CGdFigure& figure, const IGdPathGrid& grid, SGdPoint2& point, const SGdPoint2& u, SPass& pass,
                 bool pushWalk) {
  CGdFigure* hit = nullptr;
  const float d = grid.FindFirstFigureOnRay(figure, point, {u.x * pass.allowed, u.y * pass.allowed}, hit);
  if (!hit || d == kNoHit) return false;
  const uint32_t flags = hit->GetFlags();
  if ((flags & CGdFigure::kFlagIdleJob) && !(flags & CGdFigure::kFlagUnswappable) &&
      !hit->IsHostileTeam(figure.GetTeam()) && !hit->HasAspect(kGdAspectTypeMerchant) && !HasEnabledDialog(*hit) &&
      RequestStepAside(*hit, figure, {point.x + u.x * pass.allowed, point.y + u.y * pass.allowed}, pushWalk)) {
    return false;
  }
  const CGeoVector3& at = hit->GetPosition();
  if (d == kEmpty) {
    SGdPoint2 away{point.x - at.x, point.y - at.z};
    const float dist = Length(away);
    away = dist > 0.0f ? SGdPoint2{away.x / dist, away.y / dist} : SGdPoint2{-u.x, -u.y};
    const float push = hit->GetCylinderRadius() + figure.GetCylinderRadius() - dist + kSkin;
    point = {point.x + away.x * push, point.y + away.y * push};
    pass.allowed = 0.0f;
    pass.wall = true;
    pass.normal = away;
    return true;
  }
  if (d > pass.allowed) return false;
  pass.allowed = d;
  SGdPoint2 n{point.x + u.x * d - at.x, point.y + u.y * d - at.z};
  const float l = Length(n);
  pass.wall = l > 0.0f;
  pass.normal = pass.wall ? SGdPoint2{n.x / l, n.y / l} : SGdPoint2{};
  return false;
}

// The walls of one cell against the ray; true when the move ends here.
bool TestCellWalls(const IGdPathGrid& grid, uint8_t sizeClass, int32_t cx, int32_t cz, SGdPoint2& point,
                   const SGdPoint2& u, SPass& pass) {
  uint8_t pattern = 0;
  for (uint32_t bit = 0; bit < 8; ++bit) {
    if (ClearanceOfCell(grid, cx + kNeighbour[bit][0], cz + kNeighbour[bit][1]) < sizeClass) pattern |= 1u << bit;
  }
  const SGdPoint2 centre{static_cast<float>(cx) * kCell, static_cast<float>(cz) * kCell};
  for (const SGdThirdPersonWall& w : GdThirdPersonWallRow(pattern)) {
    if (w.px == kEmpty) continue;
    const SGdPoint2 n{w.nx, w.nz};
    const SGdPoint2 on{centre.x + w.px, centre.y + w.pz};
    const float side = Dot({point.x - on.x, point.y - on.y}, n);
    const float facing = Dot(u, n);
    if (facing == 0.0f) continue;
    // Where the ray, forwards or backwards, meets the wall's plane: only a
    // meeting inside this cell counts.
    const float t = -side / facing;
    const SGdPoint2 meet{point.x + u.x * t, point.y + u.y * t};
    if (std::fabs(meet.x - centre.x) > 0.35f + kSkin || std::fabs(meet.y - centre.y) > 0.35f + kSkin) continue;
    if (side < 0.0f) {
      // Behind the wall: out in front of it, and no further.
      point = {point.x + n.x * (kSkin - side), point.y + n.y * (kSkin - side)};
      pass.allowed = 0.0f;
      pass.wall = true;
      pass.normal = n;
      return true;
    }
    if (facing < 0.0f && t < pass.allowed) {
      pass.allowed = std::max(t - kSkin, 0.0f);
      pass.wall = true;
      pass.normal = n;
    }
  }
  return pass.wall;
}

bool StepTest(CGdFigure& figure, SGdPoint2& point, const SGdPoint2& u, float length, SPass& pass, bool pushWalk) {
  pass = {length, false, {}};
  if (IsHeld(figure)) return false;
  // The free-movement switch of the display is never read here: peers and
  // replays must move alike, so the simulation always moves as without it.
  const IGdPathGrid* grid = GetGdPathGrid();
  if (!grid) return false;
  const uint8_t sizeClass = figure.GetSizeClass();
  if (!TestFigures(figure, *grid, point, u, pass, pushWalk)) {
    // The cells along the ray, one neighbour at a time.
    int32_t cx = CellIndex(point.x);
    int32_t cz = CellIndex(point.y);
    const SGdPoint2 end{point.x + u.x * pass.allowed, point.y + u.y * pass.allowed};
    const int32_t ex = CellIndex(end.x);
    const int32_t ez = CellIndex(end.y);
    const int32_t sx = u.x > 0.0f ? 1 : -1;
    const int32_t sz = u.y > 0.0f ? 1 : -1;
    const auto border = [](int32_t c, int32_t s, float p, float v) {
      if (v == 0.0f) return kNoHit;
      return ((static_cast<float>(c) + 0.5f * static_cast<float>(s)) * kCell - p) / v;
    };
    float tx = border(cx, sx, point.x, u.x);
    float tz = border(cz, sz, point.y, u.y);
    const float dx = u.x == 0.0f ? kNoHit : kCell / std::fabs(u.x);
    const float dz = u.y == 0.0f ? kNoHit : kCell / std::fabs(u.y);
    // A move crosses a handful of cells; the bound only guards the loop.
    for (int guard = 0; guard < 256; ++guard) {
      if (TestCellWalls(*grid, sizeClass, cx, cz, point, u, pass)) break;
      if (cx == ex && cz == ez) break;
      if (tx < tz) {
        cx += sx;
        tx += dx;
      } else {
        cz += sz;
        tz += dz;
      }
    }
  }
  const SGdPoint2 end{point.x + u.x * pass.allowed, point.y + u.y * pass.allowed};
  const CGeoVector3& at = figure.GetPosition();
  return GdIsInsideWorldMargin(end) && grid->AreInSameSector({at.x, at.z}, end) &&
         grid->GetClearance(CGeoVector3{end.x, 0.0f, end.y}) >= sizeClass;
}

CGdPlayer* PlayerOf(const CGdFigure& figure) {
  return dynamic_cast<CGdPlayer*>(CGdPlayerBase::GetPlayerById(figure.GetOwner()));
}

}  // namespace

const std::array<SGdThirdPersonWall, 4>& GdThirdPersonWallRow(uint8_t pattern) {
  static const std::array<std::array<SGdThirdPersonWall, 4>, 256> kTable = BuildWallTable();
  return kTable[pattern];
}

int CGdCommands::ComputeThirdPersonMove(CGdFigure& figure, const SGdPoint2& start, const SGdPoint2& wish,
                                        SGdPoint2& out, uint32_t flag) {
  // Flag 1: the interface's test, which changes nothing.
  const bool pushWalk = flag != 1;
  SGdPoint2 point = start;
  SGdPoint2 remaining = wish;
  for (int passes = 0; passes < kMaxPasses && Dot(remaining, remaining) >= 1e-4f; ++passes) {
    const float length = Length(remaining);
    const SGdPoint2 u{remaining.x / length, remaining.y / length};
    SPass pass;
    if (!StepTest(figure, point, u, length, pass, pushWalk)) return 0;
    point = {point.x + u.x * pass.allowed, point.y + u.y * pass.allowed};
    const float left = length - pass.allowed;
    remaining = {u.x * left, u.y * left};
    if (pass.wall) {
      // What is left runs along the wall.
      const SGdPoint2 tangent{-pass.normal.y, pass.normal.x};
      const float along = Dot(remaining, tangent);
      remaining = {tangent.x * along, tangent.y * along};
      if (!(Dot(remaining, wish) > 0.0f)) remaining = {};
    }
  }
  out = {point.x - start.x, point.y - start.y};
  return 1;
}

void CGdCommands::DoCmdThirdPersonControl(uint32_t actor, uint32_t figureId, uint32_t control) {
  Trace("DoCmdThirdPersonControl", actor, figureId, control);
  CGdFigure* figure = OwnFigure(actor, figureId);
  if (!figure) return;
  if (control != 0) {
    // The running chain is cancelled, not asked to end.
    figure->GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainIdle>(figure), true);
    if (CGdPlayer* owner = PlayerOf(*figure)) owner->SetWASDDesync(0);
  }
  figure->NotifyThirdPersonControl(control);
  if (auto* combat = static_cast<CGdAspectCombat*>(figure->GetAspect(kGdAspectTypeCombat))) {
    combat->SetThirdPersonControl(control);
  }
}

void CGdCommands::DoCmdThirdPersonMove(uint32_t actor, uint32_t figureId, const SGdPoint2& point, float yaw) {
  Trace("DoCmdThirdPersonMove", actor, figureId, point, yaw);
  CGdFigure* figure = OwnFigure(actor, figureId);
  CGdPlayer* owner = figure ? PlayerOf(*figure) : nullptr;
  if (!owner || owner->GetWASDDesync() != 0 || !std::isfinite(point.x) || !std::isfinite(point.y) ||
      !std::isfinite(yaw)) {
    return;
  }
  ResetFigureActivity(*figure, 1);
  const CGeoVector3& at = figure->GetPosition();
  const SGdPoint2 start{at.x, at.z};
  SGdPoint2 move;
  if (!ComputeThirdPersonMove(*figure, start, {point.x - start.x, point.y - start.y}, move, 0)) move = {};
  const SGdPoint2 predicted{start.x + move.x, start.y + move.y};
  const SGdPoint2 off{point.x - predicted.x, point.y - predicted.y};
  if (Dot(off, off) >= 4.0f) {
    // The interface predicted another place: moves wait until control is
    // given anew.
    owner->SetWASDDesync(1);
    return;
  }
  const IGdPathGrid* grid = GetGdPathGrid();
  if (!grid || !grid->AreInSameSector(start, predicted) ||
      grid->GetClearance(CGeoVector3{predicted.x, 0.0f, predicted.y}) < figure->GetSizeClass()) {
    return;
  }
  figure->SetPosition(CGeoVector3{predicted.x, 0.0f, predicted.y});
  figure->SetAngle(yaw, false);
}

void CGdCommands::DoCmdSetThirdPersonView(uint32_t actor, uint32_t view) {
  Trace("DoCmdSetThirdPersonView", actor, view);
  CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(actor);
  if (!player) return;
  if (view == 0) {
    player->SetFlags(1);
    return;
  }
  if (CGdFigure* avatar = FigureById(player->GetAvatarFigure())) ResetFigureActivity(*avatar, 0);
  player->ClearFlags(1);
}

void CGdCommands::DoCmdPlaceUnit(uint32_t actor, const CResUnitID& unit, const SGdPoint2& point,
                                 const std::string& ownerTag, const std::string& teamName, uint16_t level,
                                 uint32_t count) {
  Trace("DoCmdPlaceUnit", actor, unit, point, ownerTag, teamName, uint32_t{level}, count);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
  uint32_t task = 0;
  const CResUnitBase* record = GdSpawnUnitRecord(unit, task);
  if (!record) return;
  uint8_t team = 255;
  uint32_t ownerId = 0;
  if (!ownerTag.empty()) {
    const CGdEntity* owner = registry->GetEntityByScriptTag(ownerTag);
    if (!owner) return;
    team = owner->GetTeam();
    ownerId = owner->GetId();
  } else {
    team = registry->GetTeamManager()->GetTeamByName(teamName).number;
  }
  const bool flying = (record->GetFlags() & kThirdPersonUnitFlagFlying) != 0;
  // The count comes in 32 bits; a console order places 255 at most.
  for (uint32_t i = 0; i < std::min(count, kMaxPlacedUnits); ++i) {
    SGdPoint2 spot;
    if (!FindFreeSpotForUnitType(point, 0, {0.0f, kPlaceRange}, record->GetSizeClass(), 0.0f, flying, spot, true)) {
      continue;
    }
    SGdFigureCreateInfo info;
    info.x = spot.x;
    info.z = spot.y;
    info.unit = record;
    info.task = task;
    info.team = team;
    CGdFigure* figure = CreateGdFigure(info);
    if (!figure) continue;
    figure->SetLevel(level);
    figure->ApplyUnitRecord();
    figure->NotifyFigurePlaced(1, 1);
    figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagUncounted);
    if (ownerId != 0) figure->SetOwner(ownerId, team);
  }
}
