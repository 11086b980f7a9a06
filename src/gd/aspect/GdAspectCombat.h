#pragma once
// What makes a figure or building fight on its own (aspect type 5). Every 10
// steps it looks at its surroundings, ranks the entities it perceives with
// the attacks and spells of its owner, keeps the best combat record and, when
// the choice is new, hands the attack to the owner's job manager as an
// attack chain. It carries out attack orders (the user target), remembers
// targets it failed to reach, tells its observers (computer players, the
// shadow-creature ability) when it goes idle, notices enemies or engages,
// and can be switched off with a nested count by chains, spells and scripts.
//
// The scan and ranking live in GdAspectCombatScan.cpp, the spell ranking in
// GdAspectCombatSpells.cpp, the owner classification in
// GdAspectCombatOwner.cpp and the sight test in GdAspectCombatSight.cpp.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/GeoVector3.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdHateList.h"
#include "gd/core/GdListenerList.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdTarget.h"
#include "gd/world/GdSpatialQuery.h"
#include "res/GtAttack.h"

class CGdAspectCombat;
class CGdAspectHate;
class CGdAspectSpellMemory;
class CGdEntityPositioned;
class CGdFigure;
class CResSpell;
struct SGdCombatValues;

// One decision: a target, the attack or spell to use on it (Spell 0: an
// attack) and the rank that decided it.
struct SGdCombatRecord {
  float Rank = 0.0f;
  CGdTarget Target;
  CGtAttack Attack;
  uint32_t Spell = 0;

  bool IsSpellRecord() const { return Spell != 0 && Target.IsValid(); }
  bool HoldsUsableAttack() const { return Target.IsValid() && Attack.IsUsable(); }
  void Clear() { *this = SGdCombatRecord(); }
  void ResetTo100() {
    Clear();
    Rank = 100.0f;
  }
};

// A target an attack chain gave up on, with the step of the report.
struct SGdBlockedTarget {
  SGdEntityRef ref;
  uint32_t step = 0;
  bool operator==(const SGdBlockedTarget&) const = default;
};

// An entity the scan will rank, with the hate that brought it in.
struct SGdCombatCandidate {
  CGdEntityPositioned* entity = nullptr;
  float weight = 0.0f;
  uint32_t needsLineOfFire = 1;
  // Place in its list and the entity's id, by which the ranking orders it.
  uint32_t arrival = 0;
  uint32_t id = 0;
};

// Observers of a combat aspect; every operation is empty by default.
class CGdAspectCombatStateChangeListener : public virtual CGdListener {
 public:
  // State 1 or 16.
  virtual void OnCombatIdle(CGdAspectCombat* /*aspect*/) {}
  // State 2.
  virtual void OnCombatAlert(CGdAspectCombat* /*aspect*/) {}
  // State 4 or 8.
  virtual void OnCombatEngaged(CGdAspectCombat* /*aspect*/) {}
  // A scan saw a hostile of a team other than 0.
  virtual void OnEnemiesSighted(CGdAspectCombat* /*aspect*/) {}
  // The aspect is going; listeners take themselves out.
  virtual void OnCombatAspectDestroyed(CGdAspectCombat* /*aspect*/) {}
};

// What the aspect reads of two spell entities before its scan (spell
// classes implement them): the mark that records an entity (game-data spell
// 161), and the spell that forces its bearer to fight (95) with its flag,
// mode value and target.
class IGdCombatMarkSpell {
 public:
  virtual ~IGdCombatMarkSpell() = default;
  virtual uint32_t GetMarkedEntityId() const = 0;
};
class IGdCombatForceSpell {
 public:
  virtual ~IGdCombatForceSpell() = default;
  virtual uint32_t GetForceFlag() const = 0;
  virtual int32_t GetForceMode() const = 0;
  virtual CGdTarget GetForceTarget() const = 0;
};

