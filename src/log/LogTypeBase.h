#pragma once
// The logic session of one running game: it owns the simulation world, the
// command sender and receiver, the command groups, the team setups and the
// map description, and its tick is the only place where simulation steps
// run. The step trigger, given to it and not owned, says when a step is due
// and delivers its commands; the session runs them and then the step.
//
// The session types (LogTypes.h) build the parts from a map, a savegame, a
// replay or a network start; new games then prepare their players with
// SetupGame.

#include <cstdint>
#include <memory>
#include <string>

class CCnkFileOutput;
class CGdEntity;
class CGdMain;
class CLogCmdReceiver;
class CLogCmdSender;
class CLogGroups;
class CLogMapDescription;
class CLogTeamSetupList;
class CLogTriggerBase;
class ILogClock;
struct SGameSetup;
struct SLogTeamSlot;

class CLogTypeBase {
 public:
  explicit CLogTypeBase(CLogTriggerBase* trigger);
  virtual ~CLogTypeBase();
  CLogTypeBase(const CLogTypeBase&) = delete;
  CLogTypeBase& operator=(const CLogTypeBase&) = delete;

  // Runs the steps that are due now. A command id that no command has throws
  // std::runtime_error naming the step and the id: the rest of the step
  // cannot be read.
  virtual void Tick();
  virtual bool IsNetworked() const { return false; }

  CLogCmdSender* GetCmdSender() const { return m_sender.get(); }
  CLogCmdReceiver* GetCmdReceiver() const { return m_receiver.get(); }
  CLogGroups* GetGroups() const { return m_groups.get(); }
  CGdMain* GetGdMain() const { return m_main.get(); }
  CLogTriggerBase* GetTrigger() const { return m_trigger; }
  CLogTeamSetupList* GetTeamSetupList() const { return m_teams.get(); }
  CLogMapDescription* GetMapDescription() const { return m_description.get(); }

  // Mode 2 (savegame) writes chunk 9009 (the local player's global player,
  // then the trigger's state); modes 1 and 2 the team setups and the map
  // description; then the simulation.
  void Save(CCnkFileOutput& container, uint32_t mode);
  // Fast-forward: each tick runs steps until 0.1 s of clock time has passed.
  void SetTimeLimited(bool on);

  // Prepares the players of a new game. `wide` is the value of the script
  // variable "mf_P500_Wide": whether the display runs the wide layouts (never
  // in network games, where it would differ between peers, nor headless).
  void SetupGame(const CLogTeamSetupList& teams, const SGameSetup& setup, bool wide);
  // Whether the game's scripts run as in a network game: a network session,
  // or a game of several humans (also its replay).
  bool AreScriptsNetworked(const SGameSetup& setup) const;
  void RemovePlayerKit(const SLogTeamSlot& slot);
  void ReplaceKitHeadquarters(CGdEntity& player, const SLogTeamSlot& slot);

 protected:
  // The session types' start functions (LogTypes.cpp) build the parts.
  friend struct SLogTypeBuilder;

  // Runs one due step: its commands, then the simulation step.
  void RunStep(class CBaseMemoryStreamInput* stream);
  void BuildParts(std::unique_ptr<CGdMain> main);

  CLogTriggerBase* m_trigger;
  std::unique_ptr<CGdMain> m_main;
  std::unique_ptr<CLogCmdReceiver> m_receiver;
  std::unique_ptr<CLogCmdSender> m_sender;
  std::unique_ptr<CLogGroups> m_groups;
  std::unique_ptr<CLogTeamSetupList> m_teams;
  std::unique_ptr<CLogMapDescription> m_description;
  uint32_t m_timeLimited = 0;
  double m_lastReturn = 0.0;
};
