#pragma once
// The player entity of a human party (category 7): a player base with the
// flag of the keyboard-steered avatar falling out of step, and observers of
// what only concerns a player at the keyboard: dialogue answers,
// conversations, looting and travel stones.

#include <cstdint>
#include <string>

#include "gd/entity/GdPlayerBase.h"

class CGdPlayer;

class CGdPlayerListener : public virtual CGdEntityListener {
 public:
  ~CGdPlayerListener() override = default;
  virtual void OnPlayerDestroyed(CGdPlayer* /*player*/) {}
  virtual void OnDialogAnswer(CGdPlayer* /*player*/, const std::string& /*answer*/, uint32_t /*value*/) {}
  // The NPC tags of the two figures.
  virtual void OnDialogStarted(CGdPlayer* /*player*/, const std::string& /*tag1*/, const std::string& /*tag2*/) {}
  virtual void OnDialogStopped(CGdPlayer* /*player*/, const std::string& /*tag1*/, const std::string& /*tag2*/) {}
  virtual void OnLootOpened(CGdPlayer* /*player*/, uint32_t /*container*/) {}
  virtual void OnLootTakeResult(CGdPlayer* /*player*/, uint32_t /*container*/, uint32_t /*result*/) {}
  virtual void OnLootChanged(CGdPlayer* /*player*/, uint32_t /*container*/) {}
  virtual void OnTravelStoneActivated(CGdPlayer* /*player*/, CGdEntity* /*stone*/) {}
};

class CGdPlayer : public CGdPlayerBase {
 public:
  static constexpr uint8_t kSaveVersion = 1;

  // A new human player; it never starts an initial worker spawn from a kit.
  CGdPlayer(uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team, uint8_t color,
            const IGdRPGRecord& source)
      : CGdPlayer(kGdCategoryPlayer, globalPlayer, type, fraction, team, color, source) {}
  CGdPlayer(uint32_t category, uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team, uint8_t color,
            const IGdRPGRecord& source);
  // A player record after its category and sub-category: the player base's
  // record, then in savegames version 1 with WASDDesync and the listener
  // links; another version throws std::runtime_error.
  CGdPlayer(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Tells the player listeners first, then the player base's.
  ~CGdPlayer() override;

  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;

  // 1 while the avatar's third-person movement is out of step with the
  // requested position.
  uint32_t GetWASDDesync() const { return m_wasdDesync; }
  void SetWASDDesync(uint32_t value) { m_wasdDesync = value; }

  using CGdPlayerBase::AddListener;
  using CGdPlayerBase::RemoveListener;
  // Also enters the entity's list.
  void AddListener(CGdPlayerListener* listener, const char* tag);
  void RemoveListener(CGdPlayerListener* listener);
  const CGdListenerList<CGdPlayerListener>& GetPlayerListeners() const { return m_playerListeners; }

  void NotifyDialogAnswer(const std::string& answer, uint32_t value);
  void NotifyDialogStarted(const std::string& tag1, const std::string& tag2);
  void NotifyDialogStopped(const std::string& tag1, const std::string& tag2);
  void NotifyLootOpened(uint32_t container);
  void NotifyLootTakeResult(uint32_t container, uint32_t result);
  void NotifyLootChanged(uint32_t container);
  void NotifyTravelStoneActivated(CGdEntity* stone);

 private:
  template <class Fn>
  void Notify(Fn&& fn) {
    m_playerListeners.Notify(fn);
  }

  uint32_t m_wasdDesync = 0;
  CGdListenerList<CGdPlayerListener> m_playerListeners;
};
