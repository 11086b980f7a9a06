/*
 * Evaluates script conditions about a player or the game, and creates them from two sources: saved
 * records, through the factory, and Lua scripts, through the binding function. A typical Update
 * keeps the last result as Previous, resolves the script tag to an entity through the id registry,
 * narrows it to a player and compares what it finds with the configured value, leaving 0 or 1 in
 * Fulfilled. The conditions differ when the tag finds nothing or finds something other than a
 * player: some clear the result, one sets it and others keep the last one. Each stream constructor
 * reads its fields in the order WriteFields writes them, so both must change together.
 */
#include "script/conditions/ScriptConditionPlayerState.h"

#include <algorithm>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "script/LuaBind.h"
#include "script/ScriptMain.h"
#include "script/ScriptWorld.h"

namespace {
// Gives null both when the registry does not exist and when it returns no entity for the tag.
// Callers rely on this: once Tagged has returned an entity, they use the registry again without
// testing it.
CGdEntity* Tagged(const std::string& tag) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetEntityByScriptTag(tag) : nullptr;
}

// Accepts null, so it can wrap Tagged directly. The category decides first: an entity outside the
// two player categories is refused even if its class would pass the cast. The cast can still give
// null, so the result must be tested in every case.
CGdPlayerBase* AsPlayer(CGdEntity* entity) {
  if (!entity) return nullptr;
  const uint32_t category = entity->GetCategory();
  if (category != kGdCategoryPlayer && category != kGdCategoryAiClan) return nullptr;
  return dynamic_cast<CGdPlayerBase*>(entity);
}

// The figures of every player (category 1) for which keep() answers true,
// counted up to 255.
template <class Keep>
uint8_t CountFigures(Keep&& keep) {
  // Counted in 32 bits and stopped at 255, so that the cast at the end cannot wrap. With 300
  // matching figures the result is 255; without the stop the cast would turn 300 into 44 and an
  // amount of 50 would wrongly fail. As amounts are 8-bit too, stopping early never changes a
  // comparison.
  uint32_t count = 0;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return 0;
  for (CGdEntity* entity : registry->GetCategoryWalk(kGdCategoryFigure)) {
    const CGdFigure* figure = GdAsFigure(entity);
    // The order matters: the null test comes before keep() dereferences the figure, and the
    // counter only advances for figures that keep() accepted.
    if (figure && keep(*figure) && ++count == 255) break;
  }
  return static_cast<uint8_t>(count);
}

// Bit 0 of the building flags marks completion; the other bits are ignored. Flags of 5 count as
// completed, flags of 4 do not.
bool IsCompleted(const CGdBuilding& building) { return (building.GetBuildingFlags() & 1u) != 0; }

std::string Digits(uint32_t value) { return std::to_string(value); }
}  // namespace

// --- PlayerBuildingCount --------------------------------------------------------------

CScriptConditionPlayerBuildingCount::CScriptConditionPlayerBuildingCount(const std::string& tag, uint8_t amount,
                                                                         uint32_t onlyCompleted)
    : CScriptPlayerConditionBase(kScriptConditionPlayerBuildingCount),
      m_tag(tag),
      m_amount(amount),
      m_onlyCompleted(onlyCompleted) {}

// Members missing from the initializer list start from their in-class defaults and are then filled
// from the record. The base constructor gets the stream before this body runs, so anything it
// reads comes ahead of these fields.
CScriptConditionPlayerBuildingCount::CScriptConditionPlayerBuildingCount(CBaseStreamInput& in)
    : CScriptPlayerConditionBase(kScriptConditionPlayerBuildingCount, in) {
  // The version byte is read only to move the stream on to the tag; its value does not affect how
  // this record is read. WriteFields does not write it, so it must not be added there as a field.
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_tag);
  m_amount = StreamRead<uint8_t>(in);
  m_onlyCompleted = StreamRead<uint32_t>(in);
}

// Widths are part of the record as much as the order is: amount takes one byte and the flag four,
// although the flag is only ever tested against 0.
void CScriptConditionPlayerBuildingCount::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_tag);
  StreamWrite<uint8_t>(out, m_amount);
  StreamWrite<uint32_t>(out, m_onlyCompleted);
}

void CScriptConditionPlayerBuildingCount::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Tag = '" + m_tag + "', Amount = " + ScriptConditionByte(m_amount) +
            ", OnlyCompleted = " + Digits(m_onlyCompleted) + ")");
}

