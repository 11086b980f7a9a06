/*
 * Builds whole records, either from a template or from bytes written by rpgbuild, and checks that
 * CRPGData loads, saves, copies, checksums and dumps them consistently. Storage tests start from
 * FullRecord, change a field or a block version, and pass the bytes through LoadRecord. Accessor
 * and listener tests call setters on a default record and read the resulting events from a
 * recording listener's log. The last test repeats the cycle through the IGdRPGRecord interface
 * that the simulation core uses.
 */
#include <gtest/gtest.h>

#include "RPGTestFixture.h"
#include "gd/GdPlugins.h"
#include "rpg/RPGData.h"
#include "rpg/RPGPlugins.h"
#include "support/RPGRecordWriter.h"

using namespace rpgtest;
using namespace rpgdata;

namespace {

// The end-of-stream check makes each successful load also prove that no bytes were left unread. A
// refused record throws from the constructor before that check runs, so the helper also serves
// inside ErrorOf and EXPECT_THROW.
CRPGData LoadRecord(const std::string& bytes) {
  auto in = InputOf(bytes);
  CRPGData data(*in);
  EXPECT_TRUE(in->IsEof()) << "bytes left: " << in->GetRemaining();
  return data;
}

// Gives the equipment container the type that belongs to the position: 12 for position 0, 17 for
// position 5.
rpgbuild::Hero StoredHero(uint16_t position, const std::string& tag) {
  rpgbuild::Hero hero;
  hero.position = position;
  hero.npcTag = tag;
  hero.figure.equipment.container.type = static_cast<uint8_t>(12 + position);
  return hero;
}

// A record with something in every part.
rpgbuild::Record FullRecord() {
  rpgbuild::Record r;
  // The numbers from here to partyFollow all differ, so a reader or writer that swaps two of these
  // fields fails a comparison.
  r.flags = 2;
  r.cp = 3;
  r.coins = 4;
  r.mounted = 1;
  r.mountId = 5;
  r.surianWithAvatar = 6;
  r.partyFollow = 7;
  r.avatar.figure.name = u"Arin";
  r.avatar.figure.level = 3;
  // 260 does not fit in a byte; experience cut to eight bits would come back as 4.
  r.avatar.xp = 260;
  r.heroes = {StoredHero(0, "HeroIlwen"), StoredHero(5, "HeroSpecial")};
  r.inventory.plans.lists[0] = {{10, 0}};
  r.inventory.items.slots = {{0, {1, 3, kPotion, {}, 4}}};
  r.quests.entries = {{20, 1, {{1, kRing, {}, 1}}, {{77, 2, 3, 0}}}};
  r.scriptData.variables = {{0, "v", 1, "", 3}};
  r.scriptData.stamps = {{"t", 9, 1}};
  r.travelStones.entries = {{"map1", "stone", "tag", "header", 11}};
  r.random = {100, 200, 300};
  return r;
}

// Unregisters itself while the record is still notifying its listeners. The pointer to the record
// must be set before the first event starting with "Slot" arrives, as it is dereferenced without a
// check.
class CSelfRemovingListener : public CRecordingListener {
 public:
  CRPGData* data = nullptr;

 protected:
  void Add(const std::string& line) override {
    CRecordingListener::Add(line);
    // Searching backwards from index 0 can match at index 0 alone, so this is a prefix test. The
    // line is logged before the removal, which keeps the triggering event in the log.
    if (line.rfind("Slot", 0) == 0) data->RemoveListener(this);
  }
};

}  // namespace

class RPGDataTest : public RPGGameDataTest {};

