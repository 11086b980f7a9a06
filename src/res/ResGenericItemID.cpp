/*
 * Works out the stats, prices and attacks of an item from three IDs and a level, afresh on every
 * call. Resolve turns the IDs into records; getters that combine records give 0 or an empty list
 * when one is missing, while the others look up just the record they need. ScaledStat,
 * DamageFactor and ScaledPrice hold the shared formulas, and Trunc makes the whole numbers.
 * Several formulas round midway, so moving a step changes results.
 */
#include "res/ResGenericItemID.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "res/ResItemGenericBase.h"
#include "res/ResItemGenericPrefix.h"
#include "res/ResItemGenericSuffix.h"
#include "res/ResRecordLookup.h"

namespace {

// Value and trade price per item level 0 to 30.
constexpr uint16_t kValueTable[CResGenericItemID::kMaxLevel + 1] = {
    0,   10,  12,  14,  16,  18,  21,  24,  27,  30,   33,   37,   42,   48,   56,  70,
    90,  110, 135, 165, 200, 250, 330, 450, 600, 800, 1050, 1400, 1850, 2400, 3000};
// GetTradePrice divides an entry by 20 in whole numbers, so levels 9 and 10 (80 and 85) both give
// 4. GetValue does the same with 10 on the table above.
constexpr uint16_t kPriceTable[CResGenericItemID::kMaxLevel + 1] = {
    0,   20,  24,  28,   33,   40,   50,   60,   70,    80,    85,    100,   115,   135,   165,  200,
    250, 330, 430, 570, 750, 1000, 1300, 1800, 2600, 5000, 7000, 10000, 14000, 19000, 25000};

// The game's scaling factors are single-precision constants; the products
// that should be whole can fall just below and truncate one lower.
const double kHundredth = 0.01f;
const double kQuarterPerMille = 0.00025f;

// Truncation toward zero that stays defined for any input.
int64_t Trunc(double v) {
  // NaN passes through clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  // Just below the int64_t maximum of about 9.22e18, so the cast stays in range, for infinities
  // too.
  constexpr double kLimit = 9.0e18;
  return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

// Borrowed pointers; use them only after Resolve has returned true, since a failed lookup can
// leave some of them set.
struct SParts {
  const CResItemGenericBase* base = nullptr;
  const CResItemGenericPrefix* prefix = nullptr;
  const CResItemGenericSuffix* suffix = nullptr;
};

// All three records of a complete item, or false.
bool Resolve(const CResGenericItemID& id, SParts& p) {
  if (!id.IsComplete()) return false;
  p.base = ResFindItemGenericBase(id.BaseID);
  p.prefix = ResFindItemGenericPrefix(id.PrefixID);
  p.suffix = ResFindItemGenericSuffix(id.SuffixID);
  return p.base && p.prefix && p.suffix;
}

// The 0.5 rounds a positive result to the nearest whole number: 2.5 per level at level 10 with 20
// percent gives 30.5, cut to 30.
int32_t ScaledStat(float perLevel, float prefixPercent, uint16_t level) {
  return static_cast<int32_t>(Trunc(double(perLevel) * level * (1.0 + double(prefixPercent) / 100.0) + 0.5));
}

// 1.0 at the base's record level, falling to percent / 100 at level 30.
double DamageFactor(const CResItemGenericBase& base, uint16_t level) {
  const double p = base.GetPercentAtLevel30() / 100.0;
  const int s = base.GetRecordLevel();
  // Avoids dividing by zero at 30; such a base has the same factor at every level.
  if (s >= 30) return p;
  // With 40 percent and record level 10, level 20 gives 1 - 0.6 * 10 / 20 = 0.7. Below the record
  // level the factor exceeds 1: level 5 gives 1.15.
  return 1.0 - (1.0 - p) * double(int(level) - s) / double(30 - s);
}

uint32_t ScaledPrice(const SParts& p, uint32_t tableValue, uint32_t factor) {
  const uint32_t v = tableValue * factor;
  // Each rating counts up to 100, so the price runs from a quarter of v at ratings of 0 to about
  // 2.75 times v. For v = 60 and ratings 50 and 15 it is 60 * 1750 * 0.00025 = 26.25, cut to 26.
  const double ratings = double(std::min(p.prefix->GetRating(), 100.0f)) * std::min(p.suffix->GetRating(), 100.0f);
  return static_cast<uint32_t>(Trunc(double(v) * (ratings + 1000.0) * kQuarterPerMille));
}

}  // namespace

// The object is assigned only after all four values are read and the level is checked, so an
// exception leaves it as it was.
void CResGenericItemID::Load(CBaseStreamInput& in) {
  const uint32_t base = StreamRead<uint32_t>(in);
  const uint32_t prefix = StreamRead<uint32_t>(in);
  const uint32_t suffix = StreamRead<uint32_t>(in);
  const uint16_t level = StreamRead<uint16_t>(in);
  if (level > kMaxLevel) {
    throw std::runtime_error("CResGenericItemID::Load: item level out of range (Level: " + std::to_string(level) +
                             ")");
  }
  *this = CResGenericItemID(base, prefix, suffix, level);
}

void CResGenericItemID::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, BaseID);
  StreamWrite<uint32_t>(out, PrefixID);
  StreamWrite<uint32_t>(out, SuffixID);
  StreamWrite<uint16_t>(out, Level);
}