// Goes through the player's own list of building ids, where PlayerBuildingExists walks all
// buildings and compares owners. A building counts if it is alive and either completed or
// m_onlyCompleted is 0.
void CScriptConditionPlayerBuildingCount::Update() {
  // Previous has to be taken before the result is cleared, otherwise it would be 0 after each
  // update and a change could not be told from it.
  m_previous = m_fulfilled;
  m_fulfilled = 0;
  const CGdPlayerBase* player = AsPlayer(Tagged(m_tag));
  if (!player) return;
  // Needs no null test: without a registry Tagged would have returned null and the method would
  // have left already.
  const CGdIdAdministration* registry = GetGdIdAdministration();
  uint32_t count = 0;
  for (uint32_t id : player->GetAllBuildings()) {
    // An id in the list may not resolve to a building, so the cast result is tested before use and
    // such an id is passed over.
    const CGdBuilding* building = GdAsBuilding(registry->GetEntity(id));
    if (building && building->IsAlive() && (IsCompleted(*building) || m_onlyCompleted == 0) && ++count == 255) {
      break;
    }
  }
  // An amount of 0 holds for a player without buildings, as 0 >= 0, but not for a tag without a
  // player, because that case returned earlier with the result at 0.
  m_fulfilled = count >= m_amount ? 1 : 0;
}

// --- PlayerFigureCount ----------------------------------------------------------------

CScriptConditionPlayerFigureCount::CScriptConditionPlayerFigureCount(const std::string& tag, uint8_t amount,
                                                                     uint32_t countWorker, uint32_t countAvatar)
    : CScriptPlayerConditionBase(kScriptConditionPlayerFigureCount),
      m_countWorker(countWorker),
      m_countAvatar(countAvatar),
      m_amount(amount),
      m_tag(tag) {}

// The only record here whose layout depends on the version byte. A field is read only if the
// version has it; reading it regardless would consume bytes belonging to whatever follows. Skipped
// fields keep their in-class default of 1, so those defaults are part of the format. A new field
// needs a higher kVersion and its own version test after the present ones.
CScriptConditionPlayerFigureCount::CScriptConditionPlayerFigureCount(CBaseStreamInput& in)
    : CScriptPlayerConditionBase(kScriptConditionPlayerFigureCount, in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  StreamReadString(in, m_tag);
  m_amount = StreamRead<uint8_t>(in);
  if (version >= 1) m_countWorker = StreamRead<uint32_t>(in);
  if (version >= 2) m_countAvatar = StreamRead<uint32_t>(in);
}

// Writes the newest layout in full, which is why RecordVersion returns kVersion: a lower number
// would make the reader stop before the last fields.
void CScriptConditionPlayerFigureCount::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_tag);
  StreamWrite<uint8_t>(out, m_amount);
  StreamWrite<uint32_t>(out, m_countWorker);
  StreamWrite<uint32_t>(out, m_countAvatar);
}

void CScriptConditionPlayerFigureCount::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Tag = '" + m_tag + "', Amount = " + ScriptConditionByte(m_amount) + ", CountWorker = " +
            Digits(m_countWorker) + ", CountAvatar = " + Digits(m_countAvatar) + ")");
}

// Three outcomes besides the count itself: a tag that finds nothing clears the result, while an
// entity that is no player, or a missing script main, leaves the last result standing. In those
// last two cases Previous equals Fulfilled, so the update shows no change.
void CScriptConditionPlayerFigureCount::Update() {
  m_previous = m_fulfilled;
  CGdEntity* entity = Tagged(m_tag);
  if (!entity) {
    m_fulfilled = 0;
    return;
  }
  if (!AsPlayer(entity)) return;
  CScriptMain* main = ScriptGetMain();
  if (!main) return;
  const CScriptMain::SFigureCounts counts = main->CountOwnerFigures(entity->GetId());
  // Workers and heroes are added only if their switch is not 0; the others always count. With 3
  // others, 5 workers and 1 hero, CountWorker 0 and CountAvatar 1 give 3 + 0 + 1 = 4, so an amount
  // of 4 holds and 5 does not.
  const uint32_t count = counts.others + (m_countWorker != 0 ? counts.workers : 0) +
                         (m_countAvatar != 0 ? counts.heroes : 0);
  // Counted as an 8-bit value that stops at 255.
  m_fulfilled = std::min<uint32_t>(count, 255) >= m_amount ? 1 : 0;
}

// --- PlayerUnitExists -----------------------------------------------------------------

