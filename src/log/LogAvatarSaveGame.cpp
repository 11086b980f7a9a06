#include "log/LogAvatarSaveGame.h"

#include <stdexcept>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsFile.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogSaveGame.h"
#include "platform/PlatformFiles.h"
#include "rpg/RPGData.h"

namespace {

[[noreturn]] void ThrowWriteError(CCnkFileOutput& out) {
  const std::string message = "LogWriteSaveGameParty: cannot write " + out.GetFileName() + " (error " +
                              std::to_string(out.GetErrorCode()) + ")";
  out.Discard();
  throw std::runtime_error(message);
}

template <class Fill>
void WriteChunk(CCnkFileOutput& out, uint16_t id, uint32_t capacity, Fill fill) {
  CBaseMemoryStreamOutput* chunk = out.BeginChunk(id, 0, 1, capacity);
  if (!chunk) ThrowWriteError(out);
  fill(*chunk);
  if (!out.EndChunk()) ThrowWriteError(out);
}

void CloseOrThrow(CCnkFileOutput& out) {
  if (!out.Close()) ThrowWriteError(out);
}

}  // namespace

std::unique_ptr<CRPGData> LogReadSaveGameParty(const std::string& path) {
  // Opening indexes the chunk headers only; the stored maps are never read.
  CCnkFileInput savegame(path);
  CCnkFileInput packed(*savegame.GetChunk(kLogChunkSaveGameRPGData, 0, 1), path + " (" + kLogRPGDataFileName + ")");
  savegame.CloseChunk();
  CBaseMemoryStreamInput* record = packed.GetChunk(kLogChunkSaveGameRPGData, 0, 1);
  return std::make_unique<CRPGData>(*record);
}

std::unique_ptr<CRPGData> LogReadSaveGameParty(CLogSaveGame& save) {
  CCnkFileInput* container = save.GetRPGDataContainer();
  if (!container) throw std::runtime_error("CLogSaveGame: " + save.GetFilePath() + " holds no role-playing data");
  CBaseMemoryStreamInput* chunk = container->GetChunk(kLogChunkSaveGameRPGData, 0, 1);
  try {
    auto party = std::make_unique<CRPGData>(*chunk);
    container->CloseChunk();
    return party;
  } catch (...) {
    container->CloseChunk();
    throw;
  }
}

void LogWriteSaveGameParty(const CRPGData& party, const std::string& path) {
  // The role-playing file is made beside the target and packed into it.
  const std::string inner = path + ".party";
  std::vector<uint8_t> bytes;
  try {
    CCnkFileOutput out(inner, kLogRPGDataFileKind, 1, true);
    WriteChunk(out, kLogChunkSaveGameRPGData, 0x40000, [&](CBaseMemoryStreamOutput& chunk) { party.Save(chunk); });
    CloseOrThrow(out);
    CFsFileInput in(inner);
    bytes.resize(in.GetSize());
    if (!bytes.empty()) in.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  } catch (...) {
    plat::RemoveFile(inner);
    throw;
  }
  plat::RemoveFile(inner);
  CCnkFileOutput out(path, kLogSaveGameFileKind, 1, true);
  WriteChunk(out, kLogChunkSaveGameRPGData, static_cast<uint32_t>(bytes.size()), [&](CBaseMemoryStreamOutput& chunk) {
    if (!bytes.empty()) chunk.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  });
  // No current map and no stored map states.
  WriteChunk(out, kLogChunkSaveGameHeader, 0, [](CBaseMemoryStreamOutput& chunk) { CLogSaveGameHeader{}.Write(chunk); });
  CloseOrThrow(out);
}

void LogWriteSaveGameParty(CLogSaveGameWriter& writer, const CRPGData& party) {
  CCnkFileOutput& out = *writer.GetRPGDataOutput();
  CBaseMemoryStreamOutput* chunk = out.BeginChunk(kLogChunkSaveGameRPGData, 0, 1, 0x40000);
  if (!chunk) throw std::runtime_error("LogWriteSaveGameParty: cannot write " + out.GetFileName());
  party.Save(*chunk);
  if (!out.EndChunk()) throw std::runtime_error("LogWriteSaveGameParty: cannot write " + out.GetFileName());
}

void LogLeaveMapWithParty(CLogSaveGameWriter& writer, const CRPGData& party, CGdPlayerBase* leaving,
                          const std::function<void()>& saveMap) {
  LogWriteSaveGameParty(writer, party);
  if (!leaving) {
    saveMap();
    return;
  }
  // The mark is for the stored map alone: the switch runs between steps, and
  // a step that saw it would cancel the player's casts and leave its party
  // out of cut-scenes. Nothing is deleted: the interface reads the player
  // until the world goes.
  struct SRestore {
    CGdPlayerBase& player;
    uint32_t state;
    ~SRestore() { player.SetState(state); }
  } restore{*leaving, leaving->GetState()};
  leaving->SetState(CGdPlayerBase::kStateLeft);
  saveMap();
}
