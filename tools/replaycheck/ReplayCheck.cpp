/*
 * Re-simulates a replay and records checksums after each step, so that two runs, or a game and its
 * reloaded savegame, can be compared down to one dump line. The runner sets its clock past the
 * next step's time, ticks the game and appends the sums. At the chosen interval it also saves,
 * loads twice, and carries on with the second load. Comparing narrows in two stages: the sums give
 * the step and the category, then text dumps of that category give the entity and line. Run files
 * keep the sums as text for a later comparison, while the command count reads the replay without
 * starting a game.
 */
#include "ReplayCheck.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "gd/core/GdChecksumWithoutRebuilt.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogCmdReceiver.h"
#include "log/LogCommands.h"
#include "log/LogGameStart.h"
#include "log/LogMovie.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "path/GdPathFollowerBase.h"

namespace {

// Indexed directly by hash number, so the order must follow the sync record's hashes. A longer
// list does not compile, but a shorter one would leave null pointers at its end.
constexpr const char* kCategoryNames[SLogSyncRecord::kHashCount] = {
    "AIGroup", "Clan", "Figure", "Building", "Object", "ObjectResource", "Player", "Projectile", "Scripting",
    "Spell",   "World"};
// Reading compares the whole first line with this text, so changing it makes run files written
// before unreadable.
constexpr const char* kRunHeader = "mb2 replaycheck run 1";

class CStringTextOutput : public CBaseStreamTextOutput {
 public:
  void Write(const std::string& text) override { m_text += text; }
  void WriteWide(const std::u16string& text) override {
    // One '?' stands for each UTF-16 unit outside ASCII, two for a surrogate pair. Texts that
    // differ just in such characters therefore dump alike.
    for (const char16_t c : text) m_text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  std::string& Text() { return m_text; }

 private:
  std::string m_text;
};

// A newline at the end adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every category of a saved game (summed as a load leaves it) and its load,
// both without what the load builds anew (CGdChecksumWithoutRebuilt), which
// is compared between two loads instead. The generator is reseeded by the
// load and is not compared.
bool SameAfterLoad(const SReplaySums& saved, const SReplaySums& loaded, int32_t& hash) {
  for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
    if (saved.hashes[h] != loaded.hashes[h]) {
      hash = static_cast<int32_t>(h);
      return false;
    }
  }
  return true;
}

}  // namespace

bool SReplaySums::operator==(const SReplaySums& o) const {
  if (step != o.step || random != o.random || full != o.full) return false;
  for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
    if (hashes[h] != o.hashes[h]) return false;
  }
  return true;
}

// ReplayCompare uses kHashCount when no category differs, and that number gets the name "Random"
// here.
const char* ReplayCategoryName(uint32_t hash) {
  return hash < SLogSyncRecord::kHashCount ? kCategoryNames[hash] : "Random";
}

SReplaySums ReplayComputeSums(CGdMain& main) {
  const SLogSyncRecord record = CLogSyncClient(&main, SLogSyncSettings{1, 8}).Build();
  SReplaySums sums;
  sums.step = record.step;
  sums.random = record.random;
  // Folded from the step, the generator word and the hashes in this fixed order; sums from two
  // runs are comparable only while the order stays the same.
  CBaseChecksum32 full;
  StreamWrite<uint32_t>(full, record.step);
  StreamWrite<uint16_t>(full, record.random);
  for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
    sums.hashes[h] = record.hashes[h];
    StreamWrite<uint32_t>(full, record.hashes[h]);
  }
  sums.full = full.GetValue();
  return sums;
}

std::string ReplayDumpCategory(CGdMain& main, uint32_t hash) {
  // The serialization test has two games alive at once, so the game to be dumped is made the
  // current one first.
  main.MakeCurrent();
  CStringTextOutput out;
  CGdIdAdministration& registry = main.GetIdAdministration();
  if (hash == SLogSyncRecord::kScripting) {
    CBaseChecksum32 crc;
    main.GetScriptMain().WriteCrc(crc);
    out.Write("ScriptCrc: " + std::to_string(crc.GetValue()) + "\n");
  } else if (hash == SLogSyncRecord::kWorld) {
    if (CGdEntity* world = registry.GetWorldEntity()) world->DumpDesync(out);
  } else if (hash < SLogSyncRecord::kHashCount) {
    // A hash of kHashCount matches no branch and gives an empty dump, since the generator word has
    // no entities behind it.
    registry.DumpCategory(out, LogSyncHashCategory(hash));
  }
  return std::move(out.Text());
}

