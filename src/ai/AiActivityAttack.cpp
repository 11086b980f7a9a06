#include "ai/AiActivityAttack.h"

#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"

namespace {
void Frame(CBaseStreamTextOutput& out, const char* name, const CAiActivity& whole) {
  CBaseChecksum32 crc;
  whole.WriteCrc(crc);
  out.Write(std::string("# ") + name + " #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
}
}  // namespace

CAiActivityAttackBase::CAiActivityAttackBase(const SGdEntityRef& clan, float x, float y, uint32_t goHome)
    : CAiActivity(clan), m_attackPosition{x, y}, m_goHome(goHome) {
  m_type = kAiActivityAttackBase;
}

CAiActivityAttackBase::CAiActivityAttackBase(const SGdEntityRef& clan, const SGdEntityRef& enemy, uint32_t goHome,
                                             uint32_t type)
    : CAiActivity(clan), m_enemy(enemy), m_goHome(goHome) {
  m_type = type;
}

CAiActivityAttackBase::CAiActivityAttackBase(CBaseStreamInput& in) : CAiActivity(in) {
  if (const CGdTriggerManager* triggers = GetGdTriggerManager()) m_arrivalStep = triggers->GetCurrentStep();
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > kBlockVersion) {
    throw std::runtime_error("CAiActivityAttackBase::CAiActivityAttackBase: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_enemy.Read(in);
  m_attackPosition.x = StreamRead<float>(in);
  m_attackPosition.z = StreamRead<float>(in);
  m_positionFound = StreamRead<uint32_t>(in);
  m_goHome = StreamRead<uint32_t>(in);
  if (version >= 3) m_arrivalStep = StreamRead<uint32_t>(in);
  if (version >= 2) {
    for (uint32_t n = StreamReadCount(in, 8); n > 0; --n) {
      SAiPoint p;
      p.x = StreamRead<float>(in);
      p.z = StreamRead<float>(in);
      m_waypoints.push_back(p);
    }
  }
}

void CAiActivityAttackBase::Save(CBaseStreamOutput& out) const {
  CAiActivity::Save(out);
  StreamWrite<uint8_t>(out, kBlockVersion);
  m_enemy.Write(out);
  StreamWrite<float>(out, m_attackPosition.x);
  StreamWrite<float>(out, m_attackPosition.z);
  StreamWrite<uint32_t>(out, m_positionFound);
  StreamWrite<uint32_t>(out, m_goHome);
  StreamWrite<uint32_t>(out, m_arrivalStep);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_waypoints.size()));
  for (const SAiPoint& p : m_waypoints) {
    StreamWrite<float>(out, p.x);
    StreamWrite<float>(out, p.z);
  }
}

int CAiActivityAttackBase::Update(uint32_t /*sector*/, const SGdEntityRef& /*group*/) { return kRunning; }

void CAiActivityAttackBase::WriteAttackCrc(CBaseStreamOutput& out) const {
  CAiActivity::WriteCrc(out);
  m_enemy.Write(out);
  StreamWrite<float>(out, m_attackPosition.x);
  StreamWrite<float>(out, m_attackPosition.z);
  StreamWrite<uint32_t>(out, m_positionFound);
  StreamWrite<uint32_t>(out, m_goHome);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_waypoints.size()));
  for (const SAiPoint& p : m_waypoints) {
    StreamWrite<float>(out, p.x);
    StreamWrite<float>(out, p.z);
  }
}

void CAiActivityAttackBase::WriteCrc(CBaseStreamOutput& out) const { WriteAttackCrc(out); }

