/*
 * Chooses the next unit a computer clan should train and keeps the tables behind that choice.
 * Decide runs the sequence: the worker test, resurrections in game mode 3, a random draw that may
 * favour a worker, and last a comparison of the possible units through Score. The outcome is left
 * in m_request. Figure events maintain the per-unit counts that Score reads, while building and
 * upgrade events make the blackboard recompute which units are possible. The tables go into
 * savegames and the checksum, so changing them means changing Save, the loading constructor and
 * WriteCrc together.
 */
#include "ai/AiUnitProduction.h"

#include <algorithm>
#include <stdexcept>

#include <tinyxml.h>

#include "ai/AiClan.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "base/BaseStream.h"
#include "base/FsException.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/command/GdCommands.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"
#include "res/ResUnitRTS.h"

namespace {
// Producers are kept as building ids, so the id is resolved again at each use. The result is null
// without a registry or when the entity is not a building, and callers must test it.
const CGdBuilding* PlannerBuilding(uint32_t id) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<const CGdBuilding*>(registry->GetEntity(id)) : nullptr;
}

const CGdAspectUnitProductionRTS* ProductionOf(const CGdBuilding& building) {
  // The cast relies on the aspect type id matching the class. A null aspect stays null through it,
  // which both callers check.
  return static_cast<const CGdAspectUnitProductionRTS*>(building.GetAspectConst(kGdAspectTypeUnitProductionRTS));
}

// Workers still in the queue count as present; otherwise later passes would ask again for workers
// already on order.
uint32_t WorkersWithQueue(const CAiClan& clan) { return clan.GetWorkerCount() + clan.GetWorkerCountQueue(); }
}  // namespace

CAiUnitProduction::CAiUnitProduction(const SGdEntityRef& clan) : CAiProductionBase(clan) {
  CAiClan* owner = Clan();
  if (!owner) return;
  m_weights = ReadUnitList(UnitListFile(owner->GetFraction()), owner->GetFraction());
  if (owner->GetBlackboard()) owner->GetBlackboard()->UpdatePossibleUnits();
}

CAiUnitProduction::CAiUnitProduction(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode)
    : CAiProductionBase(clan, in, mode) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) {
    throw std::runtime_error("CAiUnitProduction::CAiUnitProduction: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  // Version 1 holds an extra table of number pairs ahead of the weights. Its values are read and
  // dropped, which leaves the stream at the weight table both versions share.
  if (version == 1) {
    const uint32_t k = StreamRead<uint32_t>(in);
    for (uint32_t i = 0; i < k; ++i) {
      StreamRead<uint32_t>(in);
      StreamRead<uint32_t>(in);
    }
  }
  const uint32_t n = StreamRead<uint32_t>(in);
  for (uint32_t i = 0; i < n; ++i) {
    // The reads must follow the order Save writes: unit, weight, count. The unit is read first
    // because it is the key of the entry that the next two reads fill.
    const uint32_t unit = StreamRead<uint32_t>(in);
    SWeight& w = m_weights[unit];
    w.Weight = StreamRead<uint32_t>(in);
    w.Count = StreamRead<uint32_t>(in);
  }
  const uint32_t m = StreamRead<uint32_t>(in);
  for (uint32_t i = 0; i < m; ++i) {
    const uint32_t unit = StreamRead<uint32_t>(in);
    m_ordered[unit] = StreamRead<uint32_t>(in);
  }
  m_specialQueued = StreamRead<uint32_t>(in);
}

CAiClan* CAiUnitProduction::Clan() const { return AiGetClan(m_clan); }

std::string CAiUnitProduction::UnitListFile(uint32_t faction) {
  const std::string name = AiGetFactionName(faction);
  // ReadUnitList turns this empty path into an empty table, and Score then enters units with
  // weight 1 as it meets them.
  if (name.empty()) return "";
  if (name == "Demonic") return "addon2\\data\\AI\\DemonicUnits.xml";
  if (name == "Draveth") return "addon1\\data\\AI\\" + name + "Units.xml";
  return "base\\data\\AI\\" + name + "Units.xml";
}

std::map<uint32_t, CAiUnitProduction::SWeight> CAiUnitProduction::ReadUnitList(const std::string& path,
                                                                               uint32_t /*faction*/) {
  std::map<uint32_t, SWeight> weights;
  if (path.empty()) return weights;
  try {
    CXmlFile xml(path);
    if (!xml.IsLoaded()) return weights;
    CXmlHandle entry(xml);
    if (!entry.GetNode() || !entry.ToElement("List") || !entry.ToFirstChild()) return weights;
    do {
      // In a do-while loop, continue jumps to the condition, so ToNext still moves past a comment
      // or other non-element node.
      if (entry.IsComment() || entry.GetNode()->ToElement() == nullptr) continue;
      // The zero defaults make an entry without an Id or Weight attribute fail the range test
      // below and be skipped.
      int32_t id = 0, weight = 0;
      entry.GetAttribute("Id", id);
      entry.GetAttribute("Weight", weight);
      if (id <= 0 || weight <= 0 || IsWorkerUnit(static_cast<uint32_t>(id))) continue;
      // Count starts at 0 and is raised by OnFigureAdded. If an id is listed twice, the later
      // entry replaces the earlier one.
      weights[static_cast<uint32_t>(id)] = {static_cast<uint32_t>(weight), 0};
    } while (entry.ToNext());
  } catch (const CFsException&) {
    // A missing list leaves every unit its weight of 1.
  }
  return weights;
}

void CAiUnitProduction::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  if (mode != kGdModeSavegame) return;
  CAiProductionBase::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_weights.size()));
  for (const auto& [unit, w] : m_weights) {
    for (const uint32_t v : {unit, w.Weight, w.Count}) StreamWrite<uint32_t>(out, v);
  }
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_ordered.size()));
  for (const auto& [unit, count] : m_ordered) {
    StreamWrite<uint32_t>(out, unit);
    StreamWrite<uint32_t>(out, count);
  }
  StreamWrite<uint32_t>(out, m_specialQueued);
}

