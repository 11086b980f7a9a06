#pragma once
// The model behind the two action bars: the active-selection list (what the
// selection can do by itself, each entry at its bar place) and eighteen
// command-and-fight lists (the avatar, the seven hero positions and the ten
// selection groups against the one selected entity). Rebuilt when the
// selection or the local party's spell memories change, refreshed once per
// simulation step.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUISelection.h"
#include "rpg/RPGDataListener.h"

class CGUIAction;
class CGUIActionMain;
class CGUIGameControls;
class CGUIGameWidget;
class CGUISelectionManager;
class IGUIOrderChecks;
class CGdPlayerBase;
class CLogCmdSender;
class CLogTypeBase;
class CRPGData;
class CRPGFigureBase;

class CGUIActionMainListener {
 public:
  virtual void OnActionsChanged() {}

 protected:
  ~CGUIActionMainListener() = default;
};

struct SGUIActionEntry {
  uint32_t Row = 0;
  uint32_t Column = 0;
  CGUIAction* Action = nullptr;  // owned by the list
};

class CGUIActionListsBase {
 public:
  explicit CGUIActionListsBase(CGUIActionMain* owner) : m_owner(owner) {}
  virtual ~CGUIActionListsBase();
  CGUIActionListsBase(const CGUIActionListsBase&) = delete;
  CGUIActionListsBase& operator=(const CGUIActionListsBase&) = delete;

  // keep 0: from scratch; 1: only what is missing.
  virtual void Update(int keep) = 0;
  void Clear();
  // Deletes every action whose Update answers 0; the order of the rest stays.
  void RemoveInvalidActions();
  std::vector<SGUIActionEntry> GetEntries() const { return m_entries; }

 protected:
  // Whether an action the same as this one (its IsEqual) is listed: the one
  // test of the lists for an action that is there already.
  bool Lists(const CGUIAction& action) const;
  // With keep and the same action already listed nothing is added; otherwise
  // the action is updated once and appended.
  void Add(int keep, uint32_t row, uint32_t column, std::unique_ptr<CGUIAction> action);
  // The local player and its role-playing data, or null.
  CGdPlayerBase* GetPlayer() const;

  CGUIActionMain* m_owner;
  std::vector<SGUIActionEntry> m_entries;
};

class CGUIActionActiveSelection : public CGUIActionListsBase {
 public:
  using CGUIActionListsBase::CGUIActionListsBase;
  void Update(int keep) override;

 private:
  void AddSpells(int keep, const CRPGFigureBase& figure, const SGdEntityRef& caster);
  void AddBuildHouses(int keep, const CGdPlayerBase& player, const CRPGData& rpg);
  void AddBuildingActions(int keep, uint16_t type, const SGdEntityRef& building);
  void AddResourceWorkers(int keep, uint16_t type, const SGdEntityRef& building);
  void AddUpgrades(int keep, uint16_t type, const SGdEntityRef& building);
  void AddProduction(int keep, uint16_t type, const SGdEntityRef& building);
  void AddResurrectionBuildingActions(int keep, uint16_t type, const SGdEntityRef& building, const CRPGData* rpg);
};

// The figure a command-and-fight list acts for: its party record, its quick
// slots and its entity (the null reference for the group lists).
struct SGUICnFCaster {
  const CRPGFigureBase* figure = nullptr;
  std::vector<uint32_t> quickSlots;
  SGdEntityRef own;
};

class CGUIActionCnFActionList : public CGUIActionListsBase {
 public:
  CGUIActionCnFActionList(CGUIActionMain* owner, uint32_t index);
  void Update(int keep) override;
  uint32_t GetIndex() const { return m_index; }

