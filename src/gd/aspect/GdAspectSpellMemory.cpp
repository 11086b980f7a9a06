/*
 * Tracks which spells an entity holds and when each may be cast again, and charges the caster for
 * a cast. PayForCast finds the memory of a caster and hands over to PayCast, which starts the
 * cooldown through StartRecast and SetRecast and then deals with mana and the campaign record.
 * IsCoolingDown reads the result, together with a separate list of locked spells. The entries sit
 * in a map sorted by spell id, so saving, checksum and dump run in the same order whatever the
 * order of adding.
 */
#include "gd/aspect/GdAspectSpellMemory.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgAssert.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityEffectBonus.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "res/ResMain.h"

namespace {
// Four fields of 4 bytes each: id, power factor, cooldown start and cooldown end. It must follow
// any change to the entry layout in Save.
constexpr uint64_t kSpellMemoryEntryBytes = 16;

// An unknown id gives null, which the two helpers below turn into 0: such a spell has no cooldown,
// no mana cost and no cast flags.
const CResSpell* FindSpell(uint32_t spellId) {
  const CResMain& data = *CResMain::Instance();
  return data.SpellExists(spellId) ? &data.SpellGet(spellId) : nullptr;
}

float SpellParameter(uint32_t spellId, uint8_t key, float power, uint16_t level) {
  const CResSpell* spell = FindSpell(spellId);
  return spell ? spell->GetParameter(key, power, level) : 0.0f;
}

uint8_t CastFlags(uint32_t spellId) {
  const CResSpell* spell = FindSpell(spellId);
  return spell ? spell->GetCastFlags() : 0;
}

// A step plus a signed number of steps, within the u32 counter.
uint32_t StepPlus(uint32_t now, int64_t steps) {
  // The sum is formed in 64 bits and then limited, so step 10 minus 50 gives 0 instead of wrapping
  // to a huge step.
  return static_cast<uint32_t>(std::clamp<int64_t>(int64_t(now) + steps, 0, 0xFFFFFFFFll));
}
}  // namespace

uint32_t GdCampaignCooldownEnd(uint32_t now, float milliseconds) {
  // The product at full precision: 5000 ms give -49.99999888, so 49.
  const double product = static_cast<double>(milliseconds) * static_cast<double>(-0.01f);
  // The limits come before the cast, because converting a double outside the range of int64_t is
  // undefined.
  return StepPlus(now, -static_cast<int64_t>(std::clamp(std::trunc(product), -4294967295.0, 4294967295.0)));
}

bool GdOwnerHasManaCheat(const CGdEntity& entity) {
  if (entity.GetCategory() != kGdCategoryFigure && entity.GetCategory() != kGdCategoryBuilding) return false;
  const CGdPlayerBase* player = GdGetPlayerById(entity.GetOwner());
  return player && player->GetManaCheat() != 0;
}

CGdAspectSpellMemory::CGdAspectSpellMemory(CGdEntity* owner, const CResSpellManager* spells)
    : CGdAspect(owner, kGdAspectTypeSpellMemory) {
  if (!spells) return;
  for (const SResSpellEntry& e : spells->GetSpells()) {
    // A spell listed twice keeps the power factor of its first entry, as emplace doesn't
    // overwrite.
    m_spells.emplace(e.SpellID, SGdSpellMemoryEntry{e.PowerFactor, 0, 0});
  }
}

CGdAspectSpellMemory::CGdAspectSpellMemory(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                           CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeSpellMemory, in, mode, load) {
  // Other modes hold only the base record, so the memory starts empty there.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CGdAspectSpellMemory::CGdAspectSpellMemory: savegame: unhandled version! (Version: " +
                             std::to_string(version) + ")\n");
  }
  const uint16_t count = StreamRead<uint16_t>(in);
  // Checked before the loop, so a count the stream can't satisfy fails at once: 3 entries need 48
  // bytes.
  StreamCheckRemaining(in, count * kSpellMemoryEntryBytes);
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t id = StreamRead<uint32_t>(in);
    SGdSpellMemoryEntry e;
    e.PowerFactor = StreamRead<float>(in);
    e.CooldownStart = StreamRead<uint32_t>(in);
    e.CooldownEnd = StreamRead<uint32_t>(in);
    m_spells.emplace(id, e);
  }
}

const SGdSpellMemoryEntry& CGdAspectSpellMemory::GetSpell(uint32_t spellId) const {
  const auto it = m_spells.find(spellId);
  if (it != m_spells.end()) return it->second;
  BaseAssertMsg("GdAspectSpellMemory", 406, "false",
                "CGdAspectSpellMemory::GetSpell: illegal spell request (Owner: %u / Spell: %u)", GetOwnerRef().id,
                spellId);
  // The fallback is static so that the returned reference stays valid; it carries power factor 1
  // and cooldown steps of 0. A reference to a real entry lasts only until that spell is removed.
  static const SGdSpellMemoryEntry none{};
  return none;
}

