#pragma once
// How item slots, generic items and quests find the records they refer to.
// The game-data database implements it and publishes itself while it lives;
// tests publish small tables of their own. Without a published lookup every
// record counts as absent.

#include <cstdint>

class CResItemEquipment;
class CResItemMisc;
class CResItemGenericBase;
class CResItemGenericPrefix;
class CResItemGenericSuffix;
struct SResQuest;

class CResRecordLookup {
 public:
  virtual ~CResRecordLookup();

  // Each returns null when the table holds no record of that id.
  virtual const CResItemEquipment* FindItemEquipment(uint32_t id) const = 0;
  virtual const CResItemMisc* FindItemMisc(uint32_t id) const = 0;
  virtual const CResItemGenericBase* FindItemGenericBase(uint32_t id) const = 0;
  virtual const CResItemGenericPrefix* FindItemGenericPrefix(uint32_t id) const = 0;
  virtual const CResItemGenericSuffix* FindItemGenericSuffix(uint32_t id) const = 0;
  virtual const SResQuest* FindQuest(uint32_t id) const = 0;

  static const CResRecordLookup* GetCurrent() { return s_current; }
  // The lookup clears itself when it is destroyed while published.
  static void SetCurrent(const CResRecordLookup* lookup) { s_current = lookup; }

 protected:
  CResRecordLookup() = default;
  CResRecordLookup(const CResRecordLookup&) = default;
  CResRecordLookup& operator=(const CResRecordLookup&) = default;

 private:
  static inline const CResRecordLookup* s_current = nullptr;
};

// Null-safe shorthands over the current lookup.
const CResItemEquipment* ResFindItemEquipment(uint32_t id);
const CResItemMisc* ResFindItemMisc(uint32_t id);
const CResItemGenericBase* ResFindItemGenericBase(uint32_t id);
const CResItemGenericPrefix* ResFindItemGenericPrefix(uint32_t id);
const CResItemGenericSuffix* ResFindItemGenericSuffix(uint32_t id);
const SResQuest* ResFindQuest(uint32_t id);
