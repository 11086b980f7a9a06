/*
 * Offers the production of a unit at a building, and as a derived action a worker tied to one
 * good. Update looks up player, building and unit again, gathers every condition into m_enabled
 * and then builds the tooltip; Execute relies on that stored result, so it must follow an Update.
 * The queue and limit rules sit in GetProductionState, which works from plain values without
 * touching the game state. Answering 0 from Update means the action no longer belongs in its list,
 * while a merely disabled one answers 1 and stays.
 */
#include "gui/GUIActionProduceUnit.h"

#include "base/BaseFormat.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIFigureStats.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "gui/GUITooltipText.h"
#include "log/LogCmdSender.h"
#include "res/ResAbility.h"
#include "res/ResBuildingRTS.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "res/ResUnitID.h"
#include "res/ResUnitRTS.h"

namespace {

// Null while the resource data is not loaded or when the id has no record, so callers test the
// result instead of the id.
const CResUnitRTS* FindUnit(uint32_t id) {
  if (!CResMain::HasInstance() || !CResMain::Instance()->UnitExistsRTS(id)) return nullptr;
  return &CResMain::Instance()->UnitGetRTS(id);
}

std::u16string UnitName(uint32_t id) {
  const CResUnitRTS* unit = FindUnit(id);
  return unit ? unit->GetName() : std::u16string();
}

// Resolved from the reference on each call, so no building pointer outlives its entity. The cast
// also gives null when the reference names something other than a building.
CGdBuilding* FindBuilding(const SGdEntityRef& ref) {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  return ids ? dynamic_cast<CGdBuilding*>(ids->GetEntityByRef(ref)) : nullptr;
}

// Cuts towards zero, so 12.9 becomes 12. The detour through int64_t keeps a small negative value
// defined, where a direct conversion from float to unsigned would not be.
uint32_t Whole(float v) { return static_cast<uint32_t>(static_cast<int64_t>(v)); }

// The white "label value" line of the unit statistics.
std::u16string ValueLine(const char* tag, int64_t value) {
  return FormatPositional(u"<span style=\"color:#ffffffff\">%1% %2%</span><br>", {GetLocalizedText(tag), value});
}

// The melee or ranged block: label, type-1 damage and time, further damage types.
std::u16string AttackLines(const CResUnitRTS& unit, uint16_t level, bool ranged) {
  // Damage is multiplied by the level before it is cut to a whole number: 2.5 at level 5 is 12.5
  // and shows as 12, not as 10.
  const float l = static_cast<float>(level);
  const auto minOf = ranged ? &GetUnitRangedDamageMin : &GetUnitMeleeDamageMin;
  const auto maxOf = ranged ? &GetUnitRangedDamageMax : &GetUnitMeleeDamageMax;
  std::u16string out = FormatPositional(u"<span style=\"color:#ffffffff\">%1%</span>",
                                        {GetLocalizedText(ranged ? "ABRTSUnitRanged" : "ABRTSUnitMelee")});
  const std::u16string duration = ranged ? GetUnitRangedDurationText(unit) : GetUnitMeleeDurationText(unit);
  out += FormatPositional(
      u"<span style=\"color:#ffffffff\"> %1%</span><br>",
      {FormatPositional(GetLocalizedText(ranged ? "ABRTSUnitRangedFmt" : "ABRTSUnitMeleeFmt"),
                        {Whole(minOf(unit, 1) * l), Whole(maxOf(unit, 1) * l), duration})});
  for (uint32_t type = 2; type <= 8; ++type) {
    const float hi = maxOf(unit, type) * l;
    // Judged by the maximum before rounding, so a type with a maximum of 0.4 still gets its line,
    // showing 0. Written as a negation, the test also skips a NaN.
    if (!(hi > 0.0f)) continue;
    out += FormatPositional(u"<span style=\"color:0xffffffff\">    + %1%-%2% %3%</span><br>",
                            {Whole(minOf(unit, type) * l), Whole(hi), GetDamageTypeText(type)});
  }
  return out;
}

}  // namespace

bool IsTitanUnit(uint32_t unitId) {
  return unitId == 80 || unitId == 95 || unitId == 107 || unitId == 177 || unitId == 194;
}

bool IsWorkerUnitID(const CResUnitID& unit) { return IsWorkerUnit(unit.GetID()); }