CScriptConditionPlayerUnitExists::CScriptConditionPlayerUnitExists(const std::string& tag, uint32_t unitId,
                                                                   uint8_t amount)
    : CScriptPlayerConditionBase(kScriptConditionPlayerUnitExists), m_tag(tag), m_unitId(unitId), m_amount(amount) {}

// The unit id stands before the amount in this record, so the four-byte field is read first.
// Swapping the two reads would mix their bytes without any error being raised here.
CScriptConditionPlayerUnitExists::CScriptConditionPlayerUnitExists(CBaseStreamInput& in)
    : CScriptPlayerConditionBase(kScriptConditionPlayerUnitExists, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_tag);
  m_unitId = StreamRead<uint32_t>(in);
  m_amount = StreamRead<uint8_t>(in);
}

void CScriptConditionPlayerUnitExists::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_tag);
  StreamWrite<uint32_t>(out, m_unitId);
  StreamWrite<uint8_t>(out, m_amount);
}

void CScriptConditionPlayerUnitExists::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Tag = '" + m_tag + "', UnitID = " + Digits(m_unitId) + ", Amount = " + ScriptConditionByte(m_amount) +
            ")");
}

// A missing entity sets the result to 1 whatever the amount, the opposite of the building and
// figure counts. An entity that is found but is no player keeps the last result instead.
void CScriptConditionPlayerUnitExists::Update() {
  m_previous = m_fulfilled;
  CGdEntity* entity = Tagged(m_tag);
  if (!entity) {
    m_fulfilled = 1;
    return;
  }
  if (!AsPlayer(entity)) return;
  const uint32_t owner = entity->GetId();
  // Ownership is compared by entity id, not by tag, and dead figures are left out. The lambda
  // captures by reference, which is fine because CountFigures finishes with it before returning.
  const uint8_t count = CountFigures(
      [&](const CGdFigure& f) { return f.GetOwner() == owner && f.GetUnitId() == m_unitId && f.IsAlive(); });
  m_fulfilled = count >= m_amount ? 1 : 0;
}

// --- QuestState -----------------------------------------------------------------------

CScriptConditionQuestState::CScriptConditionQuestState(const std::string& player, const std::string& quest,
                                                       uint8_t state)
    : CScriptPlayerConditionBase(kScriptConditionQuestState), m_player(player), m_quest(quest), m_state(state) {}

// Player and quest are both strings, so exchanging them in only one of the reader and the writer
// would still parse, but would look up the quest under the player's tag.
CScriptConditionQuestState::CScriptConditionQuestState(CBaseStreamInput& in)
    : CScriptPlayerConditionBase(kScriptConditionQuestState, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  StreamReadString(in, m_quest);
  m_state = StreamRead<uint8_t>(in);
}

void CScriptConditionQuestState::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_player);
  StreamWriteString(out, m_quest);
  StreamWrite<uint8_t>(out, m_state);
}

void CScriptConditionQuestState::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Player = '" + m_player + "', Quest = '" + m_quest + "', State = " + ScriptConditionByte(m_state) + ")");
}

// Starts from 0 and only the last line can raise it, so a missing player, missing resources, an
// unknown quest name or a quest without an entry all leave the condition unfulfilled.
void CScriptConditionQuestState::Update() {
  m_previous = m_fulfilled;
  m_fulfilled = 0;
  const CRPGData* data = ScriptGetPlayerData(AsPlayer(Tagged(m_player)), true);
  const CResMain* res = CResMain::Instance();
  // The quest name is checked against the resources before QuestGet is called with it; the line
  // below depends on that order.
  if (!data || !res || !res->QuestExists(m_quest)) return;
  const auto& entries = data->GetQuests().GetEntries();
  // The player's entries are keyed by the numeric quest id, while the condition stores the name,
  // so the resources translate one into the other at each update.
  const auto it = entries.find(res->QuestGet(m_quest).GetID());
  // No entry is not the same as state 0: without an entry even a condition waiting for None stays
  // unfulfilled, and None holds only for an entry whose state is 0.
  if (it == entries.end()) return;
  const uint32_t state = it->second.State;
  // Known is a wildcard rather than a stored state: it accepts any state but 0. For an entry in
  // state 2, a condition with 99 or 2 holds and one with 1 does not.
  m_fulfilled = (m_state == kKnown ? state != 0 : state == m_state) ? 1 : 0;
}

// --- PlayerHasMoney, PlayerHasGood ----------------------------------------------------

CScriptConditionPlayerHasMoney::CScriptConditionPlayerHasMoney(const std::string& player, uint32_t silver)
    : CScriptPlayerConditionBase(kScriptConditionPlayerHasMoney), m_player(player), m_silver(silver) {}

