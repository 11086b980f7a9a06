// Chunk 4000 of savegames: the whole script state (variables, countdown,
// unit information, every machine with its records and the runtime's own
// schedule), and the runtime's part of the sync checksum.

#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/StringConversion.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "script/ScriptMain.h"

namespace {
constexpr uint16_t kChunkType = 1;
constexpr uint32_t kChunkCapacity = 262144;
// Least bytes of a stored unit information entry and of a machine record.
constexpr uint64_t kMinUnitEntry = 4 + 4 + 4 + 4 + 4 + 8;
// Adds up to 19, so a stored count of 100 machines makes Load ask for 1900 remaining bytes before
// it reads the first record.
constexpr uint64_t kMinMachine = 1 + 4 + 4 + 2 + 4 + 4;

// Machines the patch script makes are never saved.
bool IsPatchMachine(const std::string& name) {
  // Both sides are upper-cased and the text may stand anywhere in the name, so
  // "x_scriptsavegamepatch2" counts as a patch machine too.
  return StringToUpper(name).find(StringToUpper("_ScriptSaveGamePatch")) != std::string::npos;
}

// A 32-bit length, then the raw bytes without a terminator; an empty text is just the four zero
// bytes. Load takes these texts back with StreamReadString.
void WriteText(CBaseStreamOutput& out, const std::string& text) {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(text.size()));
  out.Write(text.data(), static_cast<uint32_t>(text.size()));
}
}  // namespace

// Outside savegame mode, or without the chunk, the caller gets a default-constructed runtime.
// Otherwise the SFromSave constructor makes one for Load to fill.
std::unique_ptr<CScriptMain> CScriptMain::LoadScriptMain(CCnkFileInput& container, uint32_t mode,
                                                         CGdListenerLoadSaveLoad* load) {
  if (mode != kGdModeSavegame || !container.FindChunk(kChunkId, 0, kChunkType)) {
    return std::make_unique<CScriptMain>();
  }
  auto main = std::make_unique<CScriptMain>(SFromSave{});
  CBaseMemoryStreamInput* in = container.GetChunk(kChunkId, 0, kChunkType);
  // The chunk is closed on both ways out. A failed load destroys the half-filled runtime and hands
  // the exception on to the caller.
  try {
    main->Load(*in, load);
  } catch (...) {
    container.CloseChunk();
    throw;
  }
  container.CloseChunk();
  return main;
}

// Fields carry no tags, so the reads must follow the order and widths of the writes in SaveChunk.
// A new field needs a higher version and a branch here, or older savegames are read out of step.
void CScriptMain::Load(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load) {
  m_machines.clear();
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > kChunkVersion) {
    throw std::runtime_error("CScriptMain::Load: savegame: unknown version! (Version: " + std::to_string(version) +
                             " / Current: " + std::to_string(kChunkVersion) + ")");
  }
  // Versions 0 and 1 store no savegame version and count as 1.0.
  uint32_t major = 1;
  uint32_t minor = 0;
  if (version > 1) {
    StreamReadString(in, m_scriptPath);
    major = StreamRead<uint32_t>(in);
    minor = StreamRead<uint32_t>(in);
  }
  // Needs m_scriptPath, and has to run before the machines are read: those the patch makes are
  // then already in the map and win over stored ones of the same name. Unit information recorded
  // by the patch does not last, as the map is cleared below.
  RunSaveGamePatch(major, minor);

  m_variables.Load(in);
  StreamReadString(in, m_visualTimer.stamp.Name);
  m_visualTimer.stamp.Time = StreamRead<uint32_t>(in);
  m_visualTimer.stamp.Enabled = StreamRead<uint32_t>(in);
  m_visualTimer.endStep = StreamRead<uint32_t>(in);
  m_visualTimer.seconds = StreamRead<uint32_t>(in);
  if (version >= kScriptChunkVersionCutSceneSkip) {
    m_cutSceneSayCountdown = StreamRead<uint32_t>(in);
    m_cutSceneSkip = StreamRead<uint32_t>(in) != 0 ? 1 : 0;
  }

  const uint16_t units = StreamRead<uint16_t>(in);
  // An entry takes at least 28 bytes in version 0 and 30 later, so ten entries need 280 or 300.
  StreamCheckRemaining(in, units * (version == 0 ? kMinUnitEntry : kMinUnitEntry + 2));
  m_unitInformation.clear();
  for (uint16_t i = 0; i < units; ++i) {
    std::string key;
    StreamReadString(in, key);
    SUnitInformation info = version == 0 ? SUnitInformation::ReadOld(in) : SUnitInformation::Read(in);
    // Upper case matches the tags under which RunEntityScripts records units.
    m_unitInformation.emplace(StringToUpper(key), std::move(info));
  }

  // This is m_patchRan as it stood when the game was saved, not whether a patch ran during this
  // load.
  const uint32_t patchFlag = version > 1 ? StreamRead<uint32_t>(in) : 0;
  uint16_t machines = StreamRead<uint16_t>(in);
  // A savegame whose patch ran counted one record more than it wrote.
  if (patchFlag) machines = static_cast<uint16_t>(machines - 1);
  StreamCheckRemaining(in, machines * kMinMachine);
  for (uint16_t i = 0; i < machines; ++i) {
    auto machine = std::make_unique<CScriptStateMachine>(m_ids, in, load, version);
    // Copied first, because the machine is moved away in the call that uses its name as key.
    const std::string name = machine->GetName();
    m_machines.emplace(name, std::move(machine));  // the patch's machine of that name stays
  }
  // Replaces whatever the counter reached during the load.
  m_nextMachineId = StreamRead<uint32_t>(in);
  GdLoadComponentTriggers(this, in, "CScriptMain::Load");
  if (version >= kScriptChunkVersionTutorial) m_tutorialTable.Load(in);
  // Comes after all machines are in place, since it looks at the patch's machines as well as the
  // loaded ones.
  ContinueIdsAboveLoaded();
}

