// Game-data records from outside ("GameData.cff" of any data folder): every
// record reader must end in a record or a clean exception, never a crash or a
// huge allocation. The first byte picks the record kind; the rest is a chunk
// body of such records. One kind reads a generic item's three parts and an
// item slot and evaluates them, so the level arithmetic sees hostile values.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>

#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "res/ResAbility.h"
#include "res/ResBuildingNPC.h"
#include "res/ResBuildingRTS.h"
#include "res/ResHead.h"
#include "res/ResItemEquipment.h"
#include "res/ResItemGenericBase.h"
#include "res/ResItemGenericGroup.h"
#include "res/ResItemGenericPrefix.h"
#include "res/ResItemGenericSuffix.h"
#include "res/ResItemMisc.h"
#include "res/ResItemSet.h"
#include "res/ResItemSlot.h"
#include "res/ResObject.h"
#include "res/ResPlayerTemplate.h"
#include "res/ResQuest.h"
#include "res/ResRace.h"
#include "res/ResRecordLookup.h"
#include "res/ResResource.h"
#include "res/ResSkill.h"
#include "res/ResSpell.h"
#include "res/ResUnitAvatar.h"
#include "res/ResUnitHero.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"
#include "res/ResUnitUpgrade.h"
#include "resbuild/ResContentBuilder.h"

namespace {

// A lookup over one input's own records, held by value. The pointers it hands out point into the
// object itself, so it has to stay alive for as long as it is the current lookup.
class CFuzzTables : public CResRecordLookup {
 public:
  const CResItemEquipment* FindItemEquipment(uint32_t) const override { return nullptr; }
  const CResItemMisc* FindItemMisc(uint32_t) const override { return nullptr; }
  const CResItemGenericBase* FindItemGenericBase(uint32_t id) const override { return id == base.GetID() ? &base : nullptr; }
  const CResItemGenericPrefix* FindItemGenericPrefix(uint32_t id) const override {
    return id == prefix.GetID() ? &prefix : nullptr;
  }
  const CResItemGenericSuffix* FindItemGenericSuffix(uint32_t id) const override {
    return id == suffix.GetID() ? &suffix : nullptr;
  }
  // The result points at a map node, and std::map keeps node addresses through later insertions.
  const SResQuest* FindQuest(uint32_t id) const override {
    const auto it = quests.find(id);
    return it == quests.end() ? nullptr : &it->second;
  }

  CResItemGenericBase base;
  CResItemGenericPrefix prefix;
  CResItemGenericSuffix suffix;
  std::map<uint32_t, SResQuest> quests;
};

// Reads base, prefix, suffix and slot back to back from one stream, the order in which seed kind
// 25 writes them. The tables become current before the first read, so a lookup made while reading
// already has a table to ask. A throwing reader skips the reset at the end; LLVMFuzzerTestOneInput
// then clears the pointer to these dead tables.
void Evaluate(CBaseStreamInput& in) {
  CFuzzTables tables;
  CResRecordLookup::SetCurrent(&tables);
  tables.base = CResItemGenericBase(in, 1);
  tables.prefix = CResItemGenericPrefix(in, 1);
  tables.suffix = CResItemGenericSuffix(in, 1);
  const CResItemSlot slot(in);
  // Volatile, so the compiler can't drop the sum as unused. The casts make the bonuses add up as
  // unsigned 64-bit values, where wrapping is defined even for extreme inputs.
  volatile uint64_t sink = 0;
  sink = sink + uint64_t(slot.GetArmourClassBonus()) + uint64_t(slot.GetHealthBonus()) + uint64_t(slot.GetManaBonus()) +
         slot.GetValue() + slot.GetTradePrice() + slot.GetSortClass() + slot.GetAttacks().size();
  CResRecordLookup::SetCurrent(nullptr);
}

void Quests(CBaseStreamInput& in) {
  CFuzzTables tables;
  CResRecordLookup::SetCurrent(&tables);
  while (!in.IsEof()) {
    SResQuest q(in);
    // A repeated id replaces the earlier quest, so the map holds the last record read for each id.
    tables.quests[q.GetID()] = q;
  }
  uint32_t counter = 0;
  // Walked only after the whole stream is read, so FindQuest can also return quests stored later
  // in the chunk than the one asking.
  for (const auto& [id, quest] : tables.quests) {
    quest.CountAncestors(counter);
    counter += quest.GetGroup();
  }
  CResRecordLookup::SetCurrent(nullptr);
}

// Builds and drops one R after another until the stream ends or a constructor throws. Each R must
// consume bytes, or the loop would not end.
template <class R>
void Records(CBaseStreamInput& in) {
  while (!in.IsEof()) R record(in);
}

template <class R>
void RecordsWithBit(CBaseStreamInput& in) {
  while (!in.IsEof()) R record(in, 1);
}

// The position in this table is the kind byte of the seeds: 24 is Quests, 25 Evaluate, 26 the
// locator list. A reader inserted in the middle shifts the later ones, and their add calls must be
// renumbered with it.
const std::function<void(CBaseStreamInput&)> kReaders[] = {
    Records<CResSpell>,          Records<CResSpellManager>,    Records<CResSkill>,
    Records<CResAbility>,        Records<CResUnitNPC>,         Records<CResUnitRTS>,
    Records<CResUnitAvatar>,     Records<CResUnitHero>,        Records<CResItemEquipment>,
    RecordsWithBit<CResItemGenericBase>, RecordsWithBit<CResItemGenericPrefix>, RecordsWithBit<CResItemGenericSuffix>,
    Records<SResItemGenericGroup>, Records<CResItemMisc>,      Records<CResItemSet>,
    Records<CResItemSlot>,       Records<CResBuildingNPC>,     Records<CResBuildingRTS>,
    Records<CResUnitUpgrade>,    Records<CResObject>,          Records<CResResource>,
    Records<CResHead>,           Records<SResRace>,            Records<CResPlayerTemplate>,
    Quests,                      Evaluate,
    [](CBaseStreamInput& in) {
      // One list per input: there is no loop, and bytes left after it stay unread.
      CResBuildingBase::LocatorMap locators;
      CResBuildingBase::ReadLocatorList(in, locators);
    },
};

}  // namespace

