#pragma once
// A computer-controlled player (entity category 11): a player that, once a
// player kit activates it, thinks every 10 steps. It owns its personality,
// blackboard, two strategic influence maps and its chiefs, drives them from
// its think trigger and feeds them with the figures of the world through the
// listener interfaces it implements.

#include <cstdint>
#include <memory>
#include <string>

#include "ai/AiGridMap.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdPlayerBase.h"

class CAiBlackboard;
class CAiChiefBase;
class CAiInfluenceMapStrategic;
class CAiPersonality;
class CGdEntityPositioned;
struct SGdPlugins;

class CAiClan : public CGdPlayerBase,
                public CGdFigureListener,
                public CGdBuildingListener,
                public CGdIdAdministrationListener,
                public CGdAspectCombatStateChangeListener {
 public:
  static constexpr uint32_t kTriggerThink = 15;
  static constexpr uint32_t kThinkPeriod = 10;
  static constexpr uint8_t kVersion = 4;
  static constexpr uint32_t kGlobalPlayer = 0xFF000000;
  static constexpr float kNoHome = 128.0f;
  // ActivationState.
  static constexpr uint32_t kFromMap = 0;
  static constexpr uint32_t kCreated = 1;
  static constexpr uint32_t kActive = 2;
  static constexpr uint32_t kDeactivated = 3;

  // A new clan of the profile name for a new game.
  CAiClan(const std::string& name, const IGdRPGRecord& rpg, uint32_t fraction, uint8_t team, uint8_t color);
  // A clan record after its category and sub-category: the player part, and
  // in savegames the clan part (versions 3 and 4; another version throws
  // std::runtime_error, as the rest of the record could not be found).
  CAiClan(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CAiClan() override;

  // --- player operations a clan replaces -------------------------------------------
  int Trigger(uint32_t id) override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  CGdTarget GetTarget() const override;
  void AddBuildingUpgrade(uint32_t id) override;
  // min(trunc(Level × 100 / 60 + 0.5), 30) in single precision.
  uint16_t GetAvatarLevel() const override;
  // In a co-op game an AIType-0 clan has the base limit times the human
  // players.
  uint16_t GetWarriorLimitEffective() const override;
  uint32_t TakeGood(uint32_t good, uint32_t amount, uint32_t arg3, uint32_t arg4) override;
  // A kit's workers start the clan: activation.
  void StartInitialWorkerSpawn() override { Activate(); }
  // Does nothing for a clan.
  void AddGoodEntry(uint32_t /*good*/, uint32_t /*amount*/) override {}

  // Parameter 4 (Level).
  uint16_t GetAiLevel() const;
  void Activate();
  void Deactivate();
  void FullTechtree();
  void AddToTechtree(uint32_t id, uint32_t upgrade);
  // The construction chief's free amount, else the stock.
  uint32_t GetAvailableGood(uint32_t good) const;
  const std::string& GetProfileName() const { return m_name; }
  uint32_t GetActivationState() const { return m_activationState; }
  uint32_t GetSpreadcounter() const { return m_spreadcounter; }
  float GetHomeX() const { return m_homeX; }
  float GetHomeY() const { return m_homeY; }

  CAiPersonality* GetPersonality() const { return m_personality.get(); }
  CAiBlackboard* GetBlackboard() const { return m_blackboard.get(); }
  CAiInfluenceMapStrategic* GetInfMapFriend() const { return m_infMapFriend.get(); }
  CAiInfluenceMapStrategic* GetInfMapEnemy() const { return m_infMapEnemy.get(); }
  CAiChiefBase* GetConstruction() const { return m_construction.get(); }
  CAiChiefBase* GetMilitary() const { return m_military.get(); }
  bool HasChief() const { return m_construction || m_military; }

  // The weight of a path-grid rectangle (r0..r3 in path cells) for the AI's
  // path goal: friendly marked cells and hostile presence make it dearer.
  float GetPathGoalRectWeight(uint16_t r0, uint16_t r1, uint16_t r2, uint16_t r3) const;
  // Notes an attacker: a listed enemy gets Value 2; any owned attacker
  // raises junction 0.
  void NoteAttacker(const SGdEntityRef& ref);
  // The rally point of the first headquarters; false without one.
  bool FindHomePosition(SAiPoint& home) const;
  // The path sector of the clan's base (0: none).
  uint32_t GetHomeSector() const;

  // --- clan event handling ---------------------------------------------------------
  void AddExisting(bool adopt, bool listen, bool maps);
  void AddToClan(CGdFigure& figure);
  void RemoveFigureFromClan(CGdFigure& figure, uint32_t owner);
  void AddFigureToMaps(CGdFigure& figure);
  void RemoveFigureFromMaps(CGdFigure& figure, uint32_t owner, uint32_t team);
  void RemoveFigureFromMapsAt(CGdFigure& figure, const CGeoVector3& old);
  void MoveFigureInMaps(CGdFigure& figure, const CGeoVector3& old);
  void AddBuildingToMaps(CGdEntityPositioned& building);
  void RemoveBuildingFromMapsAt(CGdEntityPositioned& building, const CGeoVector3& old);

  void OnWorldPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnOwnerChanged(CGdFigure* figure, uint32_t oldOwner) override;
  void OnOwnerChanged(CGdBuilding* building, uint32_t oldOwner) override;
  void OnBuildingDestroyed(CGdBuilding* building) override;
  void OnBuildingDamaged(CGdBuilding* building, uint32_t attackerId, uint32_t attackKind, const SGdDamageList& damage,
                         uint32_t flag) override;
  void OnBuildingDone(CGdBuilding* building) override;
  void AddToClan(CGdBuilding& building);
  void RemoveBuildingFromClan(CGdBuilding& building, uint32_t owner);
  void OnFigureDestroyed(CGdFigure* figure) override;
  void OnFigureDied(CGdFigure* figure, uint32_t deathKind) override;
  void OnHealthChanged(CGdFigure* figure, uint32_t attackerId, uint32_t attackKind, const SGdDamageList& damage,
                       uint32_t flag) override;
  void OnStateChanged(uint32_t newState, uint32_t oldState) override;
  void OnTeamChanged(CGdEntity* entity, uint32_t oldTeam) override;
  void OnEntityCreate(CGdEntity* entity) override;
  // The combat aspects of the clan's figures and finished buildings: a
  // chosen target or a further fight of an active clan notes the attacker.
  void OnCombatAlert(CGdAspectCombat* aspect) override;
  void OnCombatEngaged(CGdAspectCombat* aspect) override;
  void OnEnemiesSighted(CGdAspectCombat* aspect) override;
  void OnCombatAspectDestroyed(CGdAspectCombat* aspect) override;

 private:
  bool IsMilitaryPassive() const;
  void ListenToCombat(CGdBuilding& building);
  void SpreadCycle();
  // Enters the allied players and clans into the blackboard's friends.
  void NoteFriends();
  bool CheckHomeBase() const;
  std::vector<uint32_t> GetHeadquarters() const;
  void CreateMaps();
  void EnsureMinds();
  bool IsHostile(const CGdEntity& entity) const;
  bool IsOwn(const CGdEntity& entity) const { return entity.GetOwner() == GetId(); }
  uint16_t FriendValueAt(const CGdEntityPositioned& entity) const;
  void Raise(uint32_t junction);
  void OnFigureGone(CGdFigure& figure);
  void RemoveListenersFromWorld();
  void WriteClanChecksum(CBaseStreamOutput& out) const;

  float m_homeX = kNoHome;
  float m_homeY = kNoHome;
  std::unique_ptr<CAiChiefBase> m_construction;
  std::unique_ptr<CAiChiefBase> m_military;
  std::unique_ptr<CAiPersonality> m_personality;
  std::unique_ptr<CAiBlackboard> m_blackboard;
  std::unique_ptr<CAiInfluenceMapStrategic> m_infMapFriend;
  std::unique_ptr<CAiInfluenceMapStrategic> m_infMapEnemy;
  std::string m_name;
  uint32_t m_spreadcounter = 0;
  float m_spreadFactor = 0.4f;
  uint32_t m_activationState = kFromMap;
};

// The clan of the reference (looked up by its id), or null.
CAiClan* AiGetClan(const SGdEntityRef& ref);
// Registers the clan class (category 11) and the game session's clan creator.
void AiRegisterEntityClasses(SGdPlugins& plugins);
