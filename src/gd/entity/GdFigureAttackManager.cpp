/*
 * Keeps the base attacks and a working copy that spells may alter. Code that edits the base list
 * marks the copy stale and drops the cached checksum bytes, but rebuilds nothing itself. The
 * rebuild waits for the next read through GetAttacks, so several edits in a row cost one pass over
 * the figure's spells. Saving, checksum and dump bypass the copy, so they never trigger a rebuild.
 */
#include "gd/entity/GdFigureAttackManager.h"

#include <algorithm>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellBase.h"

namespace {
// The smallest readable attack: a version 1 block without damage entries.
constexpr uint64_t kMinAttackBytes = 33;
}  // namespace

const std::vector<CGtAttack>& CGdFigureAttackManager::GetAttacks() {
  // The result refers to the member list, so a later rebuild or Clear changes what the caller
  // holds.
  Refresh();
  return m_effectiveAttacks;
}

bool CGdFigureAttackManager::GetFirstMeleeAttack(CGtAttack& out, bool rightHandedOnly) {
  for (const CGtAttack& a : GetAttacks()) {
    if (!a.IsMelee() || (rightHandedOnly && a.RightHanded == 0)) continue;
    // A copy, so the caller's attack outlives the next rebuild.
    out = a;
    return true;
  }
  return false;
}

bool CGdFigureAttackManager::GetFirstRangedAttack(CGtAttack& out) {
  for (const CGtAttack& a : GetAttacks()) {
    if (!a.IsRanged()) continue;
    out = a;
    return true;
  }
  return false;
}

// Being const, it cannot refresh; a spell's change to the attacks does not show in the answer.
bool CGdFigureAttackManager::HasMeleeAttack() const {
  return std::any_of(m_baseAttacks.begin(), m_baseAttacks.end(), [](const CGtAttack& a) { return a.IsMelee(); });
}

bool CGdFigureAttackManager::HasRangedAttack() const {
  return std::any_of(m_baseAttacks.begin(), m_baseAttacks.end(), [](const CGtAttack& a) { return a.IsRanged(); });
}

void CGdFigureAttackManager::Clear() {
  m_baseAttacks.clear();
  m_crcBytes.Invalidate();
  m_effectiveAttacks.clear();
  m_dirty = 0;
}

void CGdFigureAttackManager::SetAttacks(const std::vector<CGtAttack>& attacks) {
  if (attacks.empty()) return;
  // Earlier attacks stay, behind the new ones, so the searches for a first attack meet the new
  // ones first. Call Clear beforehand to replace the list.
  m_baseAttacks.insert(m_baseAttacks.begin(), attacks.begin(), attacks.end());
  m_crcBytes.Invalidate();
  m_dirty = 1;
}

void CGdFigureAttackManager::ScaleByLevel(float factor) {
  m_dirty = 1;
  m_crcBytes.Invalidate();
  // Works on the values as they stand, so calls compound: a minimum of 10 scaled by 1.5 and then
  // by 2 ends at 30.
  for (CGtAttack& a : m_baseAttacks) {
    a.ProcSpellPowerFactor *= factor;
    for (SGtAttackDamage& d : a.Damage) {
      d.MinDamage *= factor;
      d.MaxDamage *= factor;
    }
  }
}

template <class Pred>
void CGdFigureAttackManager::AddDamage(Pred kind, float a, float b) {
  m_dirty = 1;
  m_crcBytes.Invalidate();
  for (CGtAttack& attack : m_baseAttacks) {
    if (!kind(attack)) continue;
    // With a = 2 and b = 3, an entry of 4 to 6 becomes 6 to 9.
    for (SGtAttackDamage& d : attack.Damage) {
      d.MinDamage += a;
      d.MaxDamage += b;
    }
  }
}

void CGdFigureAttackManager::AddMeleeDamage(float a, float b) {
  AddDamage([](const CGtAttack& x) { return x.IsMelee(); }, a, b);
}

void CGdFigureAttackManager::AddRangedDamage(float a, float b) {
  AddDamage([](const CGtAttack& x) { return x.IsRanged(); }, a, b);
}

void CGdFigureAttackManager::Refresh() {
  if (m_dirty == 0) return;
  // Starting again from the base keeps spell effects from piling up: a spell adding 5 to a base of
  // 10 gives 15 after every rebuild, not 20 after the second.
  m_effectiveAttacks = m_baseAttacks;
  bool missing = false;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // A modifier may end while it works: the list is read through a copy.
  const std::vector<SGdSpellEntry> spells = m_figure.GetSpellList();
  for (const SGdSpellEntry& entry : spells) {
    CGdEntity* entity = registry ? registry->GetEntity(entry.spellEntityId) : nullptr;
    if (!entity) {
      // Without a registry every entry counts as missing, so a figure with spells is rebuilt at
      // each read until they can be found.
      missing = true;
      continue;
    }
    auto* spell = dynamic_cast<CGdSpellBase*>(entity);
    // An entity that is present but modifies no attacks is passed over and does not keep the list
    // stale.
    if (spell && spell->IsAttackModifier()) spell->ModifyAttacks(m_effectiveAttacks);
  }
  m_dirty = missing ? 1 : 0;
}

void CGdFigureAttackManager::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_baseAttacks.size()));
  for (const CGtAttack& a : m_baseAttacks) a.Save(out);
}

void CGdFigureAttackManager::Load(CBaseStreamInputSeekable& in) {
  m_crcBytes.Invalidate();
  const uint16_t count = StreamRead<uint16_t>(in);
  // Ten attacks, for instance, need at least 330 bytes left.
  StreamCheckRemaining(in, count * kMinAttackBytes);
  m_baseAttacks.reserve(m_baseAttacks.size() + count);
  for (uint16_t i = 0; i < count; ++i) {
    CGtAttack attack;
    attack.Load(in);
    m_baseAttacks.push_back(std::move(attack));
  }
  m_dirty = 1;
}

void CGdFigureAttackManager::WriteCrc(CBaseStreamOutput& out) const {
  m_crcBytes.Write(out, [this](CBaseStreamOutput& bytes) {
    for (const CGtAttack& a : m_baseAttacks) a.WriteCrc(bytes);
  });
}

void CGdFigureAttackManager::Dump(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CGdFigureAttackManager #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  // The first attack's header begins with a blank and stands on this line.
  out.Write("# of attacks: " + std::to_string(m_baseAttacks.size()));
  for (const CGtAttack& a : m_baseAttacks) a.Dump(out);
  out.Write("# \\CGdFigureAttackManager #\n");
}