void CGdAspectSpellMemory::AddSpell(uint32_t spellId, float factor, uint32_t cooldownEnd) {
  m_spells.emplace(spellId, SGdSpellMemoryEntry{factor, GdCurrentStep(), cooldownEnd});
}

void CGdAspectSpellMemory::ScaleFactors(float factor) {
  // The change is lasting and multiplies up: scaling by 2 is undone by scaling by 0.5, not by 1.
  for (auto& [id, e] : m_spells) e.PowerFactor *= factor;
}

bool CGdAspectSpellMemory::IsCaster() const {
  const auto* figure = dynamic_cast<const CGdFigure*>(GetOwner());
  if (!figure) return false;
  return figure->GetTask() == CGdFigure::kTaskAvatar || figure->GetTask() == CGdFigure::kTaskHero || !m_spells.empty();
}

bool CGdAspectSpellMemory::IsSpellBlocked(uint32_t spellId) const {
  const CGdEntity* owner = GetOwner();
  if (!owner) return false;
  const uint8_t flags = CastFlags(spellId);
  return ((flags & kFlagOneInstance) && owner->HasSpell(spellId)) ||
         ((flags & kFlagSharedCooldown) && owner->HasPendingSummonSpell());
}

bool CGdAspectSpellMemory::IsCoolingDown(uint32_t spellId) const {
  // The lock is looked up first and needs no entry, so a locked spell that isn't memorised also
  // counts as cooling down.
  if (std::find(m_locked.begin(), m_locked.end(), spellId) != m_locked.end()) return true;
  const auto it = m_spells.find(spellId);
  // The end step itself still blocks: with an end of 50 the spell is held at step 50 and free at
  // 51.
  return it != m_spells.end() && GdCurrentStep() <= it->second.CooldownEnd;
}

void CGdAspectSpellMemory::SetSpellLocked(uint32_t spellId, bool locked) {
  // Each id is kept once, so locks don't nest: a single unlock releases a spell however often it
  // was locked.
  const auto it = std::find(m_locked.begin(), m_locked.end(), spellId);
  if (locked && it == m_locked.end()) m_locked.push_back(spellId);
  if (!locked && it != m_locked.end()) m_locked.erase(it);
}

void CGdAspectSpellMemory::SetRecast(uint32_t spellId, uint32_t endStep, bool global) {
  const CGdEntity* owner = GetOwner();
  if (owner && GdOwnerHasManaCheat(*owner)) return;
  const uint32_t now = GdCurrentStep();
  const auto it = m_spells.find(spellId);
  if (it != m_spells.end()) {
    float factor = 1.0f;
    if (owner) {
      for (const CGdAbilityBase* ability : owner->GetAbilities()) {
        // Bonuses add up rather than multiply: two of 0.25 leave half the cooldown. The
        // static_cast relies on the IsEffectBonus() test before it.
        if (ability->IsEffectBonus()) factor -= static_cast<const CGdAbilityEffectBonus*>(ability)->GetRecastBonus();
      }
    }
    // An end before now (a negative cooldown in the game data) would wrap
    // round and hold the spell back for good.
    const uint32_t length = endStep > now ? endStep - now : 0;
    // Adding 0.5 before truncating rounds to the nearest step: 50 steps at factor 0.75 give 37.5
    // and so 38. Bonuses above 1 in total make this negative; the next line lifts it to 0 and then
    // to an end of at least now + 1.
    const double scaled = std::trunc(static_cast<double>(length) * static_cast<double>(factor) + 0.5);
    const uint32_t end = std::max(StepPlus(now, static_cast<int64_t>(std::max(scaled, 0.0))), now + 1);
    // The spell itself is one of the entries in this loop, so it needs no separate write. Entries
    // that already end later keep their cooldown, and the return leaves spells without the flag
    // untouched.
    if (!global && (CastFlags(spellId) & kFlagSharedCooldown)) {
      for (auto& [id, e] : m_spells) {
        if ((CastFlags(id) & kFlagSharedCooldown) && e.CooldownEnd < end) {
          e.CooldownStart = now;
          e.CooldownEnd = end;
        }
      }
      return;
    }
    // Unlike the shared cases, this overwrites the entry even when its running cooldown would end
    // later.
    it->second.CooldownStart = now;
    it->second.CooldownEnd = end;
  }
  // A global start gets here even when the cast spell isn't memorised, so the other spells are
  // still held back.
  if (!global) return;
  for (auto& [id, e] : m_spells) {
    // Raises short cooldowns and never cuts long ones: at step 1000 an end of 1010 becomes 1020,
    // while 1050 stays. The spell just cast is included, so its own cooldown can't end before 1020
    // either.
    if (e.CooldownEnd < now + kGlobalCooldown) {
      e.CooldownStart = now;
      e.CooldownEnd = now + kGlobalCooldown;
    }
  }
}