void CAiUnitProduction::WriteCrc(CBaseStreamOutput& out) const {
  CAiProductionBase::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_specialQueued);
  // A std::map iterates in key order, so equal tables give equal bytes whatever order their
  // entries were added in. An unordered container would break that.
  for (const auto& [unit, w] : m_weights) {
    for (const uint32_t v : {unit, w.Weight, w.Count}) StreamWrite<uint32_t>(out, v);
  }
  for (const auto& [unit, count] : m_ordered) {
    StreamWrite<uint32_t>(out, unit);
    StreamWrite<uint32_t>(out, count);
  }
}

void CAiUnitProduction::DumpDesync(CBaseStreamTextOutput& out) const {
  CAiProductionBase::DumpDesync(out);
  const auto u = [](uint32_t v) { return std::to_string(v); };
  out.Write("# CAiUnitProduction #\n");
  for (const auto& [unit, w] : m_weights) {
    out.Write("Unit: " + u(unit) + " Weight: " + u(w.Weight) + " Count: " + u(w.Count) + "\n");
  }
  for (const auto& [unit, count] : m_ordered) out.Write("Ordered: " + u(unit) + " x" + u(count) + "\n");
  out.Write("Special queued: " + u(m_specialQueued) + "\n");
  out.Write("# \\CAiUnitProduction #\n");
}

// --- events ------------------------------------------------------------------------------------

void CAiUnitProduction::OnFigureAdded(const CGdFigure& figure) {
  // An ordered unit moves from m_ordered to Count when its figure appears. With two ordered and
  // none present, the first arrival gives Count 1 and ordered 1, so the sum Score uses stays at 2.
  // Units without a weight entry are not counted here.
  const auto w = m_weights.find(figure.GetUnitId());
  if (w != m_weights.end()) ++w->second.Count;
  const auto o = m_ordered.find(figure.GetUnitId());
  if (o != m_ordered.end() && o->second > 0) --o->second;
}

void CAiUnitProduction::OnFigureRemoved(const CGdFigure& figure) {
  const auto w = m_weights.find(figure.GetUnitId());
  // The counters are unsigned, so the test against 0 keeps a removal without a matching count from
  // wrapping to a huge number.
  if (w != m_weights.end() && w->second.Count > 0) --w->second.Count;
  // Losing a special unit lifts the flag that makes Decide skip special units, so another can be
  // planned.
  if (figure.IsSpecialUnitType()) m_specialQueued = 0;
}

void CAiUnitProduction::OnBuildingAdded(CGdBuilding& /*building*/) {
  const CAiClan* clan = Clan();
  if (clan && clan->GetBlackboard()) clan->GetBlackboard()->UpdatePossibleUnits();
}

