#include "res/GtAttack.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

void CGtAttack::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) throw ResVersionError("CGtAttack::Load: unhandled version (Version: ", version);
  const uint32_t duration = StreamRead<uint32_t>(in);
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
    RodSpell = 0;
    RodSpellPower = 0.0f;
  }
  RightHanded = StreamRead<uint32_t>(in);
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
