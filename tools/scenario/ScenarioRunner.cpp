/*
 * Runs a scripted movement scenario on a real game world and measures it. Parse turns the script
 * into groups and orders, Build creates the map and figures from them, and Step then issues the
 * orders due, advances the game and records time, path searches and a checksum. Parse must come
 * before Build, and Build before stepping or saving. Methods that reach the game through global
 * accessors make m_main current first.
 */
#include "ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdWorld.h"
#include "path/GdPathGrid.h"
#include "path/PathPlugins.h"
#include "res/ResMain.h"
#include "content/GdTestEntities.h"
#include "support/GdTestGame.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/GdTestPlugins.h"
#include "support/GdTestStoredEntity.h"

namespace {
constexpr float kSpacing = 1.5f;

void Install(CTestPluginScope& plugins) {
  // The assignments replace whole fields, so the job kit registers after them; anything put into
  // those fields earlier would be overwritten.
  plugins.Edit([](SGdPlugins& p) {
    GdTestRegisterGameClasses(p);
    p.aspects = CGdAspectFactory::CoreClasses();
    p.chains = CGdJobFactory::CoreChains();
    p.jobs = CGdJobFactory::CoreJobs();
    p.createFigure = &GdCreateFigure;
    GdTestRegisterJobKit(p);
    PathRegisterPlugins(p);
  });
}

// Nearest-rank percentile, for q above 0 and up to 1; takes a copy because it sorts. With 10
// values, q 0.5 gives ceil(5) - 1 = index 4, the fifth smallest, and q 0.99 gives ceil(9.9) - 1 =
// index 9, the largest.
double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}
}  // namespace

CScenarioRunner::CScenarioRunner()
    : m_data(std::make_unique<CTestGameData>()), m_plugins(std::make_unique<CTestPluginScope>()) {
  Install(*m_plugins);
}

// The game goes first, while the test data and plugins it was built on still exist, whatever the
// order of the members.
CScenarioRunner::~CScenarioRunner() { m_main.reset(); }

// Reads one statement per line; text after '#' and blank lines are skipped. The first bad line
// ends parsing with its number and text in error, but what earlier lines set stays in the runner.
bool CScenarioRunner::Parse(const std::string& script, std::string& error) {
  std::istringstream lines(script);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    bool ok = true;
    if (word == "map") {
      uint32_t w = 0, h = 0;
      // The range is checked on the 32-bit values, before they are narrowed to 16 bits.
      ok = static_cast<bool>(in >> w >> h) && w >= 16 && h >= 16 && w <= 1024 && h <= 1024;
      m_width = static_cast<uint16_t>(w);
      m_height = static_cast<uint16_t>(h);
      std::string gap;
      if (ok && in >> gap) {
        ok = gap == "gap" && static_cast<bool>(in >> m_gapRow >> m_gapCells);
        m_wall = ok;
      }
    } else if (word == "group") {
      SGroup g;
      uint32_t count = 0;
      float x = 0.0f, z = 0.0f;
      ok = static_cast<bool>(in >> g.name >> g.player >> count >> x >> z) && (g.player == 1 || g.player == 2) &&
           count <= 5000;
      // Until Build has run, target holds the start corner and the size of ids carries the figure
      // count. A goto later overwrites target with its destination.
      g.target = {x, z};
      g.ids.resize(count);
      std::string fly;
      if (ok && in >> fly) {
        ok = fly == "fly";
        g.flying = ok;
      }
      if (ok) m_groups.push_back(g);
    } else if (word == "at") {
      SOrder o;
      ok = static_cast<bool>(in >> o.step >> o.verb >> o.group);
      if (ok && o.verb == "goto") {
        // The mode may be left out: its read does not affect ok, and a line that ends after the
        // point keeps the default of SOrder.
        ok = static_cast<bool>(in >> o.point.x >> o.point.y);
        in >> o.mode;
      } else if (ok && o.verb == "follow") {
        ok = static_cast<bool>(in >> o.other);
      } else if (ok) {
        // Only the verb is checked. A group name that does not exist passes here and makes Order
        // do nothing.
        ok = o.verb == "stop" || o.verb == "hold";
      }
      if (ok) m_orders.push_back(o);
    } else if (word == "run") {
      ok = static_cast<bool>(in >> m_runSteps);
    } else {
      ok = false;
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + line;
      return false;
    }
  }
  // Stable, so orders for the same step keep their script order: a goto followed by a stop for one
  // group is also issued that way round.
  std::stable_sort(m_orders.begin(), m_orders.end(), [](const SOrder& a, const SOrder& b) { return a.step < b.step; });
  return true;
}