std::string SReplayDifference::Describe() const {
  if (!found) return "no difference";
  std::string text = "step " + std::to_string(step) + ": ";
  if (hash < 0) return text + "one run ends here";
  text += std::string("category ") + ReplayCategoryName(static_cast<uint32_t>(hash));
  if (!entity.empty()) text += ", entity " + entity;
  if (line) text += ", line " + std::to_string(line) + ":\n  < " + lineA + "\n  > " + lineB;
  return text;
}

// Pairs the runs by position, not by step number, and stops at the first unequal pair. Within that
// pair the lowest differing hash wins, even when several differ.
SReplayDifference ReplayCompare(const std::vector<SReplaySums>& a, const std::vector<SReplaySums>& b) {
  SReplayDifference d;
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    d.found = true;
    d.step = a[i].step;
    for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
      if (a[i].hashes[h] != b[i].hashes[h]) {
        d.hash = static_cast<int32_t>(h);
        return d;
      }
    }
    d.hash = SLogSyncRecord::kHashCount;  // the generator word or the step
    return d;
  }
  if (a.size() != b.size()) {
    d.found = true;
    // n is the shorter run's length, so it is a valid index in the longer run alone. With 120 and
    // 100 equal sums it is 100, and the step named is the first that the shorter run lacks.
    d.step = n < a.size() ? a[n].step : b[n].step;
    d.hash = -1;
  }
  return d;
}

void ReplayDiffDumps(const std::string& a, const std::string& b, SReplayDifference& difference) {
  const std::vector<std::string> la = Lines(a);
  const std::vector<std::string> lb = Lines(b);
  std::string entity;
  size_t firstCrc = 0;  // from 1; a checksum line differs when anything below it does
  std::string crcEntity;
  const size_t n = std::max(la.size(), lb.size());
  auto take = [&](size_t i, const std::string& owner) {
    difference.line = static_cast<uint32_t>(i + 1);
    difference.lineA = i < la.size() ? la[i] : std::string("<end>");
    difference.lineB = i < lb.size() ? lb[i] : std::string("<end>");
    difference.entity = owner;
  };
  for (size_t i = 0; i < n; ++i) {
    const std::string x = i < la.size() ? la[i] : std::string("<end>");
    const std::string y = i < lb.size() ? lb[i] : std::string("<end>");
    // The owner is followed in the first dump and set before the lines are compared, so a
    // differing ID line is reported under the first dump's id.
    if (x.rfind("ID: ", 0) == 0) entity = x.substr(4);
    if (x == y) continue;
    if (x.rfind("Crc: ", 0) == 0 && y.rfind("Crc: ", 0) == 0) {
      if (!firstCrc) {
        firstCrc = i + 1;
        crcEntity = entity;
      }
      continue;
    }
    take(i, entity);
    return;
  }
  // firstCrc counts from 1 while take expects an index from 0.
  if (firstCrc) take(firstCrc - 1, crcEntity);
}

void ReplayWriteRun(const std::string& path, const std::string& replayPath, const std::vector<SReplaySums>& sums) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("replaycheck: cannot write " + path);
  out << kRunHeader << '\n' << replayPath << '\n';
  for (const SReplaySums& s : sums) {
    // Each line holds 14 numbers: step, generator word, full sum and eleven hashes. ReplayReadRun
    // extracts them in this same order.
    out << s.step << ' ' << s.random << ' ' << s.full;
    for (const uint32_t h : s.hashes) out << ' ' << h;
    out << '\n';
  }
  // Flushing here brings a late write error to light; the stream's destructor would drop it
  // silently.
  if (!out.flush()) throw std::runtime_error("replaycheck: cannot write " + path);
}