void CAiUnitProduction::OnBuildingRemoved(CGdBuilding& building) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Possible units are recomputed only while the registry is in its running state; removals in
  // other states leave the list as it is.
  if (registry && registry->GetState() == kGdStateRunning) OnBuildingAdded(building);
}

void CAiUnitProduction::OnUpgradeDone(uint32_t /*upgrade*/) {
  const CAiClan* clan = Clan();
  if (clan && clan->GetBlackboard()) clan->GetBlackboard()->UpdatePossibleUnits();
}

// --- workers -----------------------------------------------------------------------------------

bool CAiUnitProduction::MayBuild() const {
  const CAiClan* clan = Clan();
  if (!clan) return false;
  const uint32_t w = WorkersWithQueue(*clan);
  const CGtGameSettings* settings = GetGdGameSettings();
  // Without settings this is false, so an odd worker count fails the test.
  const bool coopWithOthers = settings && settings->GetGameMode() == 2 && settings->GetPlayerCount() != 1;
  if (w % 2 == 1 && !coopWithOthers) return false;
  CAiMain* main = AiGetMain();
  const uint32_t kinds =
      main && main->HasResourceMap() ? static_cast<uint32_t>(main->GetResourceMap().GetDepositCount().size()) : 0;
  // With three kinds of deposit the minimum is max(4, 6) = 6, so 4 workers fail and 6 pass.
  // Without a resource map, kinds is 0 and the minimum is 4.
  return w >= std::max(4u, 2 * kinds);
}

uint32_t CAiUnitProduction::WorkerDemand() const {
  CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  if (!blackboard) return 0;
  uint32_t sum = 0;
  for (const auto& [good, count] : blackboard->GetDepositCount()) sum += count;
  // i is the basic need and c the comfortable one, a third higher but capped by the worker limit.
  // With 10 deposits and 3 ranked goods, i = max(10, 12) = 12 and c = 16. Up to 11 workers then
  // give 2, 12 to 15 give 1, and 16 give 0.
  uint32_t i = std::max(sum, 4 * static_cast<uint32_t>(blackboard->GetRanksGood().size()));
  uint32_t c = std::min<uint32_t>(clan->GetWorkerLimit(), 4 * i / 3);
  // Targets are rounded up to even numbers because MayBuild normally rejects an odd worker count.
  // For i = 13, c goes from 17 to 18 and i to 14; c has to be computed before i is rounded.
  if (c % 2 == 1) ++c;
  if (i % 2 == 1) ++i;
  const uint32_t w = WorkersWithQueue(*clan);
  // The urgent level ends at 16 workers however many deposits there are; beyond that a shortage
  // gives only 1.
  if (w < std::min(i, 16u)) return 2;
  if (w >= c && w >= i) return 0;
  return 1;
}

void CAiUnitProduction::RequestWorker(uint32_t rank) {
  // Decide has already checked the clan and its blackboard, so neither is tested here. When a
  // condition below fails, m_request is left untouched.
  CAiClan* clan = Clan();
  const uint32_t worker = GetFactionWorkerUnitId(clan->GetFraction());
  const CResMain& data = *CResMain::Instance();
  const uint32_t slots = data.UnitExistsRTS(worker) ? data.UnitGetRTS(worker).GetUnitSlots() : 0;
  // The limit is compared with the total after adding the new worker's slots, so a worker that
  // exactly reaches the limit is still allowed.
  if (clan->GetWorkerLimit() < WorkersWithQueue(*clan) + slots) return;
  const auto& possible = clan->GetBlackboard()->GetPossibleUnits();
  const auto it = possible.find(worker);
  if (it == possible.end()) return;
  const CGdBuilding* building = PlannerBuilding(it->second.building);
  if (!building || !ProductionOf(*building)) return;
  m_request = {1, worker, it->second.building, rank};
}

AiGoods CAiUnitProduction::GetNeededUnitGoods() const {
  AiGoods goods;
  const CAiClan* clan = Clan();
  if (!clan || !clan->GetBlackboard()) return goods;
  // Adds up the price of one of each possible unit, so a good used by several units appears with
  // their summed amounts.
  for (const auto& [unit, producer] : clan->GetBlackboard()->GetPossibleUnits()) AiAddCosts(unit, 1, goods);
  return goods;
}

// --- the proposal ------------------------------------------------------------------------------