 private:
  // Quick slots 0-7 of the party figure whose spell records pass the test.
  template <class Test>
  void AddSpells(int keep, const SGUICnFCaster& caster, const SGdEntityRef& target, Test test);
  void SortEntries();
  // The avatar's fire breath (spell 397, quick slot 8) against a hostile
  // target while it rides its dragon in a single-player game.
  void AddFireBreathIfMounted(int keep, const CRPGData* rpg, const SGUICnFCaster& caster, const SGdEntityRef& target);
  static constexpr uint32_t kFireBreathSpell = 397;
  // After quick slots 0-7.
  static constexpr uint16_t kFireBreathSlot = 8;

  uint32_t m_index;
  int32_t m_alwaysShowUntargetable;
};

class CGUIActionMain : public CGUISelectionListener, public CRPGDataListener {
 public:
  static constexpr uint32_t kCnFListCount = 18;

  CGUIActionMain(CGUIGameWidget* gameWidget, CLogTypeBase* session, CGUISelectionManager* selection);
  // Without a session: the sender's local player (tests and tools).
  CGUIActionMain(CLogCmdSender* sender, CGUISelectionManager* selection);
  ~CGUIActionMain() override;
  CGUIActionMain(const CGUIActionMain&) = delete;
  CGUIActionMain& operator=(const CGUIActionMain&) = delete;

  CGUIGameWidget* GetGameWidget() const { return m_gameWidget; }
  CLogTypeBase* GetLogType() const { return m_session; }
  CLogCmdSender* GetCmdSender() const { return m_sender; }
  CGUISelectionManager* GetSelectionManager() const { return m_selection; }
  // The game widget's controls (the tools the actions switch to); tests
  // without a widget set their own.
  CGUIGameControls* GetControls() const;
  // The visual clock in steps, through the controls' visual world (0 without controls).
  float GetVisualStepTime() const;
  void SetControls(CGUIGameControls* controls) { m_controls = controls; }
  // The controls' checks; without controls the game data's own, unless a
  // test set others.
  const IGUIOrderChecks& GetOrderChecks() const;
  void SetOrderChecks(const IGUIOrderChecks* checks) { m_checks = checks; }
  CGUIActionActiveSelection& GetActiveSelection() const { return *m_active; }
  CGUIActionCnFActionList& GetCnFList(uint32_t index) const { return *m_cnf[index]; }

  // The "gui" "extended_tooltips" setting, read once per refresh: the
  // configuration is a file, too dear to ask for every action's tooltip.
  bool IsExtendedTooltips() const { return m_extendedTooltips; }

  void AddListener(CGUIActionMainListener* listener, const char* tag);
  void RemoveListener(CGUIActionMainListener* listener);
  void NotifyListeners();
  // Once per frame in which the simulation step advanced.
  void RefreshLists();

  void OnSelectionChanged(int32_t slot) override;
  void OnHeroRemoved(CRPGData& data, uint16_t position) override;
  void OnSlotChanged(uint32_t container, uint16_t slot) override;

 private:
  void RebuildAll(bool active);
  CRPGData* GetLocalRPGData() const;

  CGUIGameWidget* m_gameWidget = nullptr;
  CLogTypeBase* m_session = nullptr;
  CLogCmdSender* m_sender = nullptr;
  CGUISelectionManager* m_selection = nullptr;
  CGUIGameControls* m_controls = nullptr;
  const IGUIOrderChecks* m_checks = nullptr;
  std::unique_ptr<IGUIOrderChecks> m_gdChecks;
  CRPGData* m_listenedData = nullptr;
  bool m_extendedTooltips = true;
  std::unique_ptr<CGUIActionActiveSelection> m_active;
  std::vector<std::unique_ptr<CGUIActionCnFActionList>> m_cnf;
  std::vector<std::pair<CGUIActionMainListener*, std::string>> m_listeners;
};

// Resurrection buildings offer the party's resurrection: 122, 140, 156, 185, 196, 211.
bool IsResurrectionBuildingType(uint16_t type);
// Lower-row column of a resource worker by good: stone 1, silver 2, Verdin 3; else 0.
uint32_t GetResourceWorkerColumn(uint32_t good);