CScriptConditionPlayerHasMoney::CScriptConditionPlayerHasMoney(CBaseStreamInput& in)
    : CScriptPlayerConditionBase(kScriptConditionPlayerHasMoney, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  m_silver = StreamRead<uint32_t>(in);
}

void CScriptConditionPlayerHasMoney::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_player);
  StreamWrite<uint32_t>(out, m_silver);
}

void CScriptConditionPlayerHasMoney::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Player = '" + m_player + "', Silver = " + Digits(m_silver) + ")");
}

// Previous is updated even when the tag finds nothing, so in that case it equals the kept result.
// An amount exactly equal to the coins holds: 500 coins satisfy a Silver of 500.
void CScriptConditionPlayerHasMoney::Update() {
  m_previous = m_fulfilled;
  CGdEntity* entity = Tagged(m_player);
  if (!entity) return;
  const CRPGData* data = ScriptGetPlayerData(AsPlayer(entity), true);
  m_fulfilled = data && data->GetCoins() >= m_silver ? 1 : 0;
}

CScriptConditionPlayerHasGood::CScriptConditionPlayerHasGood(const std::string& player, uint32_t good,
                                                             uint32_t amount)
    : CScriptPlayerConditionBase(kScriptConditionPlayerHasGood), m_player(player), m_good(good), m_amount(amount) {}

CScriptConditionPlayerHasGood::CScriptConditionPlayerHasGood(CBaseStreamInput& in)
    : CScriptPlayerConditionBase(kScriptConditionPlayerHasGood, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  m_good = StreamRead<uint32_t>(in);
  m_amount = StreamRead<uint32_t>(in);
}

void CScriptConditionPlayerHasGood::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_player);
  StreamWrite<uint32_t>(out, m_good);
  StreamWrite<uint32_t>(out, m_amount);
}

void CScriptConditionPlayerHasGood::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Player = '" + m_player + "', Good = " + Digits(m_good) + ", Amount = " + Digits(m_amount) + ")");
}

void CScriptConditionPlayerHasGood::Update() {
  m_previous = m_fulfilled;
  CGdEntity* entity = Tagged(m_player);
  if (!entity) return;
  const CGdPlayerBase* player = AsPlayer(entity);
  // The player test runs first and guards the call. Both the test and the comparison bind tighter
  // than the question mark, so an entity that is no player gives 0 even for an amount of 0.
  m_fulfilled = player && player->GetGoodAmount(m_good) >= m_amount ? 1 : 0;
}

// --- PlayerBuildingExists -------------------------------------------------------------

CScriptConditionPlayerBuildingExists::CScriptConditionPlayerBuildingExists(const std::string& player, uint32_t type,
                                                                           uint32_t buildingId, uint32_t upgrade,
                                                                           uint8_t amount, uint32_t onlyCompleted)
    : CScriptPlayerConditionBase(kScriptConditionPlayerBuildingExists),
      m_player(player),
      m_type(type),
      m_buildingId(buildingId),
      m_amount(amount),
      m_onlyCompleted(onlyCompleted),
      m_upgrade(upgrade) {}

// The upgrade comes last in the record, although the other constructor takes it before the amount.
// Follow WriteFields for the stream order, not the parameter list.
CScriptConditionPlayerBuildingExists::CScriptConditionPlayerBuildingExists(CBaseStreamInput& in)
    : CScriptPlayerConditionBase(kScriptConditionPlayerBuildingExists, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  m_type = StreamRead<uint32_t>(in);
  m_buildingId = StreamRead<uint32_t>(in);
  m_amount = StreamRead<uint8_t>(in);
  m_onlyCompleted = StreamRead<uint32_t>(in);
  m_upgrade = StreamRead<uint32_t>(in);
}

void CScriptConditionPlayerBuildingExists::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_player);
  StreamWrite<uint32_t>(out, m_type);
  StreamWrite<uint32_t>(out, m_buildingId);
  StreamWrite<uint8_t>(out, m_amount);
  StreamWrite<uint32_t>(out, m_onlyCompleted);
  StreamWrite<uint32_t>(out, m_upgrade);
}

// The text names the building id before the type, the reverse of the record, so it is no guide to
// the stored order.
void CScriptConditionPlayerBuildingExists::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Player = '" + m_player + "', BuildingID = " + Digits(m_buildingId) + ", Type = " + Digits(m_type) +
            ", Amount = " + ScriptConditionByte(m_amount) + ", OnlyCompleted = " + Digits(m_onlyCompleted) + ")");
}