void CAiUnitProduction::Resurrect() {
  CAiClan* clan = Clan();
  const std::set<uint32_t> altars = clan->GetBuildingsOfType(GetFactionTypeId08(clan->GetFraction()));
  if (altars.empty()) return;
  // Only the first altar in the set, the one with the lowest id, is considered. If it is not
  // alive, nothing is resurrected in this pass.
  const CGdBuilding* altar = PlannerBuilding(*altars.begin());
  CAiBlackboard* blackboard = clan->GetBlackboard();
  if (!altar || !altar->IsAlive() || !blackboard->IsGoodAvailable(5)) return;
  if (AiGetFactionName(clan->GetFraction()) == "Demonic") {
    blackboard->UpdatePossibleUnits();
    // For this faction resurrection goes ahead only while a special unit is marked as queued.
    if (m_specialQueued == 0) return;
  }
  // A refused resurrection keeps the request: the planner asks for the same
  // unit again in the next cycle rather than losing it to an empty purse.
  if (clan->GetAvatarFigure() == 0) {
    if (!CGdCommands::CheckCmdResurrectAvatar(altar->GetId())) return;
    ClearRequest();
    CGdCommands::DoCmdResurrectAvatar(clan->GetId(), altar->GetId());
    return;
  }
  // Each missing hero that passes its check is commanded in the same pass, so one call can issue
  // up to five commands.
  for (uint16_t position = 0; position < 5; ++position) {
    if (clan->GetHeroFigure(position) != 0 || !CGdCommands::CheckCmdResurrectHero(altar->GetId(), position)) continue;
    ClearRequest();
    CGdCommands::DoCmdResurrectHero(clan->GetId(), altar->GetId(), position);
  }
}

float CAiUnitProduction::Score(uint32_t unit, float total, float weights) {
  CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan->GetBlackboard();
  // A unit absent from the list is entered with weight 1 and stays in m_weights. The totals passed
  // in were summed before that, so the new entry affects them only from the next Decide.
  const auto w = m_weights.try_emplace(unit, SWeight{1, 0}).first->second;
  const auto o = m_ordered.find(unit);
  const float ordered = o == m_ordered.end() ? 0.0f : static_cast<float>(o->second);
  float score = 0.0f;
  if (total > 0.0f) {
    // This is the wanted share minus the actual share, in percentage points. With weight 3 of 10
    // and 5 present or ordered out of 20, the score is 30 - 25 = 5; a positive score means the
    // unit is under-represented. With a total of 0 the share is not computed, which avoids
    // dividing by zero.
    score = static_cast<float>(w.Weight) / weights * 100.0f - (ordered + static_cast<float>(w.Count)) * 100.0f / total;
  }
  CAiMain* main = AiGetMain();
  const auto flags = main ? static_cast<uint32_t>(main->GetUnitFlags(CResUnitID(unit, 2))) : 0u;
  const bool j7 = blackboard->GetJunction(CAiBlackboard::kJunctionHostileFlyer) != 0;
  if (blackboard->GetJunction(CAiBlackboard::kJunctionHostileAbility101) != 0 &&
      (flags & (CAiMain::kFlagAbility101 | CAiMain::kFlagAbility102)) != 0) {
    score *= 0.75f;
  } else if ((flags & CAiMain::kFlagAirborn) != 0 && (flags & CAiMain::kFlagRangedBySpell) == 0 && !j7) {
    // Decide treats exactly this value as excluded, so it must match the constant tested there.
    score = -65535.0f;
  }
  if (j7 && (flags & (CAiMain::kFlagRangedBySpell | CAiMain::kFlagAirborn)) != 0) score *= 0.75f;
  if (CGdFigure::IsSpecialUnitId(unit)) {
    // This replaces the share score and outranks ordinary units as long as the costs can be met.
    score = 1000000.0f;
    AiGoods costs;
    AiAddCosts(unit, 1, costs);
    for (const auto& [good, amount] : costs) {
      const uint32_t free = clan->GetAvailableGood(good);
      const auto deposit = blackboard->GetDepositAmount().find(good);
      // A good may be short if stock plus half the known deposit covers it. For a price of 100
      // with 40 free, a deposit of 120 gives 40 + 60 and passes, while 118 gives 99 and sets the
      // score to 0.
      if (amount > free && (deposit == blackboard->GetDepositAmount().end() || amount > free + deposit->second / 2)) {
        score = 0.0f;
      }
    }
  }
  return score;
}