// For every reader, two records of the content builder's writers (the first
// byte picks the reader, in the order of the table above).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzSeedList seeds;
  auto add = [&seeds](uint8_t kind, auto... records) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint8_t>(out, kind);
    // Numbering restarts for each seed, so two records that have an id field get 11 and 12 and
    // don't collide.
    uint32_t id = 11;
    auto write = [&](auto record) {
      // Decided at compile time for each record type; a type without an id field is written as it
      // is.
      if constexpr (requires { record.id; }) record.id = id++;
      resbuild::Write(out, record);
    };
    (write(records), ...);
    // The explicit length keeps zero bytes, which would end a plain C string.
    seeds.emplace_back("kind" + std::to_string(kind), std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
  };
  using namespace resbuild;
  add(0, Spell{}, Spell{});
  add(1, SpellManager{}, SpellManager{});
  add(2, Skill{}, Skill{});
  add(3, Ability{}, Ability{});
  add(4, UnitNPC{}, UnitNPC{});
  add(5, UnitRTS{}, UnitRTS{});
  add(6, UnitAvatar{}, UnitAvatar{});
  add(7, UnitHero{}, UnitHero{});
  add(8, ItemEquipment{}, ItemEquipment{});
  add(9, ItemGenericBase{}, ItemGenericBase{});
  add(10, ItemGenericPrefix{}, ItemGenericPrefix{});
  add(11, ItemGenericSuffix{}, ItemGenericSuffix{});
  add(12, ItemGenericGroup{}, ItemGenericGroup{});
  add(13, ItemMisc{}, ItemMisc{});
  add(14, ItemSet{}, ItemSet{});
  add(15, ItemSlot{}, ItemSlot{});
  add(16, BuildingNPC{}, BuildingNPC{});
  add(17, BuildingRTS{}, BuildingRTS{});
  add(18, UnitUpgrade{}, UnitUpgrade{});
  add(19, Object{}, Object{});
  add(20, Resource{}, Resource{});
  add(21, Head{}, Head{});
  add(22, Race{}, Race{});
  add(23, PlayerTemplate{}, PlayerTemplate{});
  add(24, Quest{}, Quest{});
  add(25, ItemGenericBase{}, ItemGenericPrefix{}, ItemGenericSuffix{}, ItemSlot{});
  add(26, LocatorList{});
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The remainder keeps any byte in range: with 27 readers, 27 picks reader 0 again and 255 picks
  // reader 12.
  const auto& reader = kReaders[data[0] % std::size(kReaders)];
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  try {
    reader(in);
  } catch (const std::exception&) {
  }
  // Needed after an exception, when Evaluate or Quests left before their own reset; otherwise the
  // next input would start with a dangling lookup.
  CResRecordLookup::SetCurrent(nullptr);
  return 0;
}