TEST_F(RPGDataTest, ANewPartyFromAPlayerTemplate) {
  const CRPGData data(kPlayerTemplate, 77);
  const CRPGBuildingPlan& plans = data.GetInventory().GetBuildingPlans();
  // A building and an upgrade are separate entries here, with zero in the half that does not
  // apply.
  EXPECT_EQ(plans.GetBuildingPlans(1),
            (CRPGBuildingPlan::List{{kRealmBuilding, 0}, {0, kRealmBuildingUpgrade}}));
  EXPECT_EQ(data.GetInventory().GetUnitUpgrades().GetUnitUpgrades(2), (CRPGUnitUpgrade::List{kClanUnitUpgrade}));
  EXPECT_EQ(data.GetInventory().GetItems().GetSlot(0), Misc(kPotion, 5));

  const CRPGAvatar& avatar = data.GetAvatar();
  EXPECT_EQ(avatar.GetTemplate(), kAvatarUnit);
  // A party's avatar: its death ends its player's game.
  EXPECT_TRUE(data.HasAvatar());
  EXPECT_EQ(avatar.GetName(), u"Arin");
  EXPECT_EQ(avatar.GetLevel(), 1u);
  EXPECT_EQ(avatar.GetHealth(), 100u);
  EXPECT_EQ(avatar.GetSkillPointsLeft(), 2u);
  EXPECT_TRUE(avatar.GetSkills().HasSkill(kSkillBasic));
  EXPECT_EQ(avatar.GetSpellBook().GetSpells(), (CRPGSpellBase::Slots{{0, kSpellBasic}}));
  EXPECT_EQ(avatar.GetSpellMemory().GetSpells(), (CRPGSpellBase::Slots{{0, kSpellBasic}}));
  EXPECT_EQ(avatar.GetEquipment().GetSlot(6), Equipment(kSword));
  EXPECT_EQ(data.GetAvatarScriptTag(), "gd_Arin");

  EXPECT_EQ(data.GetQuests().GetState(kQuestSimple), 2u);
  EXPECT_EQ(data.GetCoins(), 5u);
  ASSERT_TRUE(data.HasHero(0));
  EXPECT_EQ(data.FindHero(0)->GetTemplate(), kHeroBran);
  // The seed 77 must reach two generators, the record's own and the one the quests hold. The
  // second is compared by checksum with a fresh generator of the same seed.
  EXPECT_EQ(data.GetRandom().GetWord1(), 77u);
  EXPECT_EQ(CrcOf(data.GetQuests().GetRandom()), CrcOf(CGtRandom(77)));

  const std::string bytes = SaveBytes(data);
  const CRPGData loaded = LoadRecord(bytes);
  EXPECT_EQ(SaveBytes(loaded), bytes);
  EXPECT_EQ(CrcOf(loaded), CrcOf(data));
  EXPECT_EQ(DumpOf(loaded), DumpOf(data));
}

using RPGDataDeathTest = RPGDataTest;

// GoogleTest runs suites whose names end in DeathTest ahead of the others, which is why the
// fixture gets an alias for this test.
TEST_F(RPGDataDeathTest, AnUnknownTemplateIsAFailedAssertion) {
  // The expected text is a regular expression, so its literal parentheses are escaped.
  EXPECT_DEATH(CRPGData(99, 1), "CRPGData::CRPGData: cant find player template \\(ID: 99\\)");
  CRPGData data;
  EXPECT_DEATH(data.GetHero(3), "CRPGData::GetHero: invalid hero position \\(Position: 3\\)");
}

// Writes the same record in each layout from 1 to 7 and checks which fields arrive; the rest keep
// their defaults. Party follow is not a simple "since version" field: versions 3 and 7 carry it, 4
// to 6 do not. Version 3 therefore yields party follow 7 with the default flags 1, while version 4
// yields flags 2 with party follow 0.
TEST(RPGDataStorageTest, EveryVersionReadsItsFields) {
  struct Case {
    uint8_t version;
    uint8_t flags;
    uint32_t cp, mounted, surian, partyFollow;
    uint16_t word1;
  };
  // Written with flags 2, cp 3, mounted 1, surian 6, party follow 7, words 100, 200, 300.
  const Case cases[] = {
      {1, 1, 0, 0, 0, 0, 0},  // no generator: the default words
      {2, 1, 0, 0, 0, 0, 100}, {3, 1, 0, 0, 0, 7, 100}, {4, 2, 3, 0, 0, 0, 100},
      {5, 2, 3, 1, 0, 0, 100}, {6, 2, 3, 1, 6, 0, 100}, {7, 2, 3, 1, 6, 7, 100},
  };
  for (const Case& c : cases) {
    // Without the cast the uint8_t would be printed as a control character.
    SCOPED_TRACE(int(c.version));
    rpgbuild::Record r = FullRecord();
    r.version = c.version;
    const CRPGData data = LoadRecord(rpgbuild::Bytes(r));
    EXPECT_EQ(data.GetFlags(), c.flags);
    EXPECT_EQ(data.GetCoins(), 4u);
    EXPECT_EQ(data.GetCP(), c.cp);
    EXPECT_EQ(data.IsMounted(), c.mounted);
    // The mount id arrives together with the mounted state, so layouts before 5 give 0 for both.
    EXPECT_EQ(data.GetMount(), c.mounted ? 5u : 0u);
    EXPECT_EQ(data.IsSurianWithAvatar(), c.surian);
    EXPECT_EQ(data.GetPartyFollow(), c.partyFollow);
    EXPECT_EQ(data.GetRandom().GetWord1(), c.word1);
    EXPECT_EQ(data.GetRandom().GetWord2(), c.version == 1 ? 1000u : 200u);
    EXPECT_EQ(data.GetAvatar().GetXP(), 260u);
    EXPECT_EQ(data.GetHeroes().size(), 2u);
    EXPECT_EQ(data.GetTravelStones().size(), 1u);
    // Whatever was read survives saving, PartyFollow included.
    const CRPGData again = LoadRecord(SaveBytes(data));
    EXPECT_EQ(again.GetPartyFollow(), c.partyFollow);
    // Compares two saves with each other and not with the source bytes, because an older source
    // lacks fields that saving writes.
    EXPECT_EQ(SaveBytes(again), SaveBytes(data));
  }
}

