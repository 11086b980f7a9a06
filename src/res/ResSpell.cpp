#include "res/ResSpell.h"

#include <cmath>
#include <stdexcept>

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResSpell::CResSpell(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 5) throw ResVersionError("CResSpell::CResSpell: unhandled version (Version: ", m_version);
  m_id = StreamRead<uint32_t>(in);
  m_factionType = StreamRead<uint8_t>(in);
  m_castFlags = StreamRead<uint8_t>(in);
  m_targetFlags = StreamRead<uint8_t>(in);
  m_resistanceBits = StreamRead<uint8_t>(in);
  m_ordering = StreamRead<uint32_t>(in);
  m_stacking = StreamRead<uint8_t>(in);
  m_instantCast = StreamRead<uint32_t>(in);
  m_weaponRequirement = StreamRead<uint8_t>(in);
  StreamReadString(in, m_internalName);

  const uint32_t parameterCount = StreamReadCount(in, 12);
  for (uint32_t i = 0; i < parameterCount; ++i) {
    const uint32_t key = StreamRead<uint32_t>(in);
    SResSpellParameter p;
    p.Value = StreamRead<uint32_t>(in);
    p.Formula = StreamRead<uint32_t>(in);
    m_parameters[key] = p;  // a later entry of the same key wins
  }

  const uint32_t effectCount = StreamReadCount(in, 5);
  for (uint32_t i = 0; i < effectCount; ++i) {
    const uint8_t slot = StreamRead<uint8_t>(in);
    if (slot >= kEffectSlots) {
      throw std::runtime_error("CResSpell::CResSpell: effect slot out of range (Slot: " + std::to_string(slot) +
                               ")");
    }
    StreamReadString(in, m_effectNames[slot]);
  }

  m_equipmentRequirements = ResReadU32List(in);
}

float CResSpell::GetParameter(uint8_t key, float power, uint16_t level) const {
  const auto it = m_parameters.find(key);
  if (it == m_parameters.end()) return 0.0f;
  const SResSpellParameter& p = it->second;
  // The stored word is unsigned: 0xFFFFFFFF is a large value, never -1.
  const double v = static_cast<double>(p.Value);
  switch (p.Formula) {
    case 1:
      return static_cast<float>(v * power);
    case 2:
      return static_cast<float>(v * std::sqrt(static_cast<double>(power)));
    case 3:
      return static_cast<float>(v);
    case 4:
      return static_cast<float>(v * level);
    case 5: {
      // Single precision throughout: values up to 1000 are a percentage of
      // the power, higher ones a constant offset by 1000.
      const float vf = static_cast<float>(p.Value);
      if (vf <= 1000.0f) {
        const float scaled = vf * power * 0.01f + 0.5f;
        return std::floor(scaled);
      }
      return vf - 1000.0f;
    }
    case 6:
      if (key == 44) return static_cast<float>(GetParameter(9, power, level) * v);
      if (key == 45) return static_cast<float>(GetParameter(23, power, level) * v);
      return 0.0f;
    default:
      return 0.0f;
  }
}

bool CResSpell::HasZeroRange() const { return HasParameter(5) && GetParameter(5, 1.0f, 1) == 0.0f; }

std::string GetSpellEffectName(const CResSpell::EffectNames& names, uint32_t slot) {
  return slot < names.size() ? names[slot] : std::string();
}