// The checksum takes the same bytes as Save, so a change to the stored form changes the checksum
// as well.
void CResGenericItemID::WriteCrc(CBaseChecksum32& crc) const { Save(crc); }

void CResGenericItemID::Dump(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CResGenericItemID #\n");
  out.Write("Crc: ");
  IntToString(out, crc.GetValue()).Write("\n");
  out.Write("ID: " + std::to_string(BaseID) + "\n");
  out.Write("Prefix: " + std::to_string(PrefixID) + "\n");
  out.Write("Suffix: " + std::to_string(SuffixID) + "\n");
  out.Write("Level: " + std::to_string(Level) + "\n");
  out.Write("# \\CResGenericItemID #\n");
}

int32_t CResGenericItemID::GetHealth() const {
  SParts p;
  if (!Resolve(*this, p)) return 0;
  return ScaledStat(p.base->GetHealthPerLevel(), p.prefix->GetHealthPercent(), Level);
}

int32_t CResGenericItemID::GetMana() const {
  SParts p;
  if (!Resolve(*this, p)) return 0;
  return ScaledStat(p.base->GetManaPerLevel(), p.prefix->GetManaPercent(), Level);
}

int32_t CResGenericItemID::GetArmourClass() const {
  SParts p;
  if (!Resolve(*this, p)) return 0;
  // The percentage grows from the base's percent at level 1 to 100 at level 30.
  const int percent = p.base->GetPercentAtLevel30();
  // Cut to a whole percent before it is used: 40 percent at level 15 gives 40 + 60 * 14 / 29 + 0.5
  // = 69.47, so 69. With 2 armour per level and a 10 percent prefix, the lines below make 20.7,
  // then 22.77, rounded to 23.
  const double q = double(Trunc(percent + double(int64_t(100 - percent) * (int64_t(Level) - 1)) * kResOneTwentyNinth + 0.5));
  const double t = q * (double(p.base->GetArmourClassPerLevel()) * Level) * kHundredth;
  return static_cast<int32_t>(Trunc(t * (1.0 + double(p.prefix->GetArmourClassPercent()) / 100.0) + 0.5));
}

uint32_t CResGenericItemID::GetValue() const {
  SParts p;
  // Level is a public field that the constructor does not check, so the table index is guarded
  // here as well as in Load.
  if (Level > kMaxLevel || !Resolve(*this, p)) return 0;
  return ScaledPrice(p, kValueTable[Level] / 10u, p.base->GetValueFactor());
}