// Counts workers in the queue as well as finished ones. With 15 built and 5 queued the sum is 20,
// which is already past green and gives white. Each bound belongs to the next colour.
uint32_t GetWorkerTitleColour(const CGdPlayerBase& player) {
  const uint32_t n = uint32_t{player.GetWorkerCount()} + player.GetWorkerCountQueue();
  if (n < 20) return 0xFF00FF00;
  if (n < 40) return 0xFFFFFFFF;
  if (n < 50) return 0xFFFFFF00;
  if (n < 60) return 0xFFFF7800;
  return 0xFFFF6400;
}

// grandMasterLimitReached is set from the count alone, whichever unit is asked about, so it must
// be tied to kLimitedUnit here. The other unit-specific flags were already narrowed by
// GetProductionState.
bool SGUIProductionState::Allows(uint32_t unitId) const {
  return !queueFull && !titanQueued && titanAllowed &&
         (unitId != CGUIActionProduceUnit::kLimitedUnit || !grandMasterLimitReached) && !limitedQueueFull;
}

SGUIProductionState GetProductionState(uint32_t unitId, const std::vector<uint32_t>& queuedUnits, uint32_t titanActive,
                                       uint16_t limitedUnitCount) {
  SGUIProductionState state;
  // Ten queued units still leave room for one more; the eleventh fills the queue.
  state.queueFull = queuedUnits.size() >= 11;
  const bool titan = IsTitanUnit(unitId);
  const bool limited = unitId == CGUIActionProduceUnit::kLimitedUnit;
  // Counted up entry by entry in 16 bits: a counter above 3 wraps the room
  // and the counter test alone refuses.
  const uint16_t room = static_cast<uint16_t>(3 - limitedUnitCount);
  // With a count of 1 the room is 2, so the second queued entry sets limitedQueueFull. With a
  // count of 3 the room is 0, which the counter steps past at once, and grandMasterLimitReached
  // does the refusing.
  uint16_t limitedQueued = 0;
  for (uint32_t queued : queuedUnits) {
    // Any titan in the queue blocks every titan, not just the same id.
    if (titan && IsTitanUnit(queued)) state.titanQueued = true;
    if (limited && queued == unitId && ++limitedQueued == room) state.limitedQueueFull = true;
  }
  state.titanAllowed = !titan || titanActive == 0;
  state.grandMasterLimitReached = limitedUnitCount > 2;
  return state;
}

CGUIActionProduceUnit::CGUIActionProduceUnit(CGUIActionMain* owner, uint32_t unitId, const SGdEntityRef& building,
                                             uint32_t kind)
    : CGUIActionTechTree(owner, kind), m_unitId(unitId), m_baseUnitId(unitId), m_building(building) {
  // Resolved here and not only in Update, because a list compares a new action through IsEqual
  // before updating it. Left at the base id, an upgraded unit would look missing and be listed
  // again on a refresh.
  if (const CGdPlayerBase* player = GetLocalPlayer()) m_unitId = player->GetUpgradedUnitType(m_baseUnitId);
  m_title = UnitName(m_unitId);
}

// Answers 1 only when a command was sent. Costs and limits are not checked again, so the answer is
// as fresh as the last Update. The upgraded id is sent, not the base id.
int CGUIActionProduceUnit::Execute() {
  if (m_enabled == 0) return 0;
  CLogCmdSender* sender = GetCmdSender();
  const CGdBuilding* building = FindBuilding(m_building);
  if (!sender || !building) return 0;
  sender->SendCmdProduceUnit(CResUnitID(m_unitId, CResUnitID::kKindRTS), *building, GetQueueGood());
  return 1;
}

