/*
 * Reads, writes, prints and compares one attack. Load accepts both stored versions and fills the
 * same members from either, while Save writes only the current one. WriteCrc produces the body
 * that Save stores and that Dump feeds to a checksum, so a change to its fields or their order
 * alters the file format and the dumped number together, and has to be matched in Load.
 */
#include "res/GtAttack.h"

#include <cstdio>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "res/ResRead.h"

namespace {
// Floats of the dumps: six significant digits, as a default-formatted text
// stream writes them.
std::string FloatText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}
}  // namespace

void CGtAttack::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) throw ResVersionError("CGtAttack::Load: unhandled version (Version: ", version);
  const uint32_t duration = StreamRead<uint32_t>(in);
  // Integer division rounds to the nearest hundred: 1449 becomes 1400 and 1450 becomes 1500.
  // Version 1 durations are kept as stored.
  FightDuration = version == 2 ? (duration + 50) / 100 * 100 : duration;
  WeaponType = StreamRead<uint8_t>(in);
  WeaponFlags = StreamRead<uint8_t>(in);
  Range[0] = StreamRead<float>(in);
  Range[1] = StreamRead<float>(in);
  ProcSpell = StreamRead<uint32_t>(in);
  ProcChance = StreamRead<uint16_t>(in);
  ProcSpellPowerFactor = StreamRead<float>(in);
  if (version == 2) {
    RodSpell = StreamRead<uint32_t>(in);
    RodSpellPower = StreamRead<float>(in);
  } else {
    // Reset explicitly, so that an object loaded a second time does not keep the rod of its
    // earlier content.
    RodSpell = 0;
    RodSpellPower = 0.0f;
  }
  RightHanded = StreamRead<uint32_t>(in);
  // A stored entry takes 9 bytes: one for the type and four for each of the two floats. Entries
  // are appended to those Damage already holds.
  const uint32_t count = StreamReadCount(in, 9);
  Damage.reserve(Damage.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    SGtAttackDamage d;
    d.DamageType = StreamRead<uint8_t>(in);
    d.MinDamage = StreamRead<float>(in);
    d.MaxDamage = StreamRead<float>(in);
    Damage.push_back(d);
  }
}

void CGtAttack::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  WriteCrc(out);
}

void CGtAttack::WriteCrc(CBaseStreamOutput& out) const {
  StreamWriteRun(out, FightDuration, WeaponType, WeaponFlags, Range[0], Range[1], ProcSpell, ProcChance,
                 ProcSpellPowerFactor, RodSpell, RodSpellPower, RightHanded, static_cast<uint32_t>(Damage.size()));
  for (const SGtAttackDamage& d : Damage) {
    // The member has 32 bits but Load reads one byte, so the cast fixes the stored width; type 258
    // would be stored as 2.
    StreamWriteRun(out, static_cast<uint8_t>(d.DamageType), d.MinDamage, d.MaxDamage);
  }
}

void CGtAttack::Dump(CBaseStreamTextOutput& out) const {
  // The checksum object stands in as the output stream. It also covers WeaponFlags, which gets no
  // line of its own below.
  CBaseChecksum32 crc;
  WriteCrc(crc);
  auto line = [&out](const char* label, const std::string& value) { out.Write(std::string(label) + value + "\n"); };
  out.Write(" # CGtAttack #\n");
  out.Write(std::to_string(crc.GetValue()) + "\n");
  line("FightDuration: ", std::to_string(FightDuration));
  line("WeaponType: ", std::to_string(WeaponType));
  line("Range: ", FloatText(Range[0]) + ", " + FloatText(Range[1]));
  line("ProcSpell: ", std::to_string(ProcSpell));
  line("ProcChance: ", std::to_string(ProcChance));
  line("ProcSpellPowerFactor: ", FloatText(ProcSpellPowerFactor));
  line("RodSpell: ", std::to_string(RodSpell));
  line("RodSpellPower: ", FloatText(RodSpellPower));
  line("RightHanded: ", std::to_string(RightHanded));
  line("AttackDamageCount: ", std::to_string(Damage.size()));
  for (const SGtAttackDamage& d : Damage) {
    line("Damage: ", std::to_string(d.DamageType) + ": " + FloatText(d.MinDamage) + ", " + FloatText(d.MaxDamage));
  }
  out.Write(" # \\CGtAttack #\n");
}

// Not the opposite of IsRanged: types in neither set, such as 0, 8 and the rod type 9, answer
// false to both.
bool CGtAttack::IsMelee() const {
  switch (WeaponType) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
      return true;
    default:
      return false;
  }
}

bool CGtAttack::IsRanged() const { return WeaponType == 3 || WeaponType == 4 || WeaponType == 10; }

// Floats are compared exactly, which suits copies of one attack. A copy with other Damage still
// matches, but one with a changed duration or range does not.
bool CGtAttack::operator==(const CGtAttack& o) const {
  return FightDuration == o.FightDuration && WeaponType == o.WeaponType && WeaponFlags == o.WeaponFlags &&
         Range[0] == o.Range[0] && Range[1] == o.Range[1] && ProcSpell == o.ProcSpell && ProcChance == o.ProcChance &&
         ProcSpellPowerFactor == o.ProcSpellPowerFactor && RodSpell == o.RodSpell &&
         RodSpellPower == o.RodSpellPower && RightHanded == o.RightHanded;
}
