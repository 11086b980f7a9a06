/*
 * Condenses a running simulation into a step number, a random word and one checksum per entity
 * category, and compares such records between players. Build fills a record on a peer, and Write
 * and Read carry it in a fixed field order. AddRecord files each accepted record by player and
 * step and holds the local player's record against the others through CheckThis. The local
 * player's own records must therefore arrive through AddRecord as well, or nothing is compared.
 * The tables at the top follow the hash enum, so a new hash needs an entry in each of them.
 */
#include "log/LogSync.h"

#include <algorithm>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/GdMain.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"

namespace {
// Indexed by hash, not ordered by bit: a difference in hashes[kFigure], index 2, reports 0x2. The
// value 0x1 belongs to the random word, so no entry here may use it.
constexpr uint32_t kHashBits[SLogSyncRecord::kHashCount] = {0x400, 0x800, 0x2, 0x4,   0x8,  0x10,
                                                            0x20,  0x40,  kLogSyncBitScripting, 0x200, 0x80};
constexpr const char* kHashNames[SLogSyncRecord::kHashCount] = {
    "AIGroup", "Clan", "Figure", "Building", "Object", "ObjectResource",
    "Player",  "Projectile", "Scripting", "Spell", "World"};
// The 0 for Scripting is never passed to the registry, because Build takes that hash from the
// script main instead.
constexpr uint32_t kCategories[SLogSyncRecord::kHashCount] = {
    kGdCategoryAiGroup, kGdCategoryAiClan,    kGdCategoryFigure, kGdCategoryBuilding,
    kGdCategoryObject,  kGdCategoryObjectResource, kGdCategoryPlayer, kGdCategoryProjectile,
    0,                  kGdCategorySpell,     kGdCategoryWorld};
// Wire order: memory order with Clan moved to the end.
constexpr uint32_t kWireOrder[SLogSyncRecord::kHashCount] = {
    SLogSyncRecord::kAIGroup,    SLogSyncRecord::kFigure,    SLogSyncRecord::kBuilding,
    SLogSyncRecord::kObject,     SLogSyncRecord::kObjectResource, SLogSyncRecord::kPlayer,
    SLogSyncRecord::kProjectile, SLogSyncRecord::kScripting, SLogSyncRecord::kSpell,
    SLogSyncRecord::kWorld,      SLogSyncRecord::kClan};

// Serves the log lines of CheckThis only; without a trigger manager they show step 0.
uint32_t CurrentStep() {
  const CGdTriggerManager* t = GetGdTriggerManager();
  return t ? t->GetCurrentStep() : 0;
}
}  // namespace

uint32_t LogSyncHashCategory(uint32_t hash) { return hash < SLogSyncRecord::kHashCount ? kCategories[hash] : 0; }

// Field by field, so no struct padding reaches the wire: 4 + 2 + 11 * 4 = 50 bytes. Read has to
// take the fields in the same order.
void SLogSyncRecord::Write(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, step);
  StreamWrite<uint16_t>(out, random);
  for (uint32_t h : kWireOrder) StreamWrite<uint32_t>(out, hashes[h]);
}

SLogSyncRecord SLogSyncRecord::Read(CBaseStreamInput& in) {
  SLogSyncRecord r;
  r.step = StreamRead<uint32_t>(in);
  r.random = StreamRead<uint16_t>(in);
  for (uint32_t h : kWireOrder) r.hashes[h] = StreamRead<uint32_t>(in);
  return r;
}

SLogSyncRecord CLogSyncClient::Build() const {
  SLogSyncRecord r;
  // GetGdRandom below is not told which simulation is meant, so this one is made current before
  // any state is read.
  m_main->MakeCurrent();
  r.step = m_main->GetTriggerManager().GetCurrentStep();
  if (const CGtRandom* random = GetGdRandom()) r.random = random->GetWord1();
  // The hashes stay 0 in a record without the full check, yet they are still written, so the wire
  // size does not change.
  if (!m_settings.fullCheck) return r;
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
    // A fresh checksum for each hash keeps a difference confined to the category that caused it.
    CBaseChecksum32 crc;
    if (h == SLogSyncRecord::kScripting) {
      m_main->GetScriptMain().WriteCrc(crc);
    } else if (h == SLogSyncRecord::kWorld) {
      // Without a world entity the hash is the checksum of no data.
      if (CGdEntity* world = registry.GetWorldEntity()) world->ComputeChecksum(crc);
    } else {
      registry.WriteCategoryCrc(crc, kCategories[h]);
    }
    r.hashes[h] = crc.GetValue();
  }
  return r;
}