std::vector<SReplaySums> ReplayReadRun(const std::string& path, std::string* replayPath) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("replaycheck: cannot read " + path);
  std::string line;
  if (!std::getline(in, line) || line != kRunHeader) throw std::runtime_error("replaycheck: " + path + " is no run");
  std::string replay;
  std::getline(in, replay);
  if (replayPath) *replayPath = replay;
  std::vector<SReplaySums> sums;
  for (uint32_t number = 3; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    SReplaySums s;
    uint32_t random = 0;
    fields >> s.step >> random >> s.full;
    for (uint32_t& h : s.hashes) fields >> h;
    // The word is read into 32 bits and checked before the cast, so 70000 is refused instead of
    // being cut down to 4464.
    if (fields.fail() || random > 0xFFFF) {
      throw std::runtime_error("replaycheck: " + path + " line " + std::to_string(number) + " cannot be read");
    }
    s.random = static_cast<uint16_t>(random);
    sums.push_back(s);
  }
  return sums;
}

std::map<uint32_t, uint32_t> ReplayCountCommands(const std::string& replayPath) {
  SLogMovieInfo info;
  info.FilePath = replayPath;
  info.Play = 1;
  CLogMoviePlayer player(info);
  std::map<uint32_t, uint32_t> counts;
  uint32_t step = 0;
  CBaseMemoryStreamOutput bytes;
  for (;;) {
    bytes.Clear();
    if (!player.Read(step, bytes)) break;
    CBaseMemoryStreamInput in(bytes.GetData(), bytes.GetSize(), false);
    try {
      while (!in.IsEof()) {
        const uint32_t id = StreamRead<uint32_t>(in);
        // Records follow each other with no length read here. An id that cannot be skipped leaves
        // the start of the next record unknown, so counting stops with an error.
        if (!LogCmdSkip(id, in)) throw std::runtime_error("command " + std::to_string(id) + " has no record");
        ++counts[id];
      }
    } catch (const std::exception& e) {
      // Wraps read errors as well as the unknown id above, adding the file and step that the inner
      // message lacks.
      throw std::runtime_error("replaycheck: " + replayPath + " step " + std::to_string(step) + ": " + e.what());
    }
  }
  return counts;
}

// --- runner ------------------------------------------------------------------------------

CReplayRunner::CReplayRunner(const SReplayCheckOptions& options) : m_options(options) {
  // The game receives a pointer to m_clock, which is declared before m_game and so is already
  // built here and outlives it.
  m_game = CLogGameStart::StartReplay(options.replayPath, options.mapFolder, &m_clock);
}

// Defined here because the header only forward declares CLogGameStart, and deleting it needs the
// complete type.
CReplayRunner::~CReplayRunner() { m_game.reset(); }

uint32_t CReplayRunner::GetStep() const { return m_game->GetTrigger().GetStep(); }

bool CReplayRunner::Step() {
  CLogTriggerBase& trigger = m_game->GetTrigger();
  const uint32_t step = trigger.GetStep();
  // With lastStep 100, the call that finds the counter at 100 does nothing, so step 100 is the
  // last one run.
  if (m_options.lastStep && step >= m_options.lastStep) return false;
  bool atEnd = false;
  if (trigger.GetReplayEnd(atEnd) && atEnd) return false;
  // Just past the next step's time: exactly one step is due.
  float start = 0.0f;
  float rate = kLogStepsPerSecond;
  trigger.GetTiming(start, rate);
  // The clock does not advance by itself, as its Update is empty; the game sees just the time
  // written here.
  m_clock.time = LogStepDueTime(start, rate, step + 1);
  m_game->Tick();
  // A tick that leaves the counter unmoved counts as the end; otherwise Run would loop forever.
  if (m_game->GetTrigger().GetStep() == step) return false;
  m_sums.push_back(ReplayComputeSums(*m_game->GetSession().GetGdMain()));
  const uint32_t every = m_options.serializationEvery;
  // With an interval of 50 this happens after steps 50, 100 and so on. Testing for zero first
  // avoids a division by zero.
  if (every && m_sums.back().step % every == 0) SaveAndReload();
  return true;
}

// The result also holds the sums of steps taken earlier through Step.
std::vector<SReplaySums> CReplayRunner::Run() {
  while (Step()) {
  }
  return m_sums;
}

