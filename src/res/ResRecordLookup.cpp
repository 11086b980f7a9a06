#include "res/ResRecordLookup.h"

CResRecordLookup::~CResRecordLookup() {
  if (s_current == this) s_current = nullptr;
}

const CResItemEquipment* ResFindItemEquipment(uint32_t id) {
  const CResRecordLookup* l = CResRecordLookup::GetCurrent();
  return l ? l->FindItemEquipment(id) : nullptr;
}

const CResItemMisc* ResFindItemMisc(uint32_t id) {
  const CResRecordLookup* l = CResRecordLookup::GetCurrent();
  return l ? l->FindItemMisc(id) : nullptr;
}

const CResItemGenericBase* ResFindItemGenericBase(uint32_t id) {
  const CResRecordLookup* l = CResRecordLookup::GetCurrent();
  return l ? l->FindItemGenericBase(id) : nullptr;
}

const CResItemGenericPrefix* ResFindItemGenericPrefix(uint32_t id) {
  const CResRecordLookup* l = CResRecordLookup::GetCurrent();
  return l ? l->FindItemGenericPrefix(id) : nullptr;
}

const CResItemGenericSuffix* ResFindItemGenericSuffix(uint32_t id) {
  const CResRecordLookup* l = CResRecordLookup::GetCurrent();
  return l ? l->FindItemGenericSuffix(id) : nullptr;
}

const SResQuest* ResFindQuest(uint32_t id) {
  const CResRecordLookup* l = CResRecordLookup::GetCurrent();
  return l ? l->FindQuest(id) : nullptr;
}