CLogSyncMaster::CLogSyncMaster(const SLogSyncSettings& settings, uint32_t localPlayer)
    : m_settings(settings), m_localPlayer(localPlayer) {
  // AddRecord takes steps modulo the period, so a period of 0 would divide by zero.
  if (m_settings.period == 0) m_settings.period = 8;
}

// The stored records go too, so a player who left is neither compared nor counted for later steps.
void CLogSyncMaster::RemovePlayer(uint32_t player) {
  if (auto it = std::find(m_players.begin(), m_players.end(), player); it != m_players.end()) m_players.erase(it);
  m_records.erase(player);
}

size_t CLogSyncMaster::GetRecordCount(uint32_t player) const {
  auto it = m_records.find(player);
  return it == m_records.end() ? 0 : it->second.size();
}

bool CLogSyncMaster::AddRecord(SLogSyncResult& result, uint32_t player, CBaseStreamInput& in, uint32_t hostStep) {
  result = {};
  const SLogSyncRecord record = SLogSyncRecord::Read(in);
  const uint32_t period = m_settings.period;
  const uint64_t window = uint64_t{kWindowPeriods} * period;
  // The smaller step is subtracted from the larger, since an unsigned difference would wrap. With
  // period 8 the window is 512: at host step 1000, multiples of 8 from 488 to 1512 are taken.
  const uint64_t distance = record.step > hostStep ? record.step - hostStep : hostStep - record.step;
  if (record.step % period != 0 || distance > window) return false;
  // A second record of the same player and step replaces the first.
  m_records[player][record.step] = record;

  auto local = m_records.find(m_localPlayer);
  if (local != m_records.end()) {
    auto mine = local->second.find(record.step);
    if (mine != local->second.end()) {
      // Any arrival checks the whole step again, so it does not matter whether the local record
      // comes first or last. Players are visited in ascending id order, and the lowest differing
      // id is the one reported.
      for (const auto& [id, steps] : m_records) {
        if (id == m_localPlayer) continue;
        auto other = steps.find(record.step);
        if (other == steps.end()) continue;
        result = CheckThis(mine->second, other->second, id);
        // Going on would let a later matching player overwrite the result with an empty one.
        if (result.mismatch) break;
      }
    }
  }

  // A step is kept until as many players hold it as are registered: with three players, the third
  // record erases it everywhere. With none registered it is erased at once.
  size_t holding = 0;
  for (const auto& [id, steps] : m_records) holding += steps.count(record.step);
  if (m_players.empty() || holding >= m_players.size()) {
    for (auto& [id, steps] : m_records) steps.erase(record.step);
  }
  // True means only that the record was accepted; a difference is told by the result's mismatch
  // field.
  return true;
}

// Gathers and logs every difference instead of stopping at the first: a differing random word and
// Clan hash give 0x1 | 0x800 = 0x801.
SLogSyncResult CLogSyncMaster::CheckThis(const SLogSyncRecord& local, const SLogSyncRecord& other,
                                         uint32_t otherPlayer) const {
  uint32_t bits = 0;
  CDbgLogger* log = CDbgLogger::Instance();
  const int step = static_cast<int>(CurrentStep());
  if (local.random != other.random) {
    log->LogFormatted(kLogInfo, "GD",
                      "[%i] CLogSyncMaster::CheckThis: Local client has desync (random) with globalplayer %u / "
                      "local: %u / other: %u",
                      step, otherPlayer, uint32_t{local.random}, uint32_t{other.random});
    bits |= kLogSyncBitRandom;
  }
  if (m_settings.fullCheck) {
    for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
      if (local.hashes[h] == other.hashes[h]) continue;
      bits |= kHashBits[h];
      log->LogFormatted(kLogInfo, "GD",
                        "[%i] CLogSyncMaster::CheckThis: Local client has desync (%s) with globalplayer %u / "
                        "local: %x / other: %x",
                        step, kHashNames[h], otherPlayer, local.hashes[h], other.hashes[h]);
    }
  }
  if (!bits) return {};
  return {1, bits, otherPlayer};
}
