/*
 * Creates a party record from a player template, a stream or another record, and writes it back,
 * checksums it and prints it. Loading accepts older layouts and leaves what they lack at the
 * member defaults, while saving uses the newest one. Load and save must visit the avatar, heroes,
 * inventory, quests, script data, travel stones and generator in the same order. The setters
 * change the state first and then tell the observers; a quest that becomes completed also pays its
 * rewards into the same record.
 */
#include "rpg/RPGData.h"

#include "base/DbgAssert.h"
#include "gd/core/GdDump.h"
#include "res/ResPlayerTemplate.h"
#include "res/ResQuest.h"
#include "rpg/RPGGameData.h"
#include "rpg/RPGStream.h"

namespace {

// A new version needs its own case in the stream constructor, or saved records could not be read
// back.
constexpr uint8_t kRecordVersion = 7;
constexpr uint8_t kTravelStoneVersion = 2;
// What a stored hero takes at the least: a version 1 figure block with an
// empty name and empty members, and a version 2 hero block.
constexpr uint32_t kMinHeroBytes = 25 + 5 + 3 + 3 + 6 + 15;
// Four empty texts.
constexpr uint32_t kMinTravelStoneBytes = 16;

}  // namespace

// --- construction --------------------------------------------------------------

CRPGData::CRPGData() = default;

CRPGData::CRPGData(uint32_t playerTemplateId, uint32_t seed) : m_quests(seed), m_random(seed) {
  const CResPlayerTemplate* templ = RPGFindPlayerTemplate(playerTemplateId);
  if (!templ) {
    BaseAssertMsg("RPGData", __LINE__, "", "CRPGData::CRPGData: cant find player template (ID: %u)", playerTemplateId);
    return;
  }
  for (const SResBuildingPlan& plan : templ->GetBuildingPlans()) AddBuildingPlan(plan.BuildingType, plan.UpgradeID);
  for (uint32_t upgrade : templ->GetUnitUpgrades()) AddUnitUpgrade(upgrade);
  CRPGInventoryBase& items = m_inventory.GetItems();
  for (const SResInventoryEntry& entry : templ->GetInventory()) {
    const CResItemSlot item(entry.ItemType, entry.ItemID, entry.GenericItem, entry.Count);
    const uint16_t slot = items.FindSlotForItem(item);
    // A starting item that finds no slot is left out.
    if (slot != CRPGInventoryBase::kNoSlot) items.AddToSlot(slot, item);
  }
  // The avatar comes before the quests, because a quest entered as completed pays experience
  // through SetQuestState.
  SetAvatarFromRecord(templ->GetAvatarUnitID());
  for (const SResQuestState& quest : templ->GetQuests()) SetQuestState(quest.QuestID, quest.State, m_flags);
  const std::vector<uint32_t>& heroes = templ->GetHeroes();
  // The list index becomes the party position, so entries beyond kMaxPosition are ignored.
  for (size_t i = 0; i < heroes.size() && i <= CRPGHero::kMaxPosition; ++i) {
    AddHero(static_cast<uint16_t>(i), heroes[i]);
  }
}

CRPGData::CRPGData(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // The layouts are not simply cumulative. Version 3 holds the party-follow value right after the
  // coins, versions 4 to 6 hold none and leave it 0, and version 7 has it again, last.
  switch (version) {
    case 7:
    case 6:
    case 5:
    case 4:
      m_flags = StreamRead<uint8_t>(in);
      m_cp = StreamRead<uint32_t>(in);
      m_coins = StreamRead<uint32_t>(in);
      if (version >= 5) {
        m_mounted = StreamRead<uint32_t>(in);
        m_mountId = StreamRead<uint32_t>(in);
      }
      if (version >= 6) m_surianWithAvatar = StreamRead<uint32_t>(in);
      if (version >= 7) m_partyFollow = StreamRead<uint32_t>(in);
      break;
    case 3:
      m_coins = StreamRead<uint32_t>(in);
      m_partyFollow = StreamRead<uint32_t>(in);
      break;
    case 2:
    case 1:
      m_coins = StreamRead<uint32_t>(in);
      break;
    default:
      throw RPGVersionError("CRPGData::CRPGData", version);
  }
  m_avatar.Load(in);
  const uint16_t heroes = RPGReadCount(in, kMinHeroBytes);
  for (uint16_t i = 0; i < heroes; ++i) {
    CRPGHero hero;
    hero.Load(in);
    // Of two heroes at one position the first stays.
    m_heroes.emplace(hero.GetPosition(), std::move(hero));
  }
  m_inventory.Load(in);
  m_quests.Load(in);
  m_scriptData.Load(in);
  LoadTravelStones(in);
  // A version 1 record has no generator state, so the generator keeps its default seed.
  if (version >= 2) m_random.LoadState(in);
}