// Entity id -> step, in id order: a sorted array, as the sight test looks
// entries up far more often than it adds them.
class CGdSightCache {
 public:
  using Entry = std::pair<uint32_t, uint32_t>;
  // The step stored for the id, or null.
  uint32_t* Find(uint32_t id) {
    auto it = LowerBound(id);
    return it != m_entries.end() && it->first == id ? &it->second : nullptr;
  }
  void Set(uint32_t id, uint32_t step) {
    auto it = LowerBound(id);
    if (it != m_entries.end() && it->first == id) {
      it->second = step;
    } else {
      m_entries.insert(it, {id, step});
    }
  }
  void Erase(uint32_t id) {
    auto it = LowerBound(id);
    if (it != m_entries.end() && it->first == id) m_entries.erase(it);
  }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  void reserve(size_t n) { m_entries.reserve(n); }
  std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

 private:
  std::vector<Entry>::iterator LowerBound(uint32_t id) {
    return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                            [](const Entry& e, uint32_t key) { return e.first < key; });
  }
  std::vector<Entry> m_entries;
};

// The last answer of the entities' half of a line-of-fire test, for a caller
// that asks again for the same line: taken while the line, its ends and the
// index's stamp of the mask's categories are the same (the terrain is always
// tested). Kept in memory only.
struct SGdLineOfFireMemo {
  const CGdSpatialIndex* index = nullptr;
  uint64_t stamp = 0;
  const CGdEntityPositioned* from = nullptr;
  const CGdEntityPositioned* to = nullptr;
  uint32_t key[10] = {};  // the ends' ids, the points' bits and the mask
  bool known = false;
  bool clear = false;
};