int CGUIActionProduceUnit::Update() {
  m_missing.Clear();
  m_all.Clear();
  const CGdPlayerBase* local = GetLocalPlayer();
  const CGdPlayerBase* player = local ? CGdPlayerBase::GetPlayerById(local->GetId()) : nullptr;
  const CGdBuilding* building = FindBuilding(m_building);
  if (!player || !building) return 0;
  // Read again each time, since an upgrade can change the unit while its action is listed.
  m_unitId = player->GetUpgradedUnitType(m_baseUnitId);
  m_title = UnitName(m_unitId);
  const CResMain* data = CResMain::Instance();
  if (!data->GetBuildingRTSTable().count(building->GetTypeId())) return 0;
  bool listed = false;
  // The building's list is searched for the base id, the one the action was created with; the
  // upgraded id need not appear there.
  for (uint32_t id : data->BuildingGetRTS(building->GetTypeId()).GetProducibleUnits()) listed = listed || id == m_baseUnitId;
  const CResUnitRTS* unit = FindUnit(m_unitId);
  if (!listed || !unit) return 0;

  // The factor scales the costs of workers only; other units pay the plain price, and their title
  // colour is left alone.
  float factor = 1.0f;
  if (IsWorkerUnit(m_unitId)) {
    factor = CGdPlayerBase::GetWorkerCountFactor(player);
    m_titleColour = GetWorkerTitleColour(*player);
  }
  // Each check keeps its own result so that all four run. Joined directly with &&, the first
  // failure would skip the rest.
  const bool buildingsMet = CheckRequiredBuildings(*player, unit->GetRequirements());
  const bool upgradesMet = CheckRequiredUpgrades(*player, unit->GetRequirements());
  const bool slotsMet = CheckUnitSlots(*player, *unit);
  const bool costsMet = CheckCosts(*player, unit->GetCosts(), factor);

  const bool finished = building->IsComplete();
  const bool alive = building->IsAlive();
  const auto* production =
      dynamic_cast<const CGdAspectUnitProductionRTS*>(building->GetAspect(kGdAspectTypeUnitProductionRTS));
  // Stays empty when the building has no production aspect; the production test in m_enabled
  // refuses that case.
  std::vector<uint32_t> queued;
  if (production) {
    for (const CResUnitID& id : production->GetQueuedUnits()) queued.push_back(id.GetID());
  }
  const SGUIProductionState state =
      GetProductionState(m_unitId, queued, player->GetTitanActive(), player->GetLimitedUnitCount());
  // Kept for IsSelected and GetTooltipHeader, so both must be stored before the tooltip is built.
  m_titanActive = player->GetTitanActive();
  m_grandMasterLimitReached = state.grandMasterLimitReached ? 1u : 0u;
  m_enabled = costsMet && buildingsMet && finished && alive && upgradesMet && production && slotsMet &&
                      state.Allows(m_unitId)
                  ? 1u
                  : 0u;
  BuildTooltipText();
  return 1;
}

// The building is not compared: the same unit at two buildings counts as one action. Comparing the
// kind keeps a resource worker, which also passes the cast, apart from the plain unit.
int CGUIActionProduceUnit::IsEqual(const CGUIAction& other) const {
  const auto* o = dynamic_cast<const CGUIActionProduceUnit*>(&other);
  return o && o->GetKind() == GetKind() && o->m_unitId == m_unitId;
}

std::string CGUIActionProduceUnit::GetIconTexture() const {
  const CResUnitRTS* unit = FindUnit(m_unitId);
  return unit ? unit->GetIcon() : std::string();
}

// Lights up every titan's button while one is active, not only that of the titan built.
int CGUIActionProduceUnit::IsSelected() const { return m_titanActive != 0 && IsTitanUnit(m_unitId); }

std::u16string CGUIActionProduceUnit::GetTooltipHeader() const {
  std::u16string out;
  const auto redLine = [&](const char* tag) {
    out += u"<span style=\"text-align:left;color:#ffd9d9d9\">";
    out += FormatPositional(u"<span style=\"color:#ffa72525\">%1%</span><br>", {GetLocalizedText(tag)});
    out += u"</span>";
  };
  if (m_titanActive != 0 && IsTitanUnit(m_unitId)) redLine("ABTitanBuilt");
  if (m_unitId == kLimitedUnit && m_grandMasterLimitReached != 0) redLine("ABGrandMasterBuilt");
  return out;
}