// Clears the result if the tag finds nothing, but keeps the last one if the entity is no player.
// Otherwise it walks all buildings in the registry, filters them by owner, type id, life and
// completion, then by upgrade if one is asked for.
void CScriptConditionPlayerBuildingExists::Update() {
  m_previous = m_fulfilled;
  CGdEntity* entity = Tagged(m_player);
  if (!entity) {
    m_fulfilled = 0;
    return;
  }
  if (!AsPlayer(entity)) return;
  const uint32_t owner = entity->GetId();
  uint32_t count = 0;
  // The registry is used without a test because the entity found above came from it.
  for (CGdEntity* e : GetGdIdAdministration()->GetCategoryWalk(kGdCategoryBuilding)) {
    const CGdBuilding* building = GdAsBuilding(e);
    // Only the low 16 bits of the building id take part in the comparison: an id of 65541 is
    // compared as 5.
    if (!building || building->GetOwner() != owner || building->GetTypeId() != static_cast<uint16_t>(m_buildingId) ||
        !building->IsAlive() || (!IsCompleted(*building) && m_onlyCompleted != 0)) {
      continue;
    }
    // An upgrade of 0 means that no upgrade is required, and the aspect is then not looked at.
    if (m_upgrade != 0) {
      const auto* upgrades =
          static_cast<const CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade));
      // The static cast does no check of its own and relies on the aspect type asked for. A
      // building without the aspect gives null here and does not count; the status is queried only
      // once the upgrade is known to be present.
      if (!upgrades || !upgrades->HasUpgrade(m_upgrade) ||
          upgrades->GetUpgradeStatus(m_upgrade) != CGdAspectBuildingUpgrade::kStatusFinished) {
        continue;
      }
    }
    if (++count == 255) break;
  }
  m_fulfilled = count >= m_amount ? 1 : 0;
}

// --- PlayerHasItem, HeroHasItemEquipped -----------------------------------------------

CScriptConditionPlayerHasItem::CScriptConditionPlayerHasItem(const std::string& player, uint32_t type,
                                                             uint32_t itemId, uint16_t amount, uint32_t searchEquip,
                                                             uint32_t searchHero)
    : CScriptPlayerConditionBase(kScriptConditionPlayerHasItem),
      m_player(player),
      m_type(type),
      m_itemId(itemId),
      m_amount(amount),
      m_searchEquip(searchEquip),
      m_searchHero(searchHero) {}

// The amount is 16 bits wide here, unlike the one-byte amounts of the counting conditions. Reading
// it with another width would shift both search switches that follow.
CScriptConditionPlayerHasItem::CScriptConditionPlayerHasItem(CBaseStreamInput& in)
    : CScriptPlayerConditionBase(kScriptConditionPlayerHasItem, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  m_type = StreamRead<uint32_t>(in);
  m_itemId = StreamRead<uint32_t>(in);
  m_amount = StreamRead<uint16_t>(in);
  m_searchEquip = StreamRead<uint32_t>(in);
  m_searchHero = StreamRead<uint32_t>(in);
}

void CScriptConditionPlayerHasItem::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_player);
  StreamWrite<uint32_t>(out, m_type);
  StreamWrite<uint32_t>(out, m_itemId);
  StreamWrite<uint16_t>(out, m_amount);
  StreamWrite<uint32_t>(out, m_searchEquip);
  StreamWrite<uint32_t>(out, m_searchHero);
}

void CScriptConditionPlayerHasItem::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Player = '" + m_player + "', ItemID = " + Digits(m_itemId) + ", Type = " + Digits(m_type) +
            ", Amount = " + Digits(m_amount) + ", SearchEquip = " + Digits(m_searchEquip) +
            ", SearchHero = " + Digits(m_searchHero) + ")");
}

// The search itself is done by the script command, which gets the tag unresolved. The registry
// test stands in front of it so that without a registry the result is 0 and the command is not
// called.
void CScriptConditionPlayerHasItem::Update() {
  m_previous = m_fulfilled;
  m_fulfilled = GetGdIdAdministration() ? CGdCommandsScript::PlayerHasItem(m_player, m_type, m_itemId, m_amount,
                                                                           m_searchEquip, m_searchHero)
                                        : 0;
}

CScriptConditionHeroHasItemEquipped::CScriptConditionHeroHasItemEquipped(const std::string& player,
                                                                         const std::string& hero, uint32_t itemId)
    : CScriptPlayerConditionBase(kScriptConditionHeroHasItemEquipped), m_player(player), m_hero(hero), m_itemId(itemId) {}