TEST(RPGDataStorageTest, SavesLoadsAndDumpsAlike) {
  rpgbuild::Record r = FullRecord();
  const std::string bytes = rpgbuild::Bytes(r);
  const CRPGData data = LoadRecord(bytes);
  EXPECT_EQ(SaveBytes(data), bytes);
  // The copy must match in stored bytes, checksum and dump, as a member left out of copying might
  // show in just one of them.
  const CRPGData copy = data;
  EXPECT_EQ(SaveBytes(copy), bytes);
  EXPECT_EQ(CrcOf(copy), CrcOf(data));
  EXPECT_EQ(DumpOf(copy), DumpOf(data));

  const std::vector<std::string> dump = Lines(DumpOf(data));
  EXPECT_EQ(dump[0], "# CRPGData #");
  EXPECT_EQ(dump[1], "Crc: " + std::to_string(CrcOf(data)));
  EXPECT_EQ(dump[2], "Flags: \x02");  // the byte itself
  EXPECT_EQ(dump[3], "Coins: 4");
  EXPECT_EQ(dump[4], "PartyFollow: 7");
  EXPECT_EQ(dump[5], "# CRPGAvatar #");
  // Looked up by content, since its line number depends on how long the avatar's part of the dump
  // is.
  EXPECT_NE(std::find(dump.begin(), dump.end(), "Heroes: 2"), dump.end());
  EXPECT_EQ(dump.back(), "# \\CRPGData #");

  // CP, the mount, Surian, the travel stones and the generator stay out of the checksum.
  r.cp = 9;
  r.mounted = 0;
  r.surianWithAvatar = 0;
  r.travelStones.entries.clear();
  r.random = {1, 2, 3};
  EXPECT_EQ(CrcOf(LoadRecord(rpgbuild::Bytes(r))), CrcOf(data));
  // The counterpart to the check above: party follow does enter the checksum, so 0 in place of 7
  // has to change it.
  r.partyFollow = 0;
  EXPECT_NE(CrcOf(LoadRecord(rpgbuild::Bytes(r))), CrcOf(data));
}

// Damages one block at a time and restores it before the next, so each message comes from the
// block under test.
TEST(RPGDataStorageTest, DamagedRecordsEndTheLoadWithAnError) {
  rpgbuild::Record r = FullRecord();
  // The two values just outside the accepted range of 1 to 7.
  for (uint8_t version : {0, 8}) {
    r.version = version;
    EXPECT_EQ(ErrorOf([&] { LoadRecord(rpgbuild::Bytes(r)); }),
              "CRPGData::CRPGData: wrong file version! (Version: " + std::to_string(version) + ")\n");
  }
  r.version = 7;
  r.travelStones.version = 3;
  EXPECT_EQ(ErrorOf([&] { LoadRecord(rpgbuild::Bytes(r)); }),
            "CResBuildingUpgrade::CResBuildingUpgrade: wrong file version! (Version: 3)\n");
  r.travelStones.version = 2;
  r.inventory.version = 0;
  EXPECT_EQ(ErrorOf([&] { LoadRecord(rpgbuild::Bytes(r)); }),
            "CRPGInventory::Load: wrong file version! (Version: 0)\n");
  r.inventory.version = 3;
  r.quests.version = 9;
  EXPECT_EQ(ErrorOf([&] { LoadRecord(rpgbuild::Bytes(r)); }), "CRPGQuest::Load: wrong file version! (Version: 9)\n");

  // Cut anywhere, the record is refused.
  const std::string bytes = rpgbuild::Bytes(FullRecord());
  // Runs from the empty string to one byte short of the full record; the full length is left out
  // because it loads. No block may take the end of the stream for a default value.
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_THROW(LoadRecord(bytes.substr(0, size)), std::exception) << size;
  }
}