void CAiActivityAttackBase::DumpAttack(CBaseStreamTextOutput& out) const {
  Frame(out, "CAiActivityAttackBase", *this);
  CAiActivity::DumpDesync(out);
  const auto i = [](uint32_t v) { return std::to_string(static_cast<int32_t>(v)); };
  out.Write("# CAiActivityAttackBase #\n");
  out.Write("m_Enemy ID: " + std::to_string(m_enemy.id) + "\n");
  out.Write("m_Enemy Category: " + std::to_string(m_enemy.category) + "\n");
  out.Write("AttackPosition x: " + GdFormatFloat(m_attackPosition.x) + "\n");
  out.Write("AttackPosition y: " + GdFormatFloat(m_attackPosition.z) + "\n");
  out.Write("m_bAttackPositionFound: " + i(m_positionFound) + "\n");
  out.Write("m_bGoHome: " + i(m_goHome) + "\n");
  out.Write("Size Waypoints: " + std::to_string(m_waypoints.size()) + "\n");
  for (const SAiPoint& p : m_waypoints) {
    out.Write("/t Waypoints x: " + GdFormatFloat(p.x) + "\n");
    out.Write("/t Waypoints y: " + GdFormatFloat(p.z) + "\n");
  }
  out.Write("# \\CAiActivityAttackBase #\n");
}

void CAiActivityAttackBase::DumpDesync(CBaseStreamTextOutput& out) const { DumpAttack(out); }

CAiActivityAttackTarget::CAiActivityAttackTarget(CBaseStreamInput& in) : CAiActivityAttackBase(in) {
  StreamRead<uint8_t>(in);
}

void CAiActivityAttackTarget::Save(CBaseStreamOutput& out) const {
  CAiActivityAttackBase::Save(out);
  StreamWrite<uint8_t>(out, 1);
}

CAiActivityAttackAllIntruder::CAiActivityAttackAllIntruder(const SGdEntityRef& clan, uint32_t goHome,
                                                           uint32_t intruderType)
    : CAiActivityAttackBase(clan, SGdEntityRef(), goHome, kAiActivityAttackAllIntruder), m_intruderType(intruderType) {}

CAiActivityAttackAllIntruder::CAiActivityAttackAllIntruder(CBaseStreamInput& in) : CAiActivityAttackBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  m_intruderType = version == 2 ? StreamRead<uint32_t>(in) : version == 1 ? 1 : 0;
}

void CAiActivityAttackAllIntruder::Save(CBaseStreamOutput& out) const {
  CAiActivityAttackBase::Save(out);
  StreamWrite<uint8_t>(out, 2);
  StreamWrite<uint32_t>(out, m_intruderType);
}

void CAiActivityAttackAllIntruder::WriteCrc(CBaseStreamOutput& out) const {
  WriteAttackCrc(out);
  StreamWrite<uint32_t>(out, m_intruderType);
}

void CAiActivityAttackAllIntruder::DumpDesync(CBaseStreamTextOutput& out) const {
  Frame(out, "CAiActivityAttackAllIntruder", *this);
  DumpAttack(out);
  out.Write("# CAiActivityAttackAllIntruder #\n");
  out.Write("Type: " + std::to_string(m_intruderType) + "\n");
  out.Write("# \\CAiActivityAttackAllIntruder #\n");
}

CAiActivityAttackAll::CAiActivityAttackAll(const SGdEntityRef& clan, uint32_t goHome)
    : CAiActivityAttackBase(clan, SGdEntityRef(), goHome, kAiActivityAttackAll) {}

CAiActivityAttackAll::CAiActivityAttackAll(CBaseStreamInput& in) : CAiActivityAttackBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  m_creepsToo = version == 2 ? StreamRead<uint32_t>(in) : 0;
}

void CAiActivityAttackAll::Save(CBaseStreamOutput& out) const {
  CAiActivityAttackBase::Save(out);
  StreamWrite<uint8_t>(out, 2);
  StreamWrite<uint32_t>(out, m_creepsToo);
}

void CAiActivityAttackAll::WriteCrc(CBaseStreamOutput& out) const { StreamWrite<uint32_t>(out, m_creepsToo); }

void CAiActivityAttackAll::DumpDesync(CBaseStreamTextOutput& out) const {
  Frame(out, "CAiActivityAttackAll", *this);
  DumpAttack(out);
  out.Write("# CAiActivityAttackAll #\n");
  out.Write("m_bCreepsToo: " + std::to_string(static_cast<int32_t>(m_creepsToo)) + "\n");
  out.Write("# \\CAiActivityAttackAll #\n");
}
