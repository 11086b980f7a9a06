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

namespace {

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
  const SResQuest* FindQuest(uint32_t id) const override {
    const auto it = quests.find(id);
    return it == quests.end() ? nullptr : &it->second;
  }

  CResItemGenericBase base;
  CResItemGenericPrefix prefix;
  CResItemGenericSuffix suffix;
  std::map<uint32_t, SResQuest> quests;
};

void Evaluate(CBaseStreamInput& in) {
  CFuzzTables tables;
  CResRecordLookup::SetCurrent(&tables);
  tables.base = CResItemGenericBase(in, 1);
  tables.prefix = CResItemGenericPrefix(in, 1);
  tables.suffix = CResItemGenericSuffix(in, 1);
  const CResItemSlot slot(in);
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
    tables.quests[q.GetID()] = q;
  }
  uint32_t counter = 0;
  for (const auto& [id, quest] : tables.quests) {
    quest.CountAncestors(counter);
    counter += quest.GetGroup();
  }
  CResRecordLookup::SetCurrent(nullptr);
}

template <class R>
void Records(CBaseStreamInput& in) {
  while (!in.IsEof()) R record(in);
}

template <class R>
void RecordsWithBit(CBaseStreamInput& in) {
  while (!in.IsEof()) R record(in, 1);
}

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
      CResBuildingBase::LocatorMap locators;
      CResBuildingBase::ReadLocatorList(in, locators);
    },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto& reader = kReaders[data[0] % std::size(kReaders)];
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  try {
    reader(in);
  } catch (const std::exception&) {
  }
  CResRecordLookup::SetCurrent(nullptr);
  return 0;
}