void CAiUnitProduction::Decide() {
  CAiClan* clan = Clan();
  CAiBlackboard* blackboard = clan ? clan->GetBlackboard() : nullptr;
  CGtGameSettings* settings = GetGdGameSettings();
  if (!blackboard || !settings) return;
  auto& possible = blackboard->GetPossibleUnits();
  if (possible.empty() && !clan->GetAllBuildings().empty()) blackboard->UpdatePossibleUnits();
  if (!MayBuild()) {
    // Too few workers overrides everything else: a pending warrior request is dropped, and
    // resurrection waits as well.
    ClearRequest();
    RequestWorker(2);
    return;
  }
  if (settings->GetGameMode() == 3) Resurrect();
  // A request still pending is kept, so no draw or scoring happens until it is cleared.
  if (m_request.ID != 0) return;

  const uint32_t level = WorkerDemand();
  // The draw happens even when no worker is wanted. Moving it into the condition would change how
  // many random draws a pass consumes.
  const uint32_t draw = GdRandomDraw(*settings, 100);
  // t and b are percentage thresholds for urgent and ordinary worker demand. A t of 40 lets draws
  // 0 to 39 pass.
  uint32_t t = possible.size() > 1 && clan->GetWarriorCount() < 10 ? 40 : 50;
  uint32_t b = 20;
  if (settings->GetGameMode() == 1) {
    t -= 5;
    b = 15;
  }
  if (blackboard->GetJunction(CAiBlackboard::kJunctionDamaged) != 0) {
    // While the damaged junction is set, b = 0 rules out ordinary worker demand and urgent demand
    // passes only for draws below 10.
    t = 10;
    b = 0;
  }
  if ((level == 2 && draw < t) || (level == 1 && draw < b)) {
    RequestWorker(1);
    return;
  }
  if (possible.empty()) {
    blackboard->UpdatePossibleUnits();
    return;
  }
  float total = 0.0f, weights = 0.0f;
  for (const auto& [unit, w] : m_weights) {
    const auto o = m_ordered.find(unit);
    total += static_cast<float>(w.Count) + (o == m_ordered.end() ? 0.0f : static_cast<float>(o->second));
    weights += static_cast<float>(w.Weight);
  }
  const CResMain& data = *CResMain::Instance();
  float best = -65535.0f;
  uint32_t winner = 0, winnerBuilding = 0;
  // A copy: scoring may enter weights, never possible units.
  const std::map<uint32_t, CAiBlackboard::SProducer> candidates = possible;
  for (const auto& [unit, producer] : candidates) {
    const CGdBuilding* building = PlannerBuilding(producer.building);
    if (!building || !building->IsAlive() || !building->IsComplete() || IsWorkerUnit(unit)) continue;
    const bool special = CGdFigure::IsSpecialUnitId(unit);
    // One special unit at a time: an active one or a queued one rules out the next.
    if (special && (clan->GetTitanActive() != 0 || m_specialQueued != 0)) continue;
    const uint32_t slots = data.UnitExistsRTS(unit) ? data.UnitGetRTS(unit).GetUnitSlots() : 0;
    if (clan->GetWarriorCount() + clan->GetWarriorCountQueue() + slots > clan->GetWarriorLimitEffective()) continue;
    AiGoods costs;
    AiAddCosts(unit, 1, costs);
    // A good blocks the unit only if the blackboard reports it unavailable and the clan holds
    // none. The full price is not checked here.
    const bool blocked = std::any_of(costs.begin(), costs.end(), [&](const auto& c) {
      return !blackboard->IsGoodAvailable(c.first) && clan->GetAvailableGood(c.first) < 1;
    });
    if (blocked) continue;
    const CGdAspectUnitProductionRTS* production = ProductionOf(*building);
    if (!production) continue;
    if (production->GetQueueLength() >= kQueueFull) break;
    const float score = Score(unit, total, weights);
    // The strict comparison keeps the earlier candidate on a tie, which is the lowest unit id
    // because the map is sorted.
    if (score > best && score != -65535.0f) {
      best = score;
      winner = unit;
      winnerBuilding = producer.building;
    }
  }
  if (winner == 0) return;
  if (CGdFigure::IsSpecialUnitId(winner)) {
    m_request = {1, winner, winnerBuilding, 2};
  } else if (blackboard->GetJunction(CAiBlackboard::kJunctionWantMilitary) != 0) {
    // Ordinary warriors are requested only while the military junction is set; special units above
    // do not depend on it.
    m_request = {1, winner, winnerBuilding, 1};
  }
}