CScriptConditionHeroHasItemEquipped::CScriptConditionHeroHasItemEquipped(CBaseStreamInput& in)
    : CScriptPlayerConditionBase(kScriptConditionHeroHasItemEquipped, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  StreamReadString(in, m_hero);
  m_itemId = StreamRead<uint32_t>(in);
}

// Two strings in a row: the player's tag first, then the hero's. The reader cannot tell them apart
// except by position.
void CScriptConditionHeroHasItemEquipped::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_player);
  StreamWriteString(out, m_hero);
  StreamWrite<uint32_t>(out, m_itemId);
}

void CScriptConditionHeroHasItemEquipped::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Player = '" + m_player + "', Hero = '" + m_hero + "', ItemID = " + Digits(m_itemId) + ")");
}

// Delegates like PlayerHasItem, with the same registry test, and passes both tags on as they are.
void CScriptConditionHeroHasItemEquipped::Update() {
  m_previous = m_fulfilled;
  m_fulfilled =
      GetGdIdAdministration() ? CGdCommandsScript::HeroHasItemEquipped(m_player, m_hero, m_itemId) : 0;
}

// --- avatar and game flags ------------------------------------------------------------

CScriptConditionAvatarFlag::CScriptConditionAvatarFlag(uint32_t type, const std::string& player, uint32_t value)
    : CScriptPlayerConditionBase(type), m_player(player), m_value(value) {}

// One class serves two record layouts. The player string is present only for AvatarIsFemale, and
// WriteFields makes the same choice by type; if the two tests differed, the value would be read
// from the wrong bytes.
CScriptConditionAvatarFlag::CScriptConditionAvatarFlag(uint32_t type, CBaseStreamInput& in)
    : CScriptPlayerConditionBase(type, in) {
  StreamRead<uint8_t>(in);
  if (type == kScriptConditionAvatarIsFemale) StreamReadString(in, m_player);
  m_value = StreamRead<uint32_t>(in);
}

void CScriptConditionAvatarFlag::WriteFields(CBaseStreamOutput& out) const {
  if (GetType() == kScriptConditionAvatarIsFemale) StreamWriteString(out, m_player);
  StreamWrite<uint32_t>(out, m_value);
}

void CScriptConditionAvatarFlag::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("");
}

// Value is a result here, not a threshold. Whatever the constructor or the record supplied lasts
// only until the first update, which overwrites it; WriteFields then saves the last computed
// value.
void CScriptConditionAvatarFlag::Update() {
  const bool female = GetType() == kScriptConditionAvatarIsFemale;
  // Only AvatarIsFemale uses the stored tag. The other type looks up a fixed tag, so its m_player
  // has no influence on the result.
  const CRPGData* data = ScriptGetPlayerData(AsPlayer(Tagged(female ? m_player : std::string("pl_Human"))), true);
  // Missing player data gives 0 for both types, and is tested first because both of the other
  // branches dereference it.
  m_value = !data ? 0 : female ? data->GetAvatar().IsFemale() : data->IsSurianWithAvatar();
  // AvatarIsFemale follows the flag too (as built it never held), and
  // writes Previous; Surian leaves Previous alone.
  if (female) m_previous = m_fulfilled;
  m_fulfilled = m_value != 0 ? 1 : 0;
}

CScriptConditionGameFlag::CScriptConditionGameFlag(uint32_t type, CBaseStreamInput& in)
    : CScriptPlayerConditionBase(type, in) {
  StreamRead<uint8_t>(in);
}

void CScriptConditionGameFlag::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write(GetType() == kScriptConditionVisualTimerActive ? "()" : "");
}

// The two types differ in more than their source: the timer condition records Previous, while the
// other one leaves it untouched. A missing script main counts as a timer that is not running.
void CScriptConditionGameFlag::Update() {
  if (GetType() == kScriptConditionVisualTimerActive) {
    m_previous = m_fulfilled;
    const CScriptMain* main = ScriptGetMain();
    m_fulfilled = main && main->GetVisualTimer().stamp.Enabled ? 1 : 0;
  } else {
    m_fulfilled = CGtGameSettings::IsGameLoadUnblocked() != 0 ? 1 : 0;
  }
}

// --- factory and Lua ------------------------------------------------------------------