// Members are listed by hand so that the listener list and the record links start empty. A new
// field must be added here and in the assignment, or copies and clones lose it silently.
CRPGData::CRPGData(const CRPGData& other)
    : IGdRPGRecord(other),
      m_flags(other.m_flags),
      m_coins(other.m_coins),
      m_cp(other.m_cp),
      m_partyFollow(other.m_partyFollow),
      m_mounted(other.m_mounted),
      m_surianWithAvatar(other.m_surianWithAvatar),
      m_mountId(other.m_mountId),
      m_avatar(other.m_avatar),
      m_heroes(other.m_heroes),
      m_inventory(other.m_inventory),
      m_quests(other.m_quests),
      m_scriptData(other.m_scriptData),
      m_travelStones(other.m_travelStones),
      m_random(other.m_random) {}

// Replaces the values without notifying the observers that stay registered.
CRPGData& CRPGData::operator=(const CRPGData& other) {
  if (this == &other) return *this;
  m_flags = other.m_flags;
  m_coins = other.m_coins;
  m_cp = other.m_cp;
  m_partyFollow = other.m_partyFollow;
  m_mounted = other.m_mounted;
  m_surianWithAvatar = other.m_surianWithAvatar;
  m_mountId = other.m_mountId;
  m_avatar = other.m_avatar;
  m_heroes = other.m_heroes;
  m_inventory = other.m_inventory;
  m_quests = other.m_quests;
  m_scriptData = other.m_scriptData;
  m_travelStones = other.m_travelStones;
  m_random = other.m_random;
  return *this;
}

// --- storage, checksum, dump -----------------------------------------------------

void CRPGData::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kRecordVersion);
  StreamWrite<uint8_t>(out, m_flags);
  StreamWrite<uint32_t>(out, m_cp);
  StreamWrite<uint32_t>(out, m_coins);
  StreamWrite<uint32_t>(out, m_mounted);
  // Goes through GetMount, so a mount id left in an unmounted record is stored as 0.
  StreamWrite<uint32_t>(out, GetMount());
  StreamWrite<uint32_t>(out, m_surianWithAvatar);
  StreamWrite<uint32_t>(out, m_partyFollow);
  m_avatar.Save(out);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_heroes.size()));
  // The map runs by ascending position, so equal parties give equal bytes whatever order the
  // heroes joined in.
  for (const auto& entry : m_heroes) entry.second.Save(out);
  m_inventory.Save(out);
  m_quests.Save(out);
  m_scriptData.Save(out);
  SaveTravelStones(out);
  m_random.SaveState(out);
}

// Covers less than Save: CP, the mount fields, the companion flag, the travel stones and the
// generator stay out. Records that differ only in those have the same checksum.
void CRPGData::WriteCrc(CBaseChecksum32& crc) const {
  StreamWrite<uint8_t>(crc, m_flags);
  StreamWrite<uint32_t>(crc, m_coins);
  StreamWrite<uint32_t>(crc, m_partyFollow);
  m_avatar.WriteCrc(crc);
  StreamWrite<uint16_t>(crc, static_cast<uint16_t>(m_heroes.size()));
  for (const auto& entry : m_heroes) entry.second.WriteCrc(crc);
  m_inventory.WriteCrc(crc);
  m_quests.WriteCrc(crc);
  m_scriptData.WriteCrc(crc);
}

namespace {
// A checksum stream that hands its bytes on to another stream, so that the
// record's checksum writers feed a player's checksum.
class CForwardingChecksum : public CBaseChecksum32 {
 public:
  explicit CForwardingChecksum(CBaseStreamOutput& out) : m_out(out) {}
  // Only passes the bytes on; the base class's own sum is not fed.
  void Write(const void* data, uint32_t size) override { m_out.Write(data, size); }

 private:
  CBaseStreamOutput& m_out;
};
}  // namespace

void CRPGData::WriteCrc(CBaseStreamOutput& out) const {
  CForwardingChecksum forward(out);
  // The cast names the overload that writes the fields; the other overload is this function
  // itself.
  WriteCrc(static_cast<CBaseChecksum32&>(forward));
}

void CRPGData::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGData #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  out.Write("Flags: ");
  DumpWriteUInt8(out, m_flags);
  out.Write("\n");
  RPGDumpUInt(out, "Coins: ", m_coins);
  // Passed as signed, so 0xFFFFFFFF becomes -1.
  RPGDumpInt(out, "PartyFollow: ", static_cast<int32_t>(m_partyFollow));
  m_avatar.Dump(out);
  RPGDumpUInt(out, "Heroes: ", static_cast<uint32_t>(m_heroes.size()));
  for (const auto& entry : m_heroes) entry.second.Dump(out);
  m_inventory.Dump(out);
  m_quests.Dump(out);
  m_scriptData.Dump(out);
  out.Write("# \\CRPGData #\n");
}

