#pragma once
// What the tutorial's scripts know of the players' interface, kept inside the
// simulation so that every peer, a replay and a headless run answer alike:
// - the answers to the questions about the local interface (is this figure
//   selected, is the quest book open), one entry per hook and arguments,
//   made at a question's first evaluation with the answer 0 and changed only
//   by the tutorial-answer command executed in a step;
// - the tutorial states, set and reset by scripts in a step and by the
//   avatar portrait's right click through that command.
// Both are saved with the script runtime and fed into the sync checksum.

#include <cstdint>
#include <map>
#include <set>
#include <string>

class CBaseStreamInput;
class CBaseStreamOutput;

// The interface's questions, in the order of the tutorial hooks.
enum class EScriptTutorialHook : uint8_t {
  FigureSelected = 0,
  GroupContainsUnits = 1,
  UnitAmountSelected = 2,
  EquipmentDialogVisible = 3,
  QuestbookDialogVisible = 4,
  IsTextOnScreen = 5,
  IsTextFinished = 6,
  IsLootDialogVisible = 7,
  IsCameraActive = 8,
  InventoryPageSelected = 9,
  GetBuildingTypeSelected = 10,
  GetBuildHouseMouseToolActive = 11,
};
inline constexpr uint8_t kScriptTutorialHookCount = 12;

// The state the avatar portrait's right click sets.
inline constexpr const char* kTutStateAvatarPortraitRMB = "kTutState_AvatarPortraitRMB";

struct SScriptTutorialQuery {
  EScriptTutorialHook hook = EScriptTutorialHook::FigureSelected;
  std::string tag;  // the figure tag of FigureSelected, else empty
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
  uint32_t value = 0;

  // The text naming the hook and its arguments, the same on every peer.
  std::string Key() const;
};

class CScriptTutorialTable {
 public:
  // The answer the steps agreed on; a new question is entered with 0.
  uint32_t Query(const SScriptTutorialQuery& query);
  const std::map<std::string, SScriptTutorialQuery>& GetQueries() const { return m_queries; }

  // Applies a tutorial-answer command: the key of a known question takes the
  // value; the key of the portrait's state sets it (value not 0) or resets
  // it. Any other key changes nothing (a peer cannot grow the table). True
  // when something changed.
  bool Apply(const std::string& key, uint32_t value);
  // The key the portrait's right click sends.
  static std::string PortraitStateKey();

  bool IsStateSet(const std::string& name) const { return m_states.count(name) != 0; }
  // True when the set changed.
  bool SetState(const std::string& name) { return m_states.insert(name).second; }
  bool ResetState(const std::string& name) { return m_states.erase(name) != 0; }
  const std::set<std::string>& GetStates() const { return m_states; }

  bool IsEmpty() const { return m_states.empty() && m_queries.empty(); }
  void Save(CBaseStreamOutput& out) const;
  // Replaces the contents; a count past the bytes left throws the stream's
  // error before anything is kept.
  void Load(CBaseStreamInput& in);
  void WriteCrc(CBaseStreamOutput& out) const { Save(out); }

 private:
  std::map<std::string, SScriptTutorialQuery> m_queries;
  std::set<std::string> m_states;
};