// Replaces m_game, so a reference obtained from Game() before the call must not be used after it.
void CReplayRunner::SaveAndReload() {
  const SReplaySums saved = m_sums.back();
  // What the load is compared with: the game as a load is meant to leave it
  // (pending path searches are planned anew).
  SReplaySums savedAsLoaded;
  {
    // Both objects live just for this block, so that sums taken later are computed the ordinary
    // way again.
    CGdPathChecksumAsLoaded asLoaded;
    CGdChecksumWithoutRebuilt withoutRebuilt;
    savedAsLoaded = ReplayComputeSums(*m_game->GetSession().GetGdMain());
  }
  const std::string path = m_options.workFolder + "/serialization.sav";
  m_game->Save(path, kGdModeSavegame);
  // Writes both dumps in full before throwing, for example serialization_150_a.txt and _b.txt for
  // step 150. It takes the difference by value and fills in the entity and line before describing
  // it.
  auto fail = [&](const char* what, CGdMain& before, CGdMain& after, SReplayDifference d) {
    const std::string a = ReplayDumpCategory(before, static_cast<uint32_t>(d.hash));
    const std::string b = ReplayDumpCategory(after, static_cast<uint32_t>(d.hash));
    ReplayDiffDumps(a, b, d);
    const std::string stem = m_options.workFolder + "/serialization_" + std::to_string(saved.step);
    std::ofstream(stem + "_a.txt", std::ios::binary) << a;
    std::ofstream(stem + "_b.txt", std::ios::binary) << b;
    throw CReplaySerializationError(std::string("serialization test: ") + what + ": " + d.Describe(), d);
  };

  // A first load, on a trigger of its own, against the game it was saved from.
  CClock probeClock;
  // The probe has its own clock and trigger and is never ticked, so it stays exactly as loaded and
  // does not disturb the run's trigger.
  std::unique_ptr<CLogGameStart> probe = CLogGameStart::QuickLoad(
      path, SGameSetup(), &probeClock,
      std::make_unique<CLogTriggerSinglePlayer>(kLogStepsPerSecond, nullptr, &probeClock));
  CGdMain& probeMain = *probe->GetSession().GetGdMain();
  // The unfiltered sums are for the comparison with the second load, where rebuilt data must match
  // too; the filtered ones below are for the game that was saved.
  const SReplaySums first = ReplayComputeSums(probeMain);
  SReplaySums firstWithoutRebuilt;
  {
    CGdChecksumWithoutRebuilt withoutRebuilt;
    firstWithoutRebuilt = ReplayComputeSums(probeMain);
  }
  SReplayDifference d;
  d.found = true;
  d.step = saved.step;
  if (!SameAfterLoad(savedAsLoaded, firstWithoutRebuilt, d.hash)) {
    CGdChecksumWithoutRebuilt withoutRebuilt;  // the dumps' checksum lines as compared
    fail("the loaded game differs", *m_game->GetSession().GetGdMain(), probeMain, d);
  }

  // The run goes on with a second load and the session state a savegame does
  // not hold: the trigger and the receiver's groups.
  const auto groups = m_game->GetSession().GetCmdReceiver()->GetGroups().GetPlayers();
  // Taken out before the reset, or the trigger would be destroyed with the game and the replay
  // could not go on.
  std::unique_ptr<CLogTriggerBase> trigger = m_game->ReleaseTrigger();
  m_game.reset();
  m_game = CLogGameStart::QuickLoad(path, SGameSetup(), &m_clock, std::move(trigger));
  CLogCmdReceiverGroup& receiverGroups = m_game->GetSession().GetCmdReceiver()->GetGroups();
  for (const auto& [player, playerGroups] : groups) {
    for (const auto& [group, ids] : playerGroups) receiverGroups.AddEntities(player, group, ids);
  }
  const SReplaySums second = ReplayComputeSums(*m_game->GetSession().GetGdMain());
  if (!(first == second)) {
    d.hash = SLogSyncRecord::kClan;
    for (uint32_t h = 0; h < SLogSyncRecord::kHashCount; ++h) {
      if (first.hashes[h] != second.hashes[h]) {
        d.hash = static_cast<int32_t>(h);
        break;
      }
    }
    fail("two loads differ", probeMain, *m_game->GetSession().GetGdMain(), d);
  }
  // Kept until now because a failure above still dumps the probe's game.
  probe.reset();
  m_game->GetSession().GetGdMain()->MakeCurrent();
  // Reached when both comparisons passed; a failure throws earlier and leaves the savegame next to
  // the dumps.
  std::remove(path.c_str());
}