void CScenarioRunner::Build() {
  m_main = std::make_unique<CGdMain>(m_width, m_height, false);
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  registry.GetTeamManager()->AddStandardTeams();
  // Indexed directly by a group's player number, 1 or 2; slot 0 is unused.
  uint32_t players[3] = {0, 0, 0};
  for (uint32_t p = 1; p <= 2; ++p) {
    CTestRPGRecord record;
    auto* player = new CGdPlayer(p, 1, gdtest::kFaction, static_cast<uint8_t>(p), static_cast<uint8_t>(p), record);
    registry.RegisterEntity(player);
    players[p] = player->GetId();
  }
  CGdWorld& world = *m_main->GetWorld();
  if (m_wall) {
    // The wall is one column in the middle of the map, open only at the gap rows. A width of 64
    // with "gap 10 4" blocks column 32 except for rows 10 to 13.
    const uint32_t column = m_width / 2;
    for (uint32_t y = 0; y < m_height; ++y) {
      if (y >= m_gapRow && y < m_gapRow + m_gapCells) continue;
      world.SetWorldFlags({static_cast<float>(column), static_cast<float>(y)}, kGdWorldFlagBlocked);
    }
  }
  const CResMain& data = *CResMain::Instance();
  for (SGroup& g : m_groups) {
    const uint32_t count = static_cast<uint32_t>(g.ids.size());
    // Figures fill a square row by row. For 10 figures side is ceil(3.16) = 4, so figure 9 stands
    // at column 1, row 2, an offset of 1.5 and 3.0. With no figures side is 0, but the loop that
    // divides by it does not run.
    const uint32_t side = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (uint32_t i = 0; i < count; ++i) {
      SGdFigureCreateInfo info;
      info.x = g.target.x + static_cast<float>(i % side) * kSpacing;
      info.z = g.target.y + static_cast<float>(i / side) * kSpacing;
      info.team = static_cast<uint8_t>(g.player);
      info.owner = players[g.player];
      info.task = CGdFigure::kTaskUnit;
      info.unit = g.flying ? static_cast<const CResUnitBase*>(&data.UnitGetNPC(gdtest::kUnitBird))
                           : &data.UnitGetRTS(gdtest::kUnitWarrior);
      CGdFigure* f = CreateGdFigure(info);
      // A figure that could not be created leaves id 0 in its slot, so the group keeps its size.
      g.ids[i] = f ? f->GetId() : 0;
    }
  }
  // Reseeded last, so random draws made during the build cannot shift the sequence the steps begin
  // with.
  m_main->GetGameSettings().GetRandom().Reseed(1);
}

void CScenarioRunner::Save(const std::string& path) {
  m_main->MakeCurrent();
  CCnkFileOutput out(path, 0, 1, false);
  m_main->Save(out, kGdModeSavegame);
  out.Close();
}

// The old game is released before the new one is constructed; assigning alone would have both
// alive for a moment. Groups and orders are not read from the file but stay as this runner has
// them.
void CScenarioRunner::Load(const std::string& path) {
  m_main.reset();
  CCnkFileInput container(path);
  m_main = std::make_unique<CGdMain>(container, kGdModeSavegame, 1, nullptr, 1);
  // Drops the records of steps after the save: loading step 60 after 100 recorded steps leaves 60
  // entries. The minimum keeps a later save from padding the list with zeros.
  m_checksums.resize(std::min<size_t>(m_checksums.size(), GetStep()));
  m_stepMs.resize(m_checksums.size());
  m_stepSearches.resize(m_checksums.size());
}

uint32_t CScenarioRunner::GetStep() const {
  m_main->MakeCurrent();
  return m_main->GetTriggerManager().GetCurrentStep();
}