class CGdAspectCombat : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 4;
  static constexpr uint32_t kTriggerScan = 5;
  static constexpr uint32_t kTriggerIdleAgain = 78;
  static constexpr uint32_t kScanPeriod = 10;
  // Blocked targets are dropped once this old, and tried again (second pass)
  // no earlier than this.
  static constexpr uint32_t kBlockedAge = 100;
  static constexpr uint32_t kBlockedRetry = 10;
  // Sight results shared this long.
  static constexpr uint32_t kSightAge = 20;
  // Line-of-fire memos kept at most.
  static constexpr size_t kLineMemoLimit = 256;

  // State bits: 1 idle, 2 alert, 4 engaged, 8 pursuing, 16 leaving combat.
  static constexpr uint32_t kStateIdle = 1;
  static constexpr uint32_t kStateAlert = 2;
  static constexpr uint32_t kStateEngaged = 4;
  static constexpr uint32_t kStatePursuing = 8;
  static constexpr uint32_t kStateLeaving = 16;

  // AttributeFlags: what kind of fighter the owner is.
  enum : uint32_t {
    kAttrAvatarHuman = 0x2,
    kAttrHumanUnit = 0x4,
    kAttrAiUnit = 0x8,
    kAttrNarrowPursuit = 0x10,
    kAttrNoPursuit = 0x20,
    kAttrHumanHero = 0x80,
    kAttrHateOnly = 0x100,
    kAttrCatapult = 0x400,
    kAttrAiMinion = 0x800,
    kAttrFigure = 0x1000,
    kAttrBuilding = 0x2000,
    kAttrTower = 0x4000,
    kAttrThirdPersonLimited = 0x8000,
    kAttrPetPerception = 0x10000,
    kAttrPetPerceptionOwnHate = 0x20000,
  };
  // StyleFlags: what the owner can do in this trigger.
  enum : uint32_t {
    kStyleTurned = 0x1,
    kStyleRestricted = 0x2,
    kStyleCorpses = 0x4,
    kStyleSupport = 0x8,
    kStyleShadowStriker = 0x10,
    kStyleShadowForm = 0x20,
    kStyleShadow115 = 0x40,
    kStyleShadow116 = 0x80,
    kStyleShadow117 = 0x100,
    kStyleHasSpells = 0x400,
    kStyleSilenced = 0x800,
    kStyleSeesShadows = 0x1000,
    kStyleCombatMode = 0x2000,
    kStyleHostileSpell = 0x4000,
    kStyleFriendlySpell = 0x8000,
    kStyleRod = 0x10000,
  };

  // A new aspect: on, idle, its first scan after (owner id mod 10) + 1
  // steps; an aspect that finds the game's tuning values unread reads them.
  // An owner that is not positioned is refused with std::runtime_error.
  explicit CGdAspectCombat(CGdEntity* owner);
  // In savegames after the base record: u8 version 1 to 4 (another throws
  // std::runtime_error) and the block of that version.
  CGdAspectCombat(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Tells the listeners; the last aspect of a game lets combat on again.
  ~CGdAspectCombat() override;

  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // --- state and switch -------------------------------------------------------------
  // Tells the observers of the state and takes it.
  virtual void SetState(uint32_t state);
  virtual uint32_t GetStateFlags() const { return m_stateFlags; }
  bool IsFighting() const { return (m_stateFlags & (kStateEngaged | kStatePursuing)) != 0; }
  // Nested: the first switch-off stops the scans, the last switch-on starts
  // them again after (owner id mod 10) + 1 steps.
  virtual void SwitchOn(bool on);
  virtual bool IsOn() const { return m_on != 0; }
  int32_t GetSwitchOffCount() const { return m_switchOffCount; }
  // Leaves a fighting state (16, idle again 5 steps later) and forgets the
  // user target and the best record.
  virtual void Reset();

  // --- orders and notifications ----------------------------------------------------
  // An attack order of a group command or a script.
  virtual void CommandAttack(const CGdTarget& target, bool force);
  // Whether the owner can attack the target at all. Outside an order this
  // changes nothing.
  virtual bool CanAttackTarget(const CGdTarget& target);
  // A trial ranking of one target as an order would rank it.
  virtual bool CanAttack(CGdEntity* entity, bool force);
  // The shortest range of the owner's usable attacks and spells, 20.0 without.
  virtual float GetShortestRange();
  // The names the commands use.
  void SetUserTarget(const CGdTarget& target, uint32_t force) { CommandAttack(target, force != 0); }
  bool PrepareUserAttack(CGdEntity* entity, uint32_t force) { return CanAttack(entity, force != 0); }
  float GetAttackRange() { return GetShortestRange(); }
  // The entity of the best record.
  virtual SGdEntityRef GetTargetRef() const { return m_bestCombat.Target.ref; }
  // An attack, cast or rod chain has ended: 0 resumed or without a blow, 1
  // done, 3 and 4 gave up on the target, 5 the target must be dropped. A
  // target given up is blocked; the ordered target is attacked again, or
  // when it was the one given up a new decision avoids it at once; a target
  // of the owner's own choice leaves the new decision to the next scan.
  virtual void OnAttackEnded(uint32_t reason);
  // Forgets the entity as best and as user target.
  void ForgetEntity(const SGdEntityRef& entity);
  // Whether the user target may still be attacked; false clears it.
  bool IsUserTargetValid(const CGdTarget& target);

  // --- observers ----------------------------------------------------------------------
  void AddListener(CGdAspectCombatStateChangeListener* listener, const char* tag) { m_listeners.Add(listener, tag); }
  void RemoveListener(CGdAspectCombatStateChangeListener* listener) { m_listeners.Remove(listener); }
  bool HasListener(const CGdAspectCombatStateChangeListener* listener) const { return m_listeners.Contains(listener); }
  const CGdListenerList<CGdAspectCombatStateChangeListener>& GetListeners() const { return m_listeners; }

  // --- reading -------------------------------------------------------------------------
  const SGdCombatRecord& GetBestCombat() const { return m_bestCombat; }
  const CGdTarget& GetUserTarget() const { return m_userTarget; }
  uint32_t GetUserForceAttack() const { return m_userForceAttack; }
  uint32_t GetAttributeFlags() const { return m_attributeFlags; }
  const std::vector<SGdBlockedTarget>& GetBlocked() const { return m_blocked; }
  const CGdSightCache& GetSightCache() const { return m_sightCache; }
  uint32_t IsManualAttack() const { return m_manualAttack; }
  // Whether the owner is steered in the third-person view (the control
  // command's value, 0 when control is given back). Kept for the interface:
  // no decision reads it and it is not stored, as the interface sends the
  // control anew after a load.
  void SetThirdPersonControl(uint32_t control) { m_thirdPersonControl = control; }
  uint32_t GetThirdPersonControl() const { return m_thirdPersonControl; }
  // While non-zero no decision is taken (debugging and tests).
  void SetScanLock(uint32_t lock) { m_scanLock = lock; }

  // --- the scan's parts, public for tests and the shadow ability -------------------
  // Rebuilds what the aspect knows of its owner (flags, spells, level).
  void Refresh(bool checkSpells);
  void UpdateAttributeFlags();
  // False skips the scan (spell effects on the owner decide).
  bool PrepareScan(bool normal);
  void ClearScanState();
  // The sight test with its cache: `other` is perceived by `owner`.
  bool CheckSight(CGdEntityPositioned& owner, CGdEntityPositioned& other, float radius, float hearRadius,
                  uint32_t mask, uint32_t mask2);
  // The figures and buildings within the visual-unit range of the owner's
  // collision centre, as the scan queries them.
  void QueryAround(float radius, std::vector<CGdEntityPositioned*>& out) const;
  float GetVisualRange() const;
  float GetAggroRangeSquared() const;
  float GetLeashSquared() const;
  float GetMaxPathLength() const;
  float GetTargetFactor(CGdEntityPositioned& entity, bool hint);
  float GetDistanceFactor(CGdEntityPositioned& entity, float rangeMin, float rangeMax, bool mayPursue, uint32_t mode);
  float GetSpellValue(CGdEntityPositioned& target, const CResSpell& spell, float power);
  // Entities around the entity: allied and hostile to the owner.
  void CountAround(CGdEntityPositioned& entity, float radius, uint32_t mask, uint32_t mask2, bool alive,
                   uint32_t& allied, uint32_t& hostile);
  // The scratch record of the scan that runs, and its counters.
  const SGdCombatRecord& GetCombat() const { return m_combat; }
  const std::vector<std::pair<uint32_t, float>>& GetSpellList() const { return m_spellList; }
  uint32_t GetBeyondAggroCount() const { return m_beyondAggroCount; }
  // The ranking of one target as the scan does it (tests use them with a
  // scratch record set up first).
  void EvaluateHostileTarget(CGdEntityPositioned& entity, SGdCombatRecord r, bool mayPursue, bool checkSight,
                             bool spellsOnly);
  bool EvaluateAttacks(CGdEntityPositioned& entity, const SGdCombatRecord& r, bool mayPursue, bool checkSight,
                       bool hostile, bool noDistanceFactor);
  bool EvaluateSpell(CGdEntityPositioned& target, SGdCombatRecord r, uint32_t spellId, float power, uint32_t kind,
                     bool mayPursue, bool checkSight, bool noDistanceFactor);
  void EvaluateSpells(CGdEntityPositioned& entity, const SGdCombatRecord& r, uint32_t kind, bool mayPursue,
                      bool checkSight, bool noDistanceFactor);
  void SetManualAttack(uint32_t manual, uint32_t force) {
    m_manualAttack = manual;
    m_userForceAttack = force;
  }
  void SetBestCombat(const SGdCombatRecord& record) { m_bestCombat = record; }

 private:
  // The scan state: cleared after every trigger and command.
  struct SBlockedSeen {
    SGdEntityRef ref;
    uint32_t step = 0;
  };

  void Construct(bool fresh);
  // Leaves the game's count of live aspects (the last one lets combat on again).
  void Uncount();
  const SGdCombatValues& Values() const;
  SGdCombatValues* MutableValues() const;
  uint32_t CombatAllOff() const;
  CGdEntityPositioned* OwnerPositioned() const;
  CGdFigure* OwnerFigure() const;
  CGdAspectHate* OwnerHate() const;
  template <class Fn>
  void Notify(Fn&& fn) {
    ++m_notifications;
    m_listeners.Notify(std::forward<Fn>(fn));
  }
  void NotifyEngaged();
  // Takes the state and tells the observers only when it changes.
  void ChangeState(uint32_t state);
  void ScheduleScan(uint32_t delay);
  void ReadBlock(CBaseStreamInputSeekable& in);

  // Thinking and acting
  void Think(bool hint);
  void AttackTarget(const CGdTarget& target, bool force);
  void StartCombatJob();
  bool IsRunningChainFor(const CGdFigure& figure) const;
  void AddBlocked(const SGdEntityRef& ref, uint32_t step);
  void AddAttackerCount(CGdEntity* target);
  bool CanAttackTargetAs(const CGdTarget& target, bool execution);
  bool IsReachableMelee(CGdFigure& figure, CGdEntityPositioned& target);
  // The point of the first ranged place of a building with a point for the
  // owner's size class.
  bool RangedPlaceFor(CGdEntityPositioned& building, const CGdEntityPositioned& owner, CGeoVector3& point) const;
  // The building has a ranged place at all (a point other than zero), of
  // whatever size class: shots at it are possible.
  static bool HasRangedPlace(const CGdEntityPositioned& building);

  // Target selection
  void Scan(bool hint);
  void ScanHateOnly(bool hint);
  void MergeHateList(CGdAspectHate* hate);
  // `attackable`: the caller has just found the entity attackable by the owner.
  void AddCandidate(CGdEntityPositioned* entity, float weight, bool attackable = false);
  void NoteBlocked(const CGdEntityPositioned& entity);
  const SBlockedSeen* FindBlockedSeen(const SGdEntityRef& ref) const;
  bool IsShadowSpellTarget(const CGdEntityPositioned& entity) const;
  bool IsShadowFormTarget(const CGdEntityPositioned& entity) const;
  void EvaluateCandidateList(std::vector<SGdCombatCandidate>& list, bool special, bool fighting, bool hint,
                             bool firstPass);
  void EvaluateFriendlyTarget(CGdEntityPositioned& entity, const SGdCombatRecord& r, bool checkSight);
  void HelpAlly(CGdEntityPositioned& ally, bool& fighting, bool crowded);
  float GetLevelFactor(const CGdEntityPositioned& entity) const;
  // The owner's path-grid sector, found again only when it has moved.
  uint32_t OwnerSector();
  // The leash and the aggro range of the owner, found once per scan.
  float ScanLeashSquared();
  float ScanAggroRangeSquared();
  // Whether a target names a live entity, asked of the registry once per
  // scan for the same reference (entities go only between steps).
  struct SValidMemo {
    SGdEntityRef ref;
    bool known = false;
    bool valid = false;
    bool Of(const CGdTarget& target) {
      if (!known || !(ref == target.ref)) {
        ref = target.ref;
        valid = target.IsValid();
        known = true;
      }
      return valid;
    }
  };
  // A melee place for the figure's size class in its sector.
  bool MeleePlaceFor(CGdEntityPositioned& building, const CGdFigure& figure) const;

  // Spell ranking
  void EvaluateCorpseSpell();

  // Owner classification
  bool IsSpellReady(uint32_t spellId, const CGdAspectSpellMemory& memory) const;

  // Fields (the order of the record).
  CGdSightCache m_sightCache;
  std::vector<SGdBlockedTarget> m_blocked;
  uint32_t m_styleFlags = 0;
  CGdListenerList<CGdAspectCombatStateChangeListener> m_listeners;
  uint32_t m_trigger = 0;
  uint32_t m_triggerActive = 0;
  int32_t m_switchOffCount = 0;
  uint32_t m_attributeFlags = 0;
  uint32_t m_stateFlags = 0;
  SGdCombatRecord m_combat;
  CGdTarget m_userTarget;
  uint32_t m_userForceAttack = 0;
  uint32_t m_on = 0;
  SGdCombatRecord m_bestCombat;
  uint32_t m_bestTargetSet = 0;
  uint32_t m_bestAttackSet = 0;
  uint32_t m_manualAttack = 0;
  uint32_t m_scanLock = 0;
  uint32_t m_changeJobChain = 0;

  // Scan state.
  uint32_t m_candidateCount = 0;
  uint32_t m_beyondAggroCount = 0;
  uint32_t m_allyCount = 0;
  float m_weightSum = 0.0f;
  uint32_t m_refreshStep = 0;
  uint32_t m_corpseSpell = 0;
  uint8_t m_manaLevel = 0;
  float m_manaValue = 0.0f;
  uint16_t m_ownerLevel = 0;
  uint32_t m_leashExceeded = 0;
  std::vector<std::pair<uint32_t, float>> m_spellList;
  std::vector<CGdEntityPositioned*> m_nearby;
  std::vector<CGdEntityPositioned*> m_corpseTargets;
  std::vector<SGdCombatCandidate> m_specialList;
  std::vector<SGdCombatCandidate> m_normalList;
  std::vector<SBlockedSeen> m_blockedSeen;
  // The last line-of-fire answers of the sight test, by the other entity's
  // id, in id order: a fighter standing still asks for the same lines scan
  // after scan. Never saved.
  std::vector<std::pair<uint32_t, SGdLineOfFireMemo>> m_lineMemos;
  SGdLineOfFireMemo& LineMemoFor(uint32_t id);
  // The copy of an ally's hate list that the help of allies walks.
  std::vector<CGdHateList::SEntry> m_hateCopy;
  uint32_t m_meleePenaltyStrong = 0;
  uint32_t m_meleePenaltyWeak = 0;
  // Candidates of this owner need a line of fire (not for catapults).
  uint32_t m_needsLineOfFire = 1;
  // The spatial query's storage, kept from scan to scan.
  mutable CGdSpatialQuery m_query;
  float m_scanLeashSquared = -1.0f;
  float m_scanAggroSquared = -1.0f;
  SValidMemo m_bestValid;
  SValidMemo m_userValid;
  // Notifications sent so far: observers may act on what the scan has
  // looked up (teams and their relations).
  uint32_t m_notifications = 0;
  uint32_t m_thirdPersonControl = 0;
  // The owner's sector where it stood when last asked.
  uint32_t m_ownerSector = 0;
  CGeoVector3 m_ownerSectorAt;
  bool m_ownerSectorKnown = false;
  // Whether the aspect counts among the game's live aspects.
  bool m_counted = false;
  // The owner as what it is, once it is complete (a stored aspect is read
  // inside the owner's base constructor).
  mutable CGdEntityPositioned* m_ownerPositioned = nullptr;
  mutable CGdFigure* m_ownerFigure = nullptr;
};

// Whether the line from the first point to the second is free of terrain and
// of entities of the category mask (two words, low first) other than `from`
// and `to`, within the range (15 m more for a building target; 0: no limit).
// With a memo, its answer stands in for the entities' half when it fits.
bool GdHasLineOfFire(const CGdEntityPositioned* from, const CGdEntityPositioned* to, const CGeoVector3& a,
                     const CGeoVector3& b, float range, uint32_t mask, uint32_t mask2,
                     SGdLineOfFireMemo* memo = nullptr);
// From the first entity's collision centre to the second one's collision top.
bool GdHasLineOfFireToEntity(const CGdEntityPositioned& from, const CGdEntityPositioned& to, float range,
                             uint32_t mask, uint32_t mask2, SGdLineOfFireMemo* memo = nullptr);