std::unique_ptr<CScriptCondition> CreateScriptConditionPlayerState(uint32_t id, CBaseStreamInput& in) {
  // Each stream constructor consumes its record as it runs, so the stream must already stand at
  // the start of the record that belongs to this id.
  switch (id) {
    case kScriptConditionPlayerBuildingCount:
      return std::make_unique<CScriptConditionPlayerBuildingCount>(in);
    case kScriptConditionPlayerFigureCount:
      return std::make_unique<CScriptConditionPlayerFigureCount>(in);
    case kScriptConditionPlayerUnitExists:
      return std::make_unique<CScriptConditionPlayerUnitExists>(in);
    case kScriptConditionQuestState:
      return std::make_unique<CScriptConditionQuestState>(in);
    case kScriptConditionPlayerHasMoney:
      return std::make_unique<CScriptConditionPlayerHasMoney>(in);
    case kScriptConditionPlayerHasGood:
      return std::make_unique<CScriptConditionPlayerHasGood>(in);
    case kScriptConditionPlayerBuildingExists:
      return std::make_unique<CScriptConditionPlayerBuildingExists>(in);
    case kScriptConditionPlayerHasItem:
      return std::make_unique<CScriptConditionPlayerHasItem>(in);
    case kScriptConditionHeroHasItemEquipped:
      return std::make_unique<CScriptConditionHeroHasItemEquipped>(in);
    // These two ids share a class, as do the next two. The id is passed on because the object
    // later chooses its behaviour, and for the avatar flags also its record layout, by its type.
    case kScriptConditionAvatarIsFemale:
    case kScriptConditionIsSurianWithAvatar:
      return std::make_unique<CScriptConditionAvatarFlag>(id, in);
    case kScriptConditionVisualTimerActive:
    case kScriptConditionIsGameUnblocked:
      return std::make_unique<CScriptConditionGameFlag>(id, in);
    // An unlisted id, such as 19, gives null and nothing is read from the stream, so the caller
    // must test the result and the stream position is unchanged.
    default:
      return nullptr;
  }
}

namespace {
// Fixes the type id at compile time, so that each flag has a C++ class of its own to bind although
// the behaviour sits in one shared class. The factory creates the shared class directly; both
// forms act alike because the code asks GetType().
template <uint32_t Type>
class CScriptConditionAvatarFlagOf : public CScriptConditionAvatarFlag {
 public:
  CScriptConditionAvatarFlagOf(const std::string& player, uint32_t value)
      : CScriptConditionAvatarFlag(Type, player, value) {}
};

// The same arrangement for the game flags, which need no arguments beyond the type.
template <uint32_t Type>
class CScriptConditionGameFlagOf : public CScriptConditionGameFlag {
 public:
  CScriptConditionGameFlagOf() : CScriptConditionGameFlag(Type) {}
};

template <uint32_t Type>
void BindGameFlag(CLuaBindings& b, const char* name) {
  using T = CScriptConditionGameFlagOf<Type>;
  // The extra template keywords are required by the language: the type returned by Class<T>
  // depends on the template parameter, so the compiler cannot know that Base and Constructor are
  // templates.
  b.Class<T>(name).template Base<CScriptCondition>().template Constructor<>([]() { return std::make_unique<T>(); });
}
}  // namespace

