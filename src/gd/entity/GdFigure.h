#pragma once
// A figure (category 1): every unit that walks or flies, from workers and
// warriors to NPCs, pets, heroes and the avatar. It is built from a unit
// record of the game data (health, mana, armour, size, speeds, race,
// abilities, spells and attacks), owns its job manager, attack list and
// listener list, keeps its level in step with its owner and (NPCs) with the
// player's avatar, stands on the terrain (7 m above it when it flies),
// narrows its size class while it squeezes past others, and takes damage
// with the game's difficulty, critical hits, hate and death.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "gd/entity/GdFigureListener.h"

class CGdAspectCombat;
class CGdAspectHealth;
class CGdAspectMana;
class CGdJobManager;
class CResUnitBase;

// What a new figure is made of. y is replaced by the terrain height.
struct SGdFigureCreateInfo {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint32_t owner = 0;
  const CResUnitBase* unit = nullptr;
  uint32_t task = 0;
  uint8_t team = 255;
  uint16_t heroPosition = 0;  // Task 2 only
};

class CGdFigure : public CGdEntityPositioned {
 public:
  static constexpr uint32_t kFlagFlying = 0x1;
  static constexpr uint32_t kFlagHoldPosition = 0x2;
  static constexpr uint32_t kFlagDead = 0x4;
  // Figures with this flag are left out of their player's counters.
  static constexpr uint32_t kFlagUncounted = 0x8;
  // Set by path followers in a step in which the figure does not move.
  static constexpr uint32_t kFlagStanding = 0x10;
  // Made by a summoning spell: it leaves no corpse.
  static constexpr uint32_t kFlagSummoned = 0x20;
  static constexpr uint32_t kFlagFemale = 0x40;
  // Fights from a distance (unit record bit 3; the role-playing data for heroes).
  static constexpr uint32_t kFlagCombatMode = 0x80;
  // Set by path followers while the figure turns in place.
  static constexpr uint32_t kFlagTurning = 0x200;
  static constexpr uint32_t kFlagShadow = 0x400;
  // Its attack time is changed (fight-speed abilities, frenzy, rapid fire).
  static constexpr uint32_t kFlagFightSpeed = 0x800;
  // An idle job / a walking job runs: the figure may be swapped with.
  static constexpr uint32_t kFlagIdleJob = 0x1000;
  static constexpr uint32_t kFlagGotoJob = 0x2000;
  static constexpr uint32_t kFlagDualWield = 0x4000;
  static constexpr uint32_t kFlagUnswappable = 0x8000;
  static constexpr uint32_t kFlagNoCorpseRot = 0x10000;
  static constexpr uint32_t kTaskWorker = 1;
  static constexpr uint32_t kTaskHero = 2;
  static constexpr uint32_t kTaskAvatar = 3;
  static constexpr uint32_t kTaskUnit = 4;
  static constexpr uint32_t kTaskPet = 5;
  static constexpr uint32_t kUnitKindNPC = 1;
  static constexpr uint32_t kUnitKindRTS = 2;
  static constexpr uint32_t kUnitKindHero = 3;
  static constexpr uint32_t kUnitKindAvatar = 4;
  static constexpr uint8_t kMapVersion = 4;
  static constexpr uint8_t kSaveVersion = 6;
  // Size-class regrowth, every 10 steps while the figure is narrowed.
  static constexpr uint32_t kTriggerSizeClass = 12;
  static constexpr uint32_t kSizeClassPeriod = 10;