CScenarioRunner::SGroup* CScenarioRunner::FindGroup(const std::string& name) {
  for (SGroup& g : m_groups) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

void CScenarioRunner::Order(const SOrder& o) {
  SGroup* g = FindGroup(o.group);
  if (!g) return;
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  const CGdEntity* first = nullptr;
  // The first member still registered supplies the acting owner. If none is left, the order is
  // dropped.
  for (uint32_t id : g->ids) {
    if ((first = registry.GetEntity(id))) break;
  }
  if (!first) return;
  const uint32_t actor = first->GetOwner();
  if (o.verb == "goto") {
    CGdCommands::DoCmdGroupGoto(actor, g->ids, {o.point}, static_cast<uint8_t>(o.mode), 1, 0);
    g->target = o.point;
    g->orderStep = o.step;
    g->arrivedStep = -1;
    g->walking = true;
  } else if (o.verb == "stop") {
    CGdCommands::DoCmdGroupStop(actor, g->ids);
  } else if (o.verb == "hold") {
    // Parse admits four verbs, so what remains is follow, aimed at the first id of the other
    // group.
    CGdCommands::DoCmdGroupHoldPosition(actor, g->ids);
  } else if (const SGroup* leader = FindGroup(o.other); leader && !leader->ids.empty()) {
    CGdCommands::DoCmdGroupFollow(actor, g->ids, leader->ids.front());
  }
}

// A group has arrived once no member has a goto as its current job chain. Members that are gone or
// gave up count as not walking too, so this does not prove that they reached the target.
void CScenarioRunner::Track() {
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  const uint32_t step = GetStep();
  for (SGroup& g : m_groups) {
    if (!g.walking) continue;
    bool anyWalking = false;
    for (uint32_t id : g.ids) {
      const auto* f = dynamic_cast<const CGdFigure*>(registry.GetEntity(id));
      const CGdJobChain* chain = f ? f->GetJobManager().GetCurrentJobChain() : nullptr;
      if (chain && chain->GetType() == kGdJobChainGoto) anyWalking = true;
    }
    // The order's own step and the next one never count as arrival. For an order at step 10 the
    // earliest check that can succeed is at step 12, giving arrivedStep 2.
    if (!anyWalking && step > g.orderStep + 1) {
      g.walking = false;
      g.arrivedStep = static_cast<int32_t>(step - g.orderStep);
    }
  }
}

// Orders for a step are issued just before it runs and inside the timed span, so their cost and
// path searches count towards it. The checksum and Track stay outside the timing.
void CScenarioRunner::Step() {
  m_main->MakeCurrent();
  const uint32_t next = GetStep() + 1;
  const CGdPathGrid* grid = CGdPathGrid::Get();
  const uint64_t searches = grid ? grid->GetImmediateSearchCount() : 0;
  const auto start = std::chrono::steady_clock::now();
  for (const SOrder& o : m_orders) {
    // Needs an exact match: an order whose step has already passed is not made up later.
    if (o.step == next) Order(o);
  }
  m_main->Step(next);
  const auto end = std::chrono::steady_clock::now();
  m_stepMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  // The grid's counter is cumulative, so the step's share is the difference from the value read
  // before the orders.
  m_stepSearches.push_back(grid ? static_cast<uint32_t>(grid->GetImmediateSearchCount() - searches) : 0);
  m_checksums.push_back(CTestGame::Checksum(*m_main));
  Track();
}

void CScenarioRunner::Run(uint32_t steps) {
  for (uint32_t i = 0; i < steps; ++i) Step();
}

uint32_t CScenarioRunner::GetStuck() const {
  m_main->MakeCurrent();
  return GetGdGameValues() ? GetGdGameValues()->walksStuck : 0;
}

uint32_t CScenarioRunner::GetUnreachable() const {
  m_main->MakeCurrent();
  return GetGdGameValues() ? GetGdGameValues()->walksUnreachable : 0;
}

std::string CScenarioRunner::Report() const {
  char line[256];
  std::string out;
  // The empty case is split off because max_element would return the end iterator, which must not
  // be dereferenced.
  const double worst = m_stepMs.empty() ? 0.0 : *std::max_element(m_stepMs.begin(), m_stepMs.end());
  std::snprintf(line, sizeof line, "steps %zu ms median %.3f p99 %.3f worst %.3f over100 %zu\n", m_stepMs.size(),
                Percentile(m_stepMs, 0.5), Percentile(m_stepMs, 0.99), worst,
                static_cast<size_t>(std::count_if(m_stepMs.begin(), m_stepMs.end(), [](double ms) { return ms > 100.0; })));
  out += line;
  // A group still walking after a goto shows -1 steps. Each line is cut to the buffer, so a very
  // long group name can lose the end of its line.
  for (const SGroup& g : m_groups) {
    std::snprintf(line, sizeof line, "group %s figures %zu arrived after %d steps\n", g.name.c_str(), g.ids.size(),
                  g.arrivedStep);
    out += line;
  }
  std::snprintf(line, sizeof line, "stuck %u unreachable %u\n", GetStuck(), GetUnreachable());
  out += line;
  return out;
}
