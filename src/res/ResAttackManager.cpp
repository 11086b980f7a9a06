/*
 * Reads a version byte, a count and then that many attacks, each of which checks its own version.
 */
#include "res/ResAttackManager.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

namespace {
// The smallest stored attack: version 1 without damage entries.
constexpr uint32_t kMinAttackBytes = 33;
}  // namespace

void CResAttackManager::Load(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 1) throw ResVersionError("CResAttackManager::Load: unhandled version (Version: ", m_version);
  // The 33 bytes are version 1, duration 4, type and flags 2, range 8, proc fields 10, RightHanded
  // 4, count 4.
  const uint32_t count = StreamReadCount(in, kMinAttackBytes);
  m_attacks.reserve(m_attacks.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    CGtAttack attack;
    attack.Load(in);
    m_attacks.push_back(std::move(attack));
  }
}