  // A new figure from its unit record: its aspects and abilities, its level
  // and an idle chain that runs at once. Not yet registered.
  explicit CGdFigure(const SGdFigureCreateInfo& info);
  // A figure record after its category and sub-category. Map files give the
  // unit, team and level (versions 1 to 4), and the figure is built from its
  // unit record; savegames give the whole figure (versions 3, 4 and 6) with
  // its attacks, chains and listener links. Another version, a unit kind
  // other than 1 and 2 in a map, a record the game data lacks or a count the
  // bytes left cannot hold throws std::runtime_error.
  CGdFigure(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Tells the listeners first, then ends its chains.
  ~CGdFigure() override;

 protected:
  // A bare figure for stand-ins in tests and benchmarks: no unit record, no
  // aspects, no chains.
  CGdFigure(const CGeoVector3& position, float yaw, const CGeoBox& box);

 public:
  // Trigger 12: the size class grows back while there is room.
  int Trigger(uint32_t reason) override;
  // False while a walk that must not be interrupted runs: a goto job of walk
  // mode 2 or 4, or 1 while the combat is off (or missing).
  bool IsInterruptible() const override;
  void DumpDesync(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void ComputeChecksum(CBaseStreamOutput& out) override;
  uint8_t GetTeam() const override { return m_team; }
  uint32_t GetOwner() const override { return m_owner; }
  // Tells the registry the old team.
  void SetTeam(uint8_t team) override;
  // Not once its dead flag is set.
  bool IsAlive() const override { return (m_flags & kFlagDead) == 0; }
  // Category 1 with its id at its ground position.
  CGdTarget GetTarget() const override;
  // 0 without a spell memory; else the level times the spell's power factor
  // there (1.0 for a spell it does not hold).
  float GetSpellPower(uint32_t spellId) const override;
  // Difficulty, health, critical hits, hate and death; the health left.
  float TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage) override;
  uint16_t GetLevel() const override { return m_level; }
  // Dead and rotting (its current job is the corpse-rot job), without
  // abilities 93 and 54 and a loot aspect.
  bool IsCorpse() const override;
  // The height of the point is replaced by the terrain's (the second height
  // field's plus 7 m for a flying figure).
  void SetWorldPosition(const CGeoVector3& position) override;
  void SetVisPosition(const CGeoVector3& position) override;

  // --- flags, identity and role --------------------------------------------------
  uint32_t GetFlags() const { return m_flags; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  void ClearFlags(uint32_t bits) { m_flags &= ~bits; }
  bool IsFlying() const { return (m_flags & kFlagFlying) != 0; }
  // The relation of the figure's team towards the team is hostile.
  bool IsHostileTeam(uint8_t team) const;
  uint8_t GetRace() const { return m_race; }
  void SetRace(uint8_t race) { m_race = race; }
  uint32_t GetTask() const { return m_task; }
  void SetTask(uint32_t task) { m_task = task; }
  uint32_t GetUnitId() const { return m_unitId; }
  uint32_t GetUnitKind() const { return m_unitKind; }
  void SetUnit(uint32_t id, uint32_t kind) {
    m_unitId = id;
    m_unitKind = kind;
  }
  // The titans: unit types 80, 95, 107, 177 and 194.
  bool IsSpecialUnitType() const { return IsSpecialUnitId(m_unitId); }
  static bool IsSpecialUnitId(uint32_t unitId);
  // Set when a charm takes the figure over for good: it is no longer counted.
  uint32_t GetCharmed() const { return m_charmed; }
  void SetCharmed(uint32_t charmed) { m_charmed = charmed; }
  uint32_t GetGood() const { return m_good; }
  // Tells the listeners.
  void SetGood(uint32_t good);
  const SGdPoint2& GetBasePoint() const { return m_basePoint; }
  void SetBasePoint(float x, float y) { m_basePoint = {x, y}; }
  float GetScaling() const { return m_scaling; }
  float GetSize() const { return m_size; }

  // --- owner, team and level --------------------------------------------------------
  // Only the field, as stand-ins set it up.
  void SetOwnerId(uint32_t owner) { m_owner = owner; }
  // Hands the figure to another player: the listeners and the registry are
  // told; a figure that really changes hands leaves every hate list; unless
  // team is 0 it also takes the team.
  virtual void SetOwner(uint32_t owner, uint8_t team);
  // Level 1 changes nothing more; otherwise the first level above 1 becomes
  // the base level, and NPCs adapt to the avatar.
  virtual void SetLevel(uint16_t level);
  uint16_t GetBaseLevel() const { return m_baseLevel; }
  uint32_t GetBaseLevelSet() const { return m_baseLevelSet; }
  // An NPC with a base level below 30 beside the avatar (script tag
  // "pl_HumanAvatar") takes the avatar's level plus its own minus 10,
  // within 1 to 30, and re-reads its unit record.
  void AdaptLevelToAvatar();
  // Re-reads the unit record (NPC and RTS units only): attacks and attribute
  // values follow the level, which RTS units take from their owner.
  virtual void ApplyUnitRecord();
  // Sets the dual-wield flag when the effective attacks hold a right-handed
  // and a left-handed melee attack.
  void UpdateDualWieldFlag();

  // --- speeds -------------------------------------------------------------------------
  float GetWalkSpeedCurrent() const { return m_walkSpeedCurrent; }
  float GetWalkSpeedLastStep() const { return m_walkSpeedLastStep; }
  float GetWalkSpeedModifier() const { return m_walkSpeedModifier; }
  float GetWalkSpeedRun() const { return m_walkSpeedRun; }
  float GetWalkSpeedWalk() const { return m_walkSpeedWalk; }
  float GetAcceleration() const { return m_acceleration; }
  float GetRotationSpeed() const { return m_rotationSpeed; }
  void SetWalkSpeedRun(float speed) { m_walkSpeedRun = speed; }
  void SetWalkSpeedWalk(float speed) { m_walkSpeedWalk = speed; }
  void SetAcceleration(float value) { m_acceleration = value; }
  void SetRotationSpeed(float value) { m_rotationSpeed = value; }
  void AddWalkSpeedModifier(float delta) { m_walkSpeedModifier += delta; }
  // Without reset the current speed becomes the last step's and the speed
  // the current one; with reset both become 0.
  void SetWalkSpeedCurrent(float speed, bool reset);
  // 1.0 unless the fight-speed flag is set; then the factor of the last
  // fight-speed ability (61: 2.0, 62: 1.33, 63: 0.8, 64: 0.66; 1.0 without
  // one), less a live frenzy's value in percent.
  float GetFightSpeedFactor() const;
  float GetMeleeSpeedFactor() const { return GetFightSpeedFactor(); }
  // The fight-speed factor, times 1 / 1.4 for a ranged fighter under a
  // fight-speed spell (123 or 297).
  float GetHitSpeedFactor() const;

  // --- size ---------------------------------------------------------------------------
  // The size class in force now (narrowed while squeezing past others).
  uint8_t GetSizeClass() const { return m_sizeClassCurrent; }
  void SetSizeClass(uint8_t sizeClass) { m_sizeClassCurrent = sizeClass; }
  // The unit record's size class (RadiusType), also the clearance class.
  uint8_t GetRadiusClass() const { return m_radiusType; }
  void SetRadiusClass(uint8_t radiusClass) { m_radiusType = radiusClass; }
  // Metres of the current size class: 1 0.6, 2 1.2, 3 1.6, 4 2.4, 5 4.0, else 1.0.
  float GetCylinderRadius() const;
  // The size class of the unit record, in metres; 0 for unit kinds 0 and above 4.
  float GetRecordRadius() const;
  // Narrows the class; the first narrowing schedules the regrowth.
  void ShrinkSizeClass(uint8_t sizeClass);

  // --- aspects, managers, spells ---------------------------------------------------------
  CGdAspectHealth* GetAspectHealth() const;
  CGdAspectMana* GetAspectMana() const;
  CGdAspectCombat* GetAspectCombat() const;
  // Engaged or pursuing.
  bool IsCombatStateActive() const;
  // Its chain is a goto chain whose walking job has walk mode 3 or 5.
  bool IsGotoWalkModeThreeOrFive() const;
  CGdJobManager& GetJobManager() { return *m_jobs; }
  const CGdJobManager& GetJobManager() const { return *m_jobs; }
  CGdFigureAttackManager& GetAttackManager() { return m_attacks; }
  using SIncomingSpell = std::pair<uint32_t, uint32_t>;  // caster figure id, spell id
  const std::vector<SIncomingSpell>& GetIncomingSpells() const { return m_incomingSpells; }
  void AddIncomingSpell(uint32_t caster, uint32_t spellId) { m_incomingSpells.emplace_back(caster, spellId); }
  // The first equal entry; the order of the rest stays.
  void RemoveIncomingSpell(uint32_t caster, uint32_t spellId);

  // --- listeners --------------------------------------------------------------------------
  using CGdEntityPositioned::AddListener;
  using CGdEntityPositioned::RemoveListener;
  // Also enters the positioned list.
  void AddListener(CGdFigureListener* listener, const char* tag);
  void RemoveListener(CGdFigureListener* listener);
  bool HasListener(const CGdFigureListener* listener) const { return m_listeners.Contains(listener); }
  const CGdListenerList<CGdFigureListener>& GetFigureListeners() const { return m_listeners; }
  void NotifyThirdPersonControl(uint32_t controller);
  void NotifyCorpseRotted();
  void NotifyHealthChanged(uint32_t attackerId, uint32_t attackKind, const SGdDamageList& damage, uint32_t flag);
  void NotifyInvisibilityChanged(uint32_t on);
  void NotifyJobChainChanged();
  void NotifyWorkCommand();
  void NotifyCollectStarted(uint32_t good);
  void NotifyCollectEnded();
  void NotifyFigurePlaced(uint32_t value1, uint32_t value2);
  void NotifyWarCry(uint32_t spellId);
  void NotifyConversationFocus(uint32_t partner, uint32_t avatarFocus, uint32_t depthOfFieldOff);
  // The figure-death hooks of its abilities, then the listeners.
  void NotifyFigureDied(uint32_t deathKind);

 private:
  void InitFromUnitRecordBase(const CResUnitBase& record);
  void InitFromUnitRecord(const CResUnitBase& record);
  // The height the figure stands at over the point's ground position.
  float StandingHeight(const CGeoVector3& point) const;
  void ReadSavegameBlock(CBaseStreamInputSeekable& in, uint8_t version);
  void ReadMapBlock(CBaseStreamInputSeekable& in, uint8_t version);
  // The figure's fields after the positioned block: of the savegame record,
  // or of the checksum (without base level, charm and current size class,
  // with the cylinder radius and without the count).
  void WriteFields(CBaseStreamOutput& out, bool record) const;
  // Box and collision cylinder of radius r and the figure's height.
  void SetShape(float radius);
  template <class Fn>
  void Notify(Fn&& fn) {
    m_listeners.Notify(std::forward<Fn>(fn));
  }

  SGdPoint2 m_basePoint;
  uint32_t m_flags = 0;
  uint8_t m_race = 0;
  uint8_t m_team = 255;
  uint16_t m_level = 0;
  uint16_t m_baseLevel = 1;
  uint32_t m_baseLevelSet = 0;
  uint32_t m_charmed = 0;
  uint32_t m_owner = 0;
  uint32_t m_unitId = 0;
  uint32_t m_unitKind = 0;
  uint32_t m_task = 0;
  float m_walkSpeedCurrent = 0.0f;
  float m_walkSpeedLastStep = 0.0f;
  float m_walkSpeedModifier = 1.0f;
  float m_walkSpeedRun = 1.0f;
  float m_walkSpeedWalk = 1.0f;
  float m_acceleration = 1.0f;
  float m_rotationSpeed = 1.0f;
  uint32_t m_good = 0;
  float m_scaling = 0.0f;
  float m_size = 0.0f;
  uint8_t m_animType = 0;
  float m_cylinderRadius = 9999.9f;
  uint8_t m_radiusType = 1;
  uint8_t m_sizeClassCurrent = 1;
  std::vector<SIncomingSpell> m_incomingSpells;
  CGdFigureAttackManager m_attacks;
  std::unique_ptr<CGdJobManager> m_jobs;
  CGdListenerList<CGdFigureListener> m_listeners;
};

// A new registered figure made by the figure class of the plug-in record, or
// null when none is plugged in.
CGdFigure* CreateGdFigure(const SGdFigureCreateInfo& info);
// The core's figure creator: a new CGdFigure, registered.
CGdFigure* GdCreateFigure(const SGdFigureCreateInfo& info);
