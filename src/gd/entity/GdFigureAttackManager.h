#pragma once
// The attacks a figure can make. The base list holds the attacks of the
// figure's unit record (or of its role-playing data), scaled by level and
// the arena's bonuses; the effective list is the base list as the spells on
// the figure change it, rebuilt only when something marked it stale. Readers
// of a figure's attacks take the effective list; the checksum, dump and
// savegame carry the base list.

#include <cstdint>
#include <vector>

#include "base/BaseChecksum32.h"
#include "res/GtAttack.h"

class CBaseStreamInputSeekable;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdFigure;

class CGdFigureAttackManager {
 public:
  explicit CGdFigureAttackManager(CGdFigure& figure) : m_figure(figure) {}
  virtual ~CGdFigureAttackManager() = default;
  CGdFigureAttackManager(const CGdFigureAttackManager&) = delete;
  CGdFigureAttackManager& operator=(const CGdFigureAttackManager&) = delete;

  // The effective list, rebuilt first when it is stale.
  const std::vector<CGtAttack>& GetAttacks();
  // The first effective melee (ranged) attack; with `rightHandedOnly` melee
  // attacks whose RightHanded is 0 are passed over. False leaves `out` as it was.
  bool GetFirstMeleeAttack(CGtAttack& out, bool rightHandedOnly);
  bool GetFirstRangedAttack(CGtAttack& out);
  // Of the base list.
  bool HasAttacks() const { return !m_baseAttacks.empty(); }
  bool HasMeleeAttack() const;
  bool HasRangedAttack() const;
  const std::vector<CGtAttack>& GetBaseAttacks() const { return m_baseAttacks; }

  // Empties both lists; nothing is stale afterwards.
  void Clear();
  // Puts a record's attacks in front of the base list; an empty list changes nothing.
  void SetAttacks(const std::vector<CGtAttack>& attacks);
  // Proc power and both damage bounds of every base attack times the factor.
  void ScaleByLevel(float factor);
  // Adds a to the minimum and b to the maximum of every damage entry of the
  // base melee (ranged) attacks.
  void AddMeleeDamage(float a, float b);
  void AddRangedDamage(float a, float b);

  // Rebuilds the effective list when it is stale: the base list as every
  // attack-modifying spell on the figure, in spell-list order, changes it. A
  // list built while one of the figure's spell entities is missing stays stale.
  void Refresh();
  uint32_t GetDirty() const { return m_dirty; }
  void SetDirty() { m_dirty = 1; }

  // Savegame record: u16 count, then each base attack's block. Load appends
  // and leaves the list stale; a count the bytes left cannot hold ends the
  // load before anything is allocated.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInputSeekable& in);
  // Every base attack's checksum block, without a count.
  void WriteCrc(CBaseStreamOutput& out) const;
  virtual void Dump(CBaseStreamTextOutput& out) const;

 private:
  template <class Pred>
  void AddDamage(Pred kind, float a, float b);

  std::vector<CGtAttack> m_baseAttacks;
  std::vector<CGtAttack> m_effectiveAttacks;
  CGdFigure& m_figure;
  uint32_t m_dirty = 1;
  // The checksum bytes of the base list: every change of the list above
  // invalidates them.
  mutable CBaseStreamBytesCache m_crcBytes;
};