uint32_t CResGenericItemID::GetTradePrice() const {
  SParts p;
  if (Level > kMaxLevel || !Resolve(*this, p)) return 0;
  return ScaledPrice(p, kPriceTable[Level] / 20u, p.base->GetPriceFactor());
}

// Needs all three IDs set, but only the prefix record has to exist.
float CResGenericItemID::GetDamagePercent() const {
  if (!IsComplete()) return 0.0f;
  const CResItemGenericPrefix* prefix = ResFindItemGenericPrefix(PrefixID);
  return prefix ? prefix->GetDamagePercent() : 0.0f;
}

float CResGenericItemID::GetSpeedPercent() const {
  if (!IsComplete()) return 0.0f;
  const CResItemGenericPrefix* prefix = ResFindItemGenericPrefix(PrefixID);
  return prefix ? prefix->GetSpeedPercent() : 0.0f;
}

std::vector<uint32_t> CResGenericItemID::GetAbilities() const {
  if (!IsComplete()) return {};
  const CResItemGenericSuffix* suffix = ResFindItemGenericSuffix(SuffixID);
  return suffix ? suffix->GetAbilities() : std::vector<uint32_t>();
}

std::vector<uint32_t> CResGenericItemID::GetKinds() const {
  if (!IsComplete()) return {};
  const CResItemGenericBase* base = ResFindItemGenericBase(BaseID);
  return base ? base->GetKinds() : std::vector<uint32_t>();
}

std::vector<CGtAttack> CResGenericItemID::GetAttacks() const {
  SParts p;
  if (!Resolve(*this, p)) return {};
  // A copy of its own, so the changes below never reach the base record.
  std::vector<CGtAttack> attacks = p.base->GetAttackManager().GetAttacks();
  if (!attacks.empty()) {
    CGtAttack& first = attacks.front();
    const auto& extra = p.suffix->GetExtraDamage();
    // Added before the scaling loop, so the suffix damage grows with level and prefix like the
    // base damage.
    first.Damage.insert(first.Damage.begin(), extra.begin(), extra.end());
    const float speed = p.prefix->GetSpeedPercent();
    if (speed != 0.0f) {
      const auto shortened =
          static_cast<uint32_t>(Trunc((100.0 - double(speed)) * double(first.FightDuration) * kHundredth));
      // Rounds to a multiple of 100. For 1000 and 15 percent the single-precision factor gives 849
      // instead of 850, so the result is 800, not 900. Without a speed bonus the duration stays
      // unrounded.
      first.FightDuration = (shortened + 50) / 100 * 100;
    }
    first.ProcSpell = p.suffix->GetProcSpell();
    first.ProcChance = p.suffix->GetProcChance();
    // The power grows with the item level; the chance above does not.
    first.ProcSpellPowerFactor = static_cast<float>(double(p.suffix->GetProcSpellPowerFactor()) * Level);
    first.RodSpell = p.suffix->GetRodSpell();
    first.RodSpellPower = static_cast<float>(double(p.suffix->GetRodSpellPower()) * Level);
  }
  const double e = DamageFactor(*p.base, Level);
  const float d = p.prefix->GetDamagePercent();
  for (CGtAttack& attack : attacks) {
    for (SGtAttackDamage& entry : attack.Damage) {
      for (float* amount : {&entry.MinDamage, &entry.MaxDamage}) {
        *amount = static_cast<float>(static_cast<uint16_t>(Trunc(double(Level) * *amount * e + 0.5)));
        // Applied after the rounding, so the amount may be fractional: 3 at level 20 with factor
        // 0.7 becomes 42, and a 10 percent prefix makes it about 46.2.
        if (d != 0.0f) *amount = static_cast<float>(double(*amount) * (double(d) + 100.0) * kHundredth);
      }
    }
  }
  return attacks;
}