// Registers the constructors a script can call. The order and widths of the arguments follow the
// C++ constructors, not the saved records.
void ScriptBindPlayerStateConditions(CLuaBindings& b) {
  using S = std::string;
  using FigureCount = CScriptConditionPlayerFigureCount;
  // Three overloads stand in for the C++ default arguments: a script that leaves out the avatar or
  // worker switch gets 1, so that group is counted.
  b.Class<FigureCount>("CScriptConditionPlayerFigureCount")
      .Base<CScriptCondition>()
      .Constructor<S, uint8_t>([](const S& tag, uint8_t amount) { return std::make_unique<FigureCount>(tag, amount); })
      .Constructor<S, uint8_t, uint32_t>([](const S& tag, uint8_t amount, uint32_t worker) {
        return std::make_unique<FigureCount>(tag, amount, worker);
      })
      .Constructor<S, uint8_t, uint32_t, uint32_t>([](const S& tag, uint8_t amount, uint32_t worker, uint32_t avatar) {
        return std::make_unique<FigureCount>(tag, amount, worker, avatar);
      });
  b.Class<CScriptConditionPlayerBuildingCount>("CScriptConditionPlayerBuildingCount")
      .Base<CScriptCondition>()
      .Constructor<S, uint8_t, uint32_t>([](const S& tag, uint8_t amount, uint32_t onlyCompleted) {
        return std::make_unique<CScriptConditionPlayerBuildingCount>(tag, amount, onlyCompleted);
      });
  b.Class<CScriptConditionPlayerUnitExists>("CScriptConditionPlayerUnitExists")
      .Base<CScriptCondition>()
      .Constructor<S, uint32_t, uint8_t>([](const S& tag, uint32_t unit, uint8_t amount) {
        return std::make_unique<CScriptConditionPlayerUnitExists>(tag, unit, amount);
      });
  using Quest = CScriptConditionQuestState;
  // The state names are exposed as constants, but the constructor takes a plain 8-bit number; a
  // value outside the named ones is compared literally with the quest's state.
  b.Class<Quest>("CScriptConditionQuestState")
      .Base<CScriptCondition>()
      .Constant("None", Quest::kNone)
      .Constant("InProgress", Quest::kInProgress)
      .Constant("StateSolved", Quest::kStateSolved)
      .Constant("SolveInActive", Quest::kSolveInActive)
      .Constant("Known", Quest::kKnown)
      .Constructor<S, S, uint8_t>([](const S& player, const S& quest, uint8_t state) {
        return std::make_unique<Quest>(player, quest, state);
      });
  b.Class<CScriptConditionPlayerHasMoney>("CScriptConditionPlayerHasMoney")
      .Base<CScriptCondition>()
      .Constructor<S, uint32_t>([](const S& player, uint32_t silver) {
        return std::make_unique<CScriptConditionPlayerHasMoney>(player, silver);
      });
  b.Class<CScriptConditionPlayerHasGood>("CScriptConditionPlayerHasGood")
      .Base<CScriptCondition>()
      .Constructor<S, uint32_t, uint32_t>([](const S& player, uint32_t good, uint32_t amount) {
        return std::make_unique<CScriptConditionPlayerHasGood>(player, good, amount);
      });
  using Exists = CScriptConditionPlayerBuildingExists;
  // The overloads differ by the upgrade, which sits in fourth place, before the amount. The
  // shorter form passes 0 there, which turns the upgrade test off.
  b.Class<Exists>("CScriptConditionPlayerBuildingExists")
      .Base<CScriptCondition>()
      .Constructor<S, uint32_t, uint32_t, uint8_t, uint32_t>(
          [](const S& player, uint32_t type, uint32_t building, uint8_t amount, uint32_t onlyCompleted) {
            return std::make_unique<Exists>(player, type, building, 0, amount, onlyCompleted);
          })
      .Constructor<S, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t>(
          [](const S& player, uint32_t type, uint32_t building, uint32_t upgrade, uint8_t amount,
             uint32_t onlyCompleted) {
            return std::make_unique<Exists>(player, type, building, upgrade, amount, onlyCompleted);
          });
  BindGameFlag<kScriptConditionVisualTimerActive>(b, "CScriptConditionVisualTimerActive");
  b.Class<CScriptConditionPlayerHasItem>("CScriptConditionPlayerHasItem")
      .Base<CScriptCondition>()
      .Constructor<S, uint32_t, uint32_t, uint16_t, uint32_t, uint32_t>(
          [](const S& player, uint32_t type, uint32_t item, uint16_t amount, uint32_t equip, uint32_t hero) {
            return std::make_unique<CScriptConditionPlayerHasItem>(player, type, item, amount, equip, hero);
          });
  b.Class<CScriptConditionHeroHasItemEquipped>("CScriptConditionHeroHasItemEquipped")
      .Base<CScriptCondition>()
      .Constructor<S, S, uint32_t>([](const S& player, const S& hero, uint32_t item) {
        return std::make_unique<CScriptConditionHeroHasItemEquipped>(player, hero, item);
      });
  using Female = CScriptConditionAvatarFlagOf<kScriptConditionAvatarIsFemale>;
  // The value argument is accepted from the script but does not decide the outcome, since the
  // first update replaces it.
  b.Class<Female>("CScriptConditionAvatarIsFemale")
      .Base<CScriptCondition>()
      .Constructor<S, uint32_t>([](const S& player, uint32_t value) { return std::make_unique<Female>(player, value); });
  using Surian = CScriptConditionAvatarFlagOf<kScriptConditionIsSurianWithAvatar>;
  // Takes no arguments in Lua: neither the player nor the value passed here affects the result, as
  // Update looks up a fixed tag and computes the value anew.
  b.Class<Surian>("CScriptConditionIsSurianWithAvatar").Base<CScriptCondition>().Constructor<>([]() {
    return std::make_unique<Surian>(S(), 0);
  });
  BindGameFlag<kScriptConditionIsGameUnblocked>(b, "CScriptConditionIsGameUnblocked");
}