void CRPGData::LoadTravelStones(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) {
    throw RPGVersionError("CResBuildingUpgrade::CResBuildingUpgrade", version);
  }
  // The smallest entry is 16 bytes in version 1 and 16 + 4 = 20 in version 2, which adds the
  // value.
  const uint16_t count = RPGReadCount(in, kMinTravelStoneBytes + (version == 2 ? 4 : 0));
  for (uint16_t i = 0; i < count; ++i) {
    STravelStoneEntry entry;
    for (std::string* text : {&entry.Text1, &entry.Text2, &entry.Text3, &entry.Text4}) StreamReadString(in, *text);
    if (version == 2) entry.Value = StreamRead<uint32_t>(in);
    // An entry whose first two texts are already in the set is dropped, so the first one stays.
    m_travelStones.insert(std::move(entry));
  }
}

void CRPGData::SaveTravelStones(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kTravelStoneVersion);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_travelStones.size()));
  for (const STravelStoneEntry& entry : m_travelStones) {
    for (const std::string* text : {&entry.Text1, &entry.Text2, &entry.Text3, &entry.Text4}) {
      StreamWriteString(out, *text);
    }
    StreamWrite<uint32_t>(out, entry.Value);
  }
}

// --- plain accessors -------------------------------------------------------------

void CRPGData::AddTravelStone(const std::string& text1, const std::string& text2, const std::string& text3,
                              const std::string& text4, uint32_t value) {
  m_travelStones.insert(STravelStoneEntry{text1, text2, text3, text4, value});
}

bool CRPGData::HasTravelStone(const std::string& map, const std::string& stone) const {
  // The set's order looks at the first two texts only, so the other fields of the search key can
  // stay empty.
  return m_travelStones.count(STravelStoneEntry{map, stone, {}, {}, 0}) != 0;
}

void CRPGData::SetPartyFollow(uint32_t v) {
  // Observers are told on each call, even when the value is the same as before.
  m_partyFollow = v;
  Notify([v](CRPGDataListener& l) { l.OnPartyFollowChanged(v); });
}

void CRPGData::SetMount(uint32_t mountId) {
  // While mounted, any id dismounts: SetMount(5) mounts, and a following SetMount(8) dismounts
  // instead of changing the mount. SetMount(0) on foot still sends the dismount notice, which is
  // why Dismount checks first.
  if (!m_mounted && mountId != 0) {
    // Both fields are set before the notice, because observers get the record itself and may read
    // them.
    m_mounted = 1;
    m_mountId = mountId;
    Notify([this, mountId](CRPGDataListener& l) { l.OnMounted(*this, mountId); });
  } else {
    m_mounted = 0;
    m_mountId = 0;
    Notify([this](CRPGDataListener& l) { l.OnDismounted(*this); });
  }
}

void CRPGData::ReseedRandom(uint32_t seed) {
  // Both generators restart from the same seed, and their earlier states are lost.
  m_random.Reseed(seed);
  m_quests.Reseed(seed);
}

// --- quests ----------------------------------------------------------------------

void CRPGData::SetQuestState(uint32_t questId, uint32_t state, uint8_t productBits) {
  // Read before SetState overwrites it; the notice and the reward check both need the old state.
  const uint32_t old = m_quests.GetState(questId);
  // A quest the game data does not know is not entered and tells nobody.
  if (!m_quests.SetState(questId, state, productBits)) return;
  Notify([=](CRPGDataListener& l) { l.OnQuestChanged(questId, old, state); });
  // Rewards are paid only on the step into completed. Setting a completed quest to completed again
  // notifies but pays nothing.
  if (state != CRPGQuest::kStateCompleted || old == CRPGQuest::kStateCompleted) return;
  const SResQuest* quest = RPGFindQuest(questId);
  if (!quest) return;
  for (const SResQuestItemCount& misc : quest->GetRewardMiscItems()) {
    AddItem(CResItemSlot(CResItemSlot::kMisc, misc.ItemID, CResGenericItemID(), misc.Count));
  }
  // A copy: observers told of the items may change the table.
  const std::vector<CResItemSlot> rewards = m_quests.GetRewardEquipment(questId);
  for (const CResItemSlot& item : rewards) AddItem(item);
  AddXP(quest->GetRewardExperience());
  // The coins are added without a notice of their own, after the items and the experience.
  m_coins += quest->GetRewardCoins();
}

void CRPGData::IncrementKillCount(const CResUnitID& unit) {
  // One kill can advance several quests, and each gets its own notice. CountKill runs once, before
  // the first notice goes out.
  for (const auto& [questId, counter] : m_quests.CountKill(unit)) {
    Notify([&unit, questId = questId, counter = counter](CRPGDataListener& l) {
      l.OnKillCountChanged(questId, unit, counter);
    });
  }
}