// Raises the counters past the highest id in use and never lowers them, so new states and
// transitions don't repeat a loaded id. With nextState at 5 and states 3 and 7, state 3 changes
// nothing and state 7 makes it 8.
void CScriptMain::ContinueIdsAboveLoaded() {
  for (const auto& [name, machine] : m_machines) {
    for (const auto& [id, state] : machine->GetStates()) {
      if (id >= m_ids.nextState) m_ids.nextState = id + 1;
      for (size_t i = 0; i < state->GetTransitionCount(); ++i) {
        const uint32_t t = state->GetTransition(i).GetId();
        if (t >= m_ids.nextTransition) m_ids.nextTransition = t + 1;
      }
    }
  }
}

void CScriptMain::Save(CCnkFileOutput& container, uint32_t mode, CGdListenerLoadSaveSave* save) {
  if (mode != kGdModeSavegame) return;
  CBaseMemoryStreamOutput* out = container.BeginChunk(kChunkId, 0, kChunkType, kChunkCapacity);
  if (!out) return;
  // Conditions that listen to entities number themselves through it.
  m_saveRelink = save;
  SaveChunk(*out, mode);
  m_saveRelink = nullptr;
  container.EndChunk();
}

void CScriptMain::SaveChunk(CBaseStreamOutput& out, uint32_t mode) const {
  StreamWrite<uint8_t>(out, kChunkVersion);
  WriteText(out, m_scriptPath);
  StreamWrite<uint32_t>(out, kSavegameVersionMajor);
  StreamWrite<uint32_t>(out, kSavegameVersionMinor);
  m_variables.Save(out);
  m_visualTimer.stamp.Save(out);
  StreamWrite<uint32_t>(out, m_visualTimer.endStep);
  StreamWrite<uint32_t>(out, m_visualTimer.seconds);
  StreamWrite<uint32_t>(out, m_cutSceneSayCountdown);
  StreamWrite<uint32_t>(out, m_cutSceneSkip);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_unitInformation.size()));
  for (const auto& [key, info] : m_unitInformation) {
    WriteText(out, key);
    info.Save(out);
  }
  StreamWrite<uint32_t>(out, m_patchRan);
  // The count precedes the records, so it takes a pass of its own, and both loops must filter
  // alike. With five machines, one of them the patch's, and m_patchRan set, 5 is stored and four
  // records follow; Load subtracts the one again.
  uint32_t saved = 0;
  for (const auto& [name, machine] : m_machines) {
    if (!IsPatchMachine(name)) ++saved;
  }
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(saved + (m_patchRan ? 1 : 0)));
  for (const auto& [name, machine] : m_machines) {
    if (!IsPatchMachine(name)) machine->Save(out, mode);
  }
  StreamWrite<uint32_t>(out, m_nextMachineId);
  GdSaveComponentTriggers(this, out);
  m_tutorialTable.Save(out);
}

// Order and widths are part of the sum, so moving a field changes the checksum. Unlike SaveChunk,
// this includes the patch's machines.
void CScriptMain::WriteCrc(CBaseStreamOutput& out) {
  StreamWrite<uint32_t>(out, m_cutSceneSayCountdown);
  StreamWrite<uint32_t>(out, m_nextMachineId);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_machines.size()));
  for (const auto& [name, machine] : m_machines) {
    WriteText(out, name);
    machine->WriteCrc(out);
  }
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_unitInformation.size()));
  for (const auto& [key, info] : m_unitInformation) {
    WriteText(out, key);
    info.WriteCrc(out);
  }
  StreamWrite<uint32_t>(out, m_visualTimer.endStep);
  StreamWrite<uint32_t>(out, m_visualTimer.seconds);
  m_visualTimer.stamp.Save(out);
  m_variables.WriteCrc(out);
  StreamWrite<uint32_t>(out, m_cutSceneSkip);
  // Only a game that has a tutorial sums it, so other games keep their sums.
  if (!m_tutorialTable.IsEmpty()) m_tutorialTable.WriteCrc(out);
}