// The second hero at position 2 is dropped but must still be read to its end, or the hero at
// position 1 behind it would be misread.
TEST(RPGDataStorageTest, OfTwoHeroesAtOnePositionTheFirstStays) {
  rpgbuild::Record r;
  r.heroes = {StoredHero(2, "First"), StoredHero(2, "Second"), StoredHero(1, "Third")};
  const CRPGData data = LoadRecord(rpgbuild::Bytes(r));
  ASSERT_EQ(data.GetHeroes().size(), 2u);
  EXPECT_EQ(data.FindHero(2)->GetNPCTag(), "First");
}

// Entries are unique by Text1 and Text2 and are listed in the order of that pair. The second
// stored "b", "x" and the added "a", "y" change nothing, because their keys exist already. The
// stored values 5 and 6 come back as 0, since version 1 of the block does not carry them, while
// the newly added stone keeps its 9.
TEST(RPGDataStorageTest, TravelStonesAreKeyedOnTheirFirstTwoTexts) {
  rpgbuild::Record r;
  r.travelStones.version = 1;
  r.travelStones.entries = {{"b", "x", "1", "2", 5}, {"a", "y", "3", "4", 6}, {"b", "x", "other", "texts", 7}};
  CRPGData data = LoadRecord(rpgbuild::Bytes(r));
  data.AddTravelStone("a", "y", "changed", "changed", 9);
  data.AddTravelStone("a", "", "new", "new", 9);
  std::vector<std::string> entries;
  for (const STravelStoneEntry& e : data.GetTravelStones()) {
    entries.push_back(e.Text1 + "/" + e.Text2 + "/" + e.Text3 + "/" + std::to_string(e.Value));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"a//new/9", "a/y/3/0", "b/x/1/0"}));
}

TEST(RPGDataAccessorTest, CoinsFlagsMountAndSeeds) {
  CRPGData data;
  CRecordingListener listener;
  data.AddListener(&listener, "test");
  data.AddCoins(10);
  data.SubCoins(10);
  EXPECT_EQ(data.GetCoins(), 0u);
  data.AddCoins(5);
  // Taking 6 from 5 stops at 0 instead of wrapping.
  data.SubCoins(6);
  EXPECT_EQ(data.GetCoins(), 0u);
  // Adding has no such stop: 0xFFFFFFFF plus 2 wraps to 1 in 32 bits.
  data.AddCoins(0xFFFFFFFF);
  data.AddCoins(2);
  EXPECT_EQ(data.GetCoins(), 1u);
  data.ClearFlags(0x0F);
  data.SetFlags(4);
  EXPECT_EQ(data.GetFlags(), 4u);

  // Dismounting is reported even when nothing was mounted, which accounts for the first line of
  // the expected log.
  data.SetMount(0);
  data.SetMount(8);
  EXPECT_EQ(data.GetMount(), 8u);
  data.SetMount(9);  // a toggle: dismounts
  EXPECT_EQ(data.IsMounted(), 0u);
  data.SetPartyFollow(1);
  // The log also shows what stays silent: the coin and flag changes above left no line in it.
  EXPECT_EQ(listener.Take(), (std::vector<std::string>{"Dismounted", "Mounted 8", "Dismounted", "PartyFollow 1"}));

  data.ReseedRandom(42);
  EXPECT_EQ(data.GetRandom().GetWord1(), 42u);
  EXPECT_EQ(CrcOf(data.GetQuests().GetRandom()), CrcOf(CGtRandom(42)));
  // The listener is declared after the record and so is destroyed first; removing it leaves no
  // pointer to it behind.
  data.RemoveListener(&listener);
}

