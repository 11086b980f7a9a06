/*
 * The round-trip helpers run a record through a memory stream, a checksum or a text output and
 * hand back plain strings and numbers, which tests can compare directly. They are templates and
 * ask only for the member they call, so one helper serves whole records and small parts such as a
 * generator. The fixture replaces the global game data for each test, and the listener turns
 * notifications into lines whose order can be checked.
 */
#pragma once
// The role-playing tests' kit: the test campaign's game data loaded for one
// test, an observer that records what it is told, and round-trip helpers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "res/ResMain.h"
#include "res/ResItemSlot.h"
#include "res/ResUnitID.h"
#include "rpg/RPGDataListener.h"
#include "support/RPGTestGameData.h"
#include "content/TempFolder.h"
#include "support/TestTextOutput.h"

namespace rpgtest {

// The game data of the test campaign, loaded while the fixture lives.
class RPGGameDataTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the temporary folder is already the working
  // folder when the files are written and loaded. Destroy comes first to drop game data left by
  // earlier code; otherwise Instance could return that.
  RPGGameDataTest() {
    rpgdata::WriteRPGTestGameData(m_tmp);
    CResMain::Destroy();
    CResMain::Instance();
  }
  // This body runs before the members are destroyed, so the game data is released while its folder
  // still exists.
  ~RPGGameDataTest() override { CResMain::Destroy(); }

  // The order of these two members matters: m_cwd needs the path of m_tmp, and destruction in
  // reverse order ends the working folder before the temporary one.
  CTestTempFolder m_tmp{true};
  CTestWorkingFolder m_cwd{m_tmp.Path()};
};

inline CResItemSlot Equipment(uint32_t id, uint16_t count = 1) {
  return CResItemSlot(CResItemSlot::kEquipment, id, CResGenericItemID(), count);
}
inline CResItemSlot Misc(uint32_t id, uint16_t count) {
  return CResItemSlot(CResItemSlot::kMisc, id, CResGenericItemID(), count);
}
// Only base and level vary. The item id is 0, the count 1 and the two middle parts fixed, so equal
// arguments give equal slots.
inline CResItemSlot Generic(uint32_t base, uint16_t level = 1) {
  return CResItemSlot(CResItemSlot::kGeneric, 0, CResGenericItemID(base, 2, 3, level), 1);
}

// The size is passed along with the pointer because the bytes may contain zeros, at which a plain
// C string would end.
template <class T>
std::string SaveBytes(const T& record) {
  CBaseMemoryStreamOutput out;
  record.Save(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

inline std::unique_ptr<CBaseMemoryStreamInput> InputOf(const std::string& bytes) {
  return std::make_unique<CBaseMemoryStreamInput>(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
}

// Loads the bytes into a new object, which must read all of them.
template <class T, class... Args>
T LoadFrom(const std::string& bytes, Args&&... args) {
  // Extra arguments go to the constructor, for types that need one, such as a seed.
  T object(std::forward<Args>(args)...);
  auto in = InputOf(bytes);
  // An exception from Load passes through to the caller; the tests for refused versions rely on
  // that.
  object.Load(*in);
  // A non-fatal check, so bytes left over are reported and the object is still returned.
  EXPECT_TRUE(in->IsEof()) << "bytes left: " << in->GetRemaining();
  return object;
}

// Each call starts a new checksum, so results do not depend on earlier calls.
template <class T>
uint32_t CrcOf(const T& record) {
  CBaseChecksum32 crc;
  record.WriteCrc(crc);
  return crc.GetValue();
}

template <class T>
std::string DumpOf(const T& record) {
  CTestTextOutput out;
  record.Dump(out);
  return out.Text();
}

// The text of the exception the call throws; "" when it throws none.
inline std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    // The text is copied into the returned string before the exception object goes away. Anything
    // not derived from std::exception passes through.
    return e.what();
  }
  return "";
}

// The lines of a dump, without their line feeds.
std::vector<std::string> Lines(const std::string& text);

// Records every notification as one line, e.g. "Slot 2 0".
class CRecordingListener : public CRPGDataListener {
 public:
  void OnHeroAutoSkillChanged(uint8_t f) override { Add("HeroAutoSkill " + N(f)); }
  void OnAutoSpellMemoryChanged(uint8_t f) override { Add("AutoSpellMemory " + N(f)); }
  void OnAvatarLevelUp(uint16_t level) override { Add("AvatarLevelUp " + N(level)); }
  // The record passed along is not looked at, so a line shows only the numbers of the notice.
  void OnAvatarEquipmentChanged(uint16_t slot, CRPGData&) override { Add("AvatarEquipment " + N(slot)); }
  void OnEquipmentChanged(uint16_t position, uint16_t slot, CRPGData&) override {
    Add("Equipment " + N(position) + " " + N(slot));
  }
  void OnHeroAdded(CRPGData&, uint16_t position) override { Add("HeroAdded " + N(position)); }
  void OnHeroLevelsRaised(uint16_t level) override { Add("HeroLevelsRaised " + N(level)); }
  void OnHeroRemoved(CRPGData&, uint16_t position) override { Add("HeroRemoved " + N(position)); }
  void OnItemReceived(CRPGData&, uint32_t type, uint32_t id, uint32_t count, const CResGenericItemID&) override {
    Add("ItemReceived " + N(type) + " " + N(id) + " " + N(count));
  }
  void OnCombatModeChanged(uint8_t f) override { Add("CombatMode " + N(f)); }
  void OnPartyFollowChanged(uint32_t v) override { Add("PartyFollow " + N(v)); }
  void OnSpellMemoryChanged(uint8_t f, uint32_t removed, uint32_t added) override {
    Add("SpellMemory " + N(f) + " " + N(removed) + " " + N(added));
  }
  void OnQuestChanged(uint32_t id, uint32_t old, uint32_t now) override {
    Add("Quest " + N(id) + " " + N(old) + " " + N(now));
  }
  void OnKillCountChanged(uint32_t id, const CResUnitID& unit, const SRPGKillCounter& c) override {
    // The unit is written as kind:id and the progress as count/target, e.g. "KillCount 20 2:77
    // 1/3".
    Add("KillCount " + N(id) + " " + N(unit.GetKind()) + ":" + N(unit.GetID()) + " " + N(c.Count) + "/" +
        N(c.Target));
  }
  void OnSkillsChanged(uint8_t f, uint32_t skill) override { Add("Skills " + N(f) + " " + N(skill)); }
  void OnSlotChanged(uint32_t container, uint16_t slot) override { Add("Slot " + N(container) + " " + N(slot)); }
  void OnExperienceChanged(uint32_t added) override { Add("Experience " + N(added)); }
  void OnInventorySorted() override { Add("Sorted"); }
  void OnMounted(CRPGData&, uint32_t id) override { Add("Mounted " + N(id)); }
  void OnDismounted(CRPGData&) override { Add("Dismounted"); }

  // Hands over the lines and leaves the log empty, so the next check sees only what came after.
  // Log() leaves them in place.
  std::vector<std::string> Take() { return std::exchange(m_log, {}); }
  const std::vector<std::string>& Log() const { return m_log; }

 protected:
  // Every notification passes through here, so a derived listener can react at the moment a line
  // arrives.
  virtual void Add(const std::string& line) { m_log.push_back(line); }

 private:
  // Widening to 64 bits makes a uint8_t print as a number and not as a character.
  static std::string N(uint64_t v) { return std::to_string(v); }
  std::vector<std::string> m_log;
};

}  // namespace rpgtest
