#pragma once
// The sync check of network games: every few steps each peer condenses its
// simulation into a sync record (CLogSyncClient) and sends it to the host;
// the host's master (CLogSyncMaster) compares the records of all players for
// the same step and reports the first difference, which the session turns
// into the desync-dump command that every peer runs at one step.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;
class CGdMain;

struct SLogSyncSettings {
  uint32_t fullCheck = 0;
  uint16_t period = 8;
};

// In memory the hashes go AIGroup, Clan, Figure, Building, Object,
// ObjectResource, Player, Projectile, Scripting, Spell, World; on the wire
// (step, random word, eleven hashes: 50 bytes) Clan moves to the end.
struct SLogSyncRecord {
  static constexpr uint32_t kWireSize = 50;
  enum : uint32_t {
    kAIGroup,
    kClan,
    kFigure,
    kBuilding,
    kObject,
    kObjectResource,
    kPlayer,
    kProjectile,
    kScripting,
    kSpell,
    kWorld,
    kHashCount
  };
  uint32_t step = 0;
  uint16_t random = 0;
  uint32_t hashes[kHashCount] = {};

  void Write(CBaseStreamOutput& out) const;
  // Throws the stream's error when short.
  static SLogSyncRecord Read(CBaseStreamInput& in);
};

// Mismatch bits of a check result; the Scripting hash has a bit of its own.
inline constexpr uint32_t kLogSyncBitRandom = 0x1;
inline constexpr uint32_t kLogSyncBitScripting = 0x100;
// The entity category a hash covers (0 for Scripting, which is no category).
uint32_t LogSyncHashCategory(uint32_t hash);

struct SLogSyncResult {
  uint32_t mismatch = 0;
  uint32_t bits = 0;
  uint32_t player = 0;
};

class CLogSyncClient {
 public:
  CLogSyncClient(CGdMain* main, const SLogSyncSettings& settings) : m_main(main), m_settings(settings) {}
  virtual ~CLogSyncClient() = default;
  uint16_t GetPeriod() const { return m_settings.period; }
  SLogSyncRecord Build() const;
  // Builds a record and writes it in wire form.
  void Write(CBaseStreamOutput& out) const { Build().Write(out); }

 private:
  CGdMain* m_main;
  SLogSyncSettings m_settings;
};

class CLogSyncMaster {
 public:
  // How far from the host's own step a record may lie, in periods: records
  // further away are not kept, so a peer cannot fill the host's memory.
  static constexpr uint32_t kWindowPeriods = 64;

  CLogSyncMaster(const SLogSyncSettings& settings, uint32_t localPlayer);
  virtual ~CLogSyncMaster() = default;

  // `hostStep` is the host's current step; records of steps that are not a
  // multiple of the period or lie outside the window are dropped (false).
  virtual bool AddRecord(SLogSyncResult& result, uint32_t player, CBaseStreamInput& in, uint32_t hostStep);
  virtual void AddPlayer(uint32_t player) { m_players.push_back(player); }
  virtual void RemovePlayer(uint32_t player);
  SLogSyncResult CheckThis(const SLogSyncRecord& local, const SLogSyncRecord& other, uint32_t otherPlayer) const;

  // Steps kept for the player.
  size_t GetRecordCount(uint32_t player) const;

 private:
  SLogSyncSettings m_settings;
  uint32_t m_localPlayer;
  std::map<uint32_t, std::map<uint32_t, SLogSyncRecord>> m_records;
  std::vector<uint32_t> m_players;
};