// Listeners belong to one object and are not part of its value. Copy construction starts with
// none, and assignment takes over the data but leaves the target's own registrations in place.
TEST(RPGDataListenerTest, CopiesStartWithoutObserversAndAssignmentKeepsTheTargets) {
  CRPGData source;
  CRecordingListener sourceListener, targetListener;
  source.AddListener(&sourceListener, "source");
  CRPGData copy(source);
  EXPECT_EQ(copy.GetListeners().GetCount(), 0u);
  copy.SetPartyFollow(1);
  EXPECT_TRUE(sourceListener.Log().empty());

  CRPGData target;
  target.AddListener(&targetListener, "target");
  target = source;
  target.SetPartyFollow(2);
  EXPECT_TRUE(sourceListener.Log().empty());
  EXPECT_EQ(targetListener.Take(), (std::vector<std::string>{"PartyFollow 2"}));
}

// A listener may be registered more than once, and one removal takes away one registration: four
// are added, one is removed, three remain. Removing a listener that was never added changes
// nothing. The self-removing one goes first, so a notification loop upset by its departure would
// show in the logs of the others.
TEST(RPGDataListenerTest, RegistrationRules) {
  CRPGData data;
  CRecordingListener twice, other;
  CSelfRemovingListener leaving;
  leaving.data = &data;
  data.AddListener(&leaving, "leaving");
  data.AddListener(&twice, "twice");
  data.AddListener(&twice, "twice again");
  data.AddListener(&other, "other");
  data.RemoveListener(&twice);
  CRecordingListener never;
  data.RemoveListener(&never);
  EXPECT_EQ(data.GetListeners().GetCount(), 3u);

  data.ClearMouseInventory();
  // The mouse is already empty here, yet the event is sent again; the listener that left must not
  // get it.
  data.ClearMouseInventory();
  EXPECT_EQ(leaving.Log(), (std::vector<std::string>{"Slot 1 0"}));
  EXPECT_EQ(twice.Log(), (std::vector<std::string>{"Slot 1 0", "Slot 1 0"}));
  EXPECT_EQ(other.Log(), (std::vector<std::string>{"Slot 1 0", "Slot 1 0"}));
}

// What a player sees of its record through the simulation core's interface.
TEST(RPGDataPlayerRecordTest, PlayersCreateReadCopyStoreCheckAndDumpTheirRecords) {
  SGdPlugins plugins;
  RPGRegisterPlugins(plugins);
  const std::string bytes = rpgbuild::Bytes(FullRecord());
  auto in = InputOf(bytes);
  const std::unique_ptr<IGdRPGRecord> loaded = plugins.loadRPGRecord(*in);
  EXPECT_TRUE(in->IsEof());
  const CRPGData data = LoadRecord(bytes);
  CRecordingListener listener;
  // The static_cast is unchecked and relies on the plugin creating its records as CRPGData.
  static_cast<CRPGData&>(*loaded).AddListener(&listener, "test");

  const std::unique_ptr<IGdRPGRecord> copy = loaded->Clone();
  EXPECT_EQ(static_cast<CRPGData&>(*copy).GetListeners().GetCount(), 0u);
  CBaseMemoryStreamOutput saved;
  copy->Save(saved);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.GetData()), saved.GetSize()), bytes);
  // The checksum values go into the player's stream as they are.
  CBaseMemoryStreamOutput sum;
  copy->WriteCrc(sum);
  // WriteCrc writes the values and not a finished sum, so a CRC-32 over the written bytes must
  // equal the record's own checksum.
  EXPECT_EQ(CBaseChecksum32::Compute(sum.GetData(), sum.GetSize()), CrcOf(data));
  CTestTextOutput dump;
  copy->Dump(dump);
  EXPECT_EQ(dump.Text(), DumpOf(data));
  EXPECT_EQ(copy->GetAvatarLevel(), 3u);

  const std::unique_ptr<IGdRPGRecord> empty = plugins.createRPGRecord();
  // A player that came without a party holds no avatar.
  EXPECT_FALSE(empty->HasAvatar());
  CBaseMemoryStreamOutput emptySaved;
  empty->Save(emptySaved);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(emptySaved.GetData()), emptySaved.GetSize()),
            SaveBytes(CRPGData()));
  // A record cut short must fail through the plugin interface too, not just in the constructor.
  EXPECT_THROW(plugins.loadRPGRecord(*InputOf(bytes.substr(0, 10))), std::exception);
}