std::u16string CGUIActionProduceUnit::GetTooltipBody() const {
  const CGdPlayerBase* player = GetLocalPlayer();
  const CResUnitRTS* unit = FindUnit(m_unitId);
  if (!player || !unit) return {};
  // Titans grow with the avatar's level, other units with the player's unit level. The record
  // holds values per level, so 30 health at level 12 shows as 360.
  const uint16_t level = IsTitanUnit(m_unitId) ? player->GetAvatarLevel() : player->GetUnitLevel();
  std::u16string out;
  const int64_t armour = int64_t{level} * unit->GetAC();
  const int64_t health = int64_t{level} * unit->GetHealth();
  const int64_t mana = int64_t{level} * unit->GetMana();
  if (armour > 0) out += ValueLine("ABRTSUnitAC", armour);
  if (health > 0) out += ValueLine("ABRTSUnitHealth", health);
  if (mana != 0) out += ValueLine("ABRTSUnitMana", mana);
  if (GetUnitMeleeDamageTotal(*unit) > 0.0f) out += AttackLines(*unit, level, false);
  if (GetUnitRangedDamageTotal(*unit) > 0.0f) {
    out += AttackLines(*unit, level, true);
    out += FormatPositional(u"<span style=\"color:0xffffffff\">%1%</span><br>",
                            {FormatPositional(GetLocalizedText("ABRTSUnitRangedRangeFmt"),
                                              {Whole(GetUnitRangeMin(*unit)), Whole(GetUnitRangeMax(*unit))})});
  }
  // The owner's value is the one read per refresh; without an owner the setting itself is asked.
  const bool extended = m_owner ? m_owner->IsExtendedTooltips() : IsExtendedTooltipsEnabled() != 0;
  const CResMain* data = CResMain::Instance();
  for (const SResSpellEntry& entry : unit->GetSpellManager().GetSpells()) {
    if (!data->SpellExists(entry.SpellID)) continue;
    const CResSpell& spell = data->SpellGet(entry.SpellID);
    // Bit 1 has opposite senses in the two loops: a spell is shown only when its cast flag is set,
    // an ability only when its flag is clear.
    if ((spell.GetCastFlags() & 1) == 0) continue;
    out += FormatPositional(u"<span style=\"color:#ff5fa725\">%1%</span><br>", {spell.GetName()});
    if (extended) {
      out += FormatPositional(u"<span style=\"color:#ffb7b7b7\">%1%</span><br>",
                              {GetSpellDescriptionText(spell, entry.PowerFactor * level, level)});
    }
  }
  for (uint32_t id : unit->GetAbilities()) {
    const CResAbility& ability = data->AbilityGet(id);
    if ((ability.GetFlags() & 1) != 0) continue;
    out += FormatPositional(u"<span style=\"color:#ff5fa725\">%1%</span><br>", {ability.GetName()});
    if (extended) out += FormatPositional(u"<span style=\"color:#ffb7b7b7\">%1%</span><br>", {ability.GetDescription()});
  }
  return out;
}

std::u16string CGUIActionProduceUnit::GetDescription() const {
  const CResUnitRTS* unit = FindUnit(m_unitId);
  return unit ? unit->GetDescription() : std::u16string();
}

CGUIActionProduceResourceWorker::CGUIActionProduceResourceWorker(CGUIActionMain* owner, uint32_t unitId,
                                                                 const SGdEntityRef& building, uint32_t good)
    : CGUIActionProduceUnit(owner, unitId, building, kGUIActionProduceResourceWorker), m_good(good) {
  m_title = FormatPositional(u"%1% (%2%)", {UnitName(m_unitId), GetGoodName(good)});
}

// Only the good is compared, not the unit id, which tells apart the three entries made for one
// worker unit.
int CGUIActionProduceResourceWorker::IsEqual(const CGUIAction& other) const {
  const auto* o = dynamic_cast<const CGUIActionProduceResourceWorker*>(&other);
  return o && o->GetKind() == GetKind() && o->m_good == m_good;
}

// Faction 1 with good 4 uses "iron" below the base folder, while factions 8 and 9 use "silver"
// below their addon folders. An unknown faction or good, or no local player, gives an empty path.
std::string CGUIActionProduceResourceWorker::GetIconTexture() const {
  const CGdPlayerBase* player = GetLocalPlayer();
  if (!player) return {};
  const char* folder;
  const char* name;
  const char* root = ".\\base";
  const char* silver = "iron";
  switch (player->GetFraction()) {
    case 1: folder = "realm"; name = "realm"; break;
    case 2: folder = "clan"; name = "clan"; break;
    case 3: folder = "pact"; name = "pact"; break;
    case 8: folder = "draveth"; name = "draveth"; root = ".\\addon1"; silver = "silver"; break;
    case 9: folder = "Demonic"; name = "demon"; root = ".\\addon2"; silver = "silver"; break;
    default: return {};
  }
  const char* good = m_good == 1 ? "stone" : m_good == 4 ? silver : m_good == 5 ? "verdin" : nullptr;
  if (!good) return {};
  return FormatPositional("%1%\\gfx\\ui\\icon\\units\\%2%\\icon_unit_%3%_worker_%4%_up.tga", {root, folder, name, good});
}

std::u16string CGUIActionProduceResourceWorker::GetDescription() const {
  return CGUIActionProduceUnit::GetDescription() +
         FormatPositional(u"<span style=\"color:#ff00cc00\">%1%</span><br>",
                          {FormatPositional(GetLocalizedText("ABResourceWorker"), {GetGoodName(m_good)})});
}