void CGdAspectSpellMemory::StartRecast(uint32_t spellId, bool global) {
  const float cooldown = SpellParameter(spellId, 7, 1.0f, 0);
  // Single-precision constants, the product not narrowed: 5000 ms give 50.
  const double steps =
      std::trunc(static_cast<double>(cooldown) * static_cast<double>(10.0f) * static_cast<double>(0.001f));
  // A spell without a cooldown ends at the present step here, which SetRecast raises to one step,
  // and the global start to 20.
  SetRecast(spellId, StepPlus(GdCurrentStep(), static_cast<int64_t>(std::clamp(steps, -4294967295.0, 4294967295.0))),
            global);
}

bool CGdAspectSpellMemory::PayCast(uint32_t spellId, float power, bool testMana) {
  CGdEntity* caster = GetOwner();
  const uint32_t now = GdCurrentStep();
  const uint32_t campaignEnd = GdCampaignCooldownEnd(now, SpellParameter(spellId, 7, power, 0));
  // The cooldown starts before the mana test, so it is already running when this method returns
  // false.
  StartRecast(spellId, true);
  auto* figure = dynamic_cast<CGdFigure*>(caster);
  // A caster that is no figure, such as a building, pays with the cooldown alone.
  if (!figure) return true;
  const float cost = SpellParameter(spellId, 3, 0.0f, figure->GetLevel());
  CGdAspectMana* mana = figure->GetAspectMana();
  // A figure without a mana aspect counts as having 0, so it passes only when the cost is 0 or
  // less.
  if (testMana && (mana ? mana->GetCurrent() : 0.0f) < cost) return false;
  if (mana && !GdOwnerHasManaCheat(*figure)) mana->ModifyCurrent(-cost);
  const uint32_t task = figure->GetTask();
  // Only a hero or avatar of a human player goes on from here; for others the cast is fully paid.
  if (task != CGdFigure::kTaskHero && task != CGdFigure::kTaskAvatar) return true;
  CGdPlayerBase* player = GdGetPlayerById(figure->GetOwner());
  if (!player || player->IsComputerPlayer()) return true;
  uint8_t index = 0;
  if (task == CGdFigure::kTaskHero) {
    const auto* hero = static_cast<const CGdAspectHeroFigure*>(figure->GetAspect(kGdAspectTypeHeroFigure));
    if (!hero) return true;
    // Index 0 is the avatar's, so heroes are shifted by one: hero position 0 is recorded under
    // index 1.
    index = static_cast<uint8_t>(hero->GetHeroPosition() + 1);
  }
  // This end is reckoned apart from the one in the spell memory: for 5000 ms at step 1000 it is
  // 1049, while StartRecast aims at 1050. Recast bonuses don't shorten it.
  player->GetRPGData()->SetRecast(index, spellId, campaignEnd);
  return true;
}

void CGdAspectSpellMemory::PayForCast(uint32_t casterId, uint32_t spellId, float power) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* caster = registry ? registry->GetEntity(casterId) : nullptr;
  auto* memory = caster ? static_cast<CGdAspectSpellMemory*>(caster->GetAspect(kGdAspectTypeSpellMemory)) : nullptr;
  // With the mana test off PayCast can't return false, so its result is ignored.
  if (memory) memory->PayCast(spellId, power, false);
}

void CGdAspectSpellMemory::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_spells.size()));
  uint16_t left = static_cast<uint16_t>(m_spells.size());
  for (const auto& [id, e] : m_spells) {
    // Ends the loop at the count written above, so the reader never meets more entries than it was
    // told of.
    if (left-- == 0) break;
    StreamWrite<uint32_t>(out, id);
    StreamWrite<float>(out, e.PowerFactor);
    StreamWrite<uint32_t>(out, e.CooldownStart);
    StreamWrite<uint32_t>(out, e.CooldownEnd);
  }
}

void CGdAspectSpellMemory::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  // The entries go in without their number; adding, removing or recharging a spell changes the
  // bytes, locking one doesn't.
  for (const auto& [id, e] : m_spells) {
    StreamWriteRun<uint32_t, float, uint32_t, uint32_t>(out, id, e.PowerFactor, e.CooldownStart, e.CooldownEnd);
  }
}

void CGdAspectSpellMemory::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# AspectSpellMemory #\n");
  GdDumpLine(out, "Crc", crc);
  CGdAspect::Dump(out);
  GdDumpLine(out, "Count", static_cast<uint32_t>(m_spells.size()));
  // Locked spells aren't marked in the dump, so a spell may be held back although its printed end
  // step has passed.
  for (const auto& [id, e] : m_spells) {
    out.Write("Spell " + std::to_string(id) + ": " + GdFormatFloat(e.PowerFactor) + " / " +
              std::to_string(e.CooldownStart) + " / " + std::to_string(e.CooldownEnd) + "\n");
  }
  out.Write("# \\AspectSpellMemory #\n");
}
