/*
 * Reads and writes savegames, each a single container file, by way of a working folder that holds
 * the role-playing data and one file per map state. The reader unpacks everything into that folder
 * at construction and opens the pieces on request. The writer unpacks the map states of an
 * existing savegame, lets new ones replace them and packs the folder into one file at the end. The
 * folder is shared, so a claim admits one reader or writer at a time, and both empty the folder
 * before they start and when they finish.
 */
#include "log/LogSaveGame.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "base/BaseConstants.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "platform/PlatformFiles.h"

namespace {

// Covers this process only: true while a reader or writer holds the working folder.
std::atomic<bool> g_workingSetClaimed{false};

// Only builds the path; GetSaveFolder and GetWorkingSetFolder also create their folders.
std::string SaveFolderPath() {
  return CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName)) + std::string(kSaveFolderName) +
         "/";
}

std::string MapStateFileName(const std::string& mapName) { return std::string(kMapStateFilePrefix) + mapName; }

std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // can have.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The name as a log line can show it: control characters as \xNN.
std::string Printable(const std::string& name) {
  std::string out;
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) {
      // Four characters and the terminator: a line feed becomes \x0A.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Deletes every file of the working set that is neither a folder nor
// read-only; the names of the files left behind.
std::vector<std::string> EmptyWorkingSet() {
  const std::string folder = GetWorkingSetFolder();
  std::vector<std::string> left;
  for (const plat::SPlatFolderEntry& e : plat::ListFolder(folder)) {
    if (e.directory) continue;
    // A read-only file is reported without an attempt to delete it.
    if (e.readOnly || plat::RemoveFile(folder + e.name) != 0) left.push_back(e.name);
  }
  return left;
}

// A file that stays in the working set would be packed into the next
// savegame as if it belonged to it: refuse to go on instead.
void EmptyWorkingSetOrThrow(const char* who) {
  const std::vector<std::string> left = EmptyWorkingSet();
  if (!left.empty()) {
    throw std::runtime_error(std::string(who) + ": cannot delete " + GetWorkingSetFolder() + Printable(left.front()) +
                             " from the working set");
  }
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  CFsFileInput in(path);
  std::vector<uint8_t> bytes(in.GetSize());
  if (!bytes.empty()) in.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

void WriteWholeFile(const std::string& path, const uint8_t* data, uint32_t size) {
  CFsFileOutput out(path);
  if (size) out.Write(data, size);
  out.Flush();
}

// Writes one chunk's data unchanged as a file of the working set.
void UnpackChunk(CCnkFileInput& file, uint16_t id, uint16_t subId, const std::string& target) {
  CBaseMemoryStreamInput* chunk = file.GetChunk(id, subId, 1);
  try {
    WriteWholeFile(target, chunk->GetData(), chunk->GetSize());
  } catch (...) {
    // Closed on both paths, so that the container is never left with an open chunk when the next
    // one is asked for.
    file.CloseChunk();
    throw;
  }
  file.CloseChunk();
}

void WriteChunk(CCnkFileOutput& out, uint16_t id, uint16_t subId, const std::vector<uint8_t>& bytes) {
  CBaseMemoryStreamOutput* chunk = out.BeginChunk(id, subId, 1, static_cast<uint32_t>(bytes.size()));
  // The container output reports failure through return values. They become exceptions here, so
  // that packing stops at the first chunk that fails.
  if (!chunk) throw std::runtime_error("CLogSaveGameWriter: cannot write " + out.GetFileName());
  if (!bytes.empty()) chunk->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!out.EndChunk()) throw std::runtime_error("CLogSaveGameWriter: cannot write " + out.GetFileName());
}

void CloseOrThrow(CCnkFileOutput& out) {
  if (!out.Close()) {
    throw std::runtime_error("CLogSaveGameWriter: cannot write " + out.GetFileName() + " (error " +
                             std::to_string(out.GetErrorCode()) + ")");
  }
}

}  // namespace

CLogSaveGameHeader LogReadSaveGameHeader(CCnkFileInput& file) {
  CLogSaveGameHeader header;
  CBaseMemoryStreamInput* chunk = file.GetChunk(kLogChunkSaveGameHeader, 0, 1);
  try {
    header.Read(*chunk);
  } catch (...) {
    file.CloseChunk();
    throw;
  }
  file.CloseChunk();
  return header;
}

std::string GetSaveFolder() {
  const std::string folder = SaveFolderPath();
  plat::MakeDirectory(folder);
  return folder;
}

std::string GetWorkingSetFolder() {
  const std::string folder = SaveFolderPath() + std::string(kWorkFolderName) + "/";
  plat::MakeDirectory(folder);
  return folder;
}

namespace {
std::string ProductSubFolder(uint32_t product, const std::string_view kind, const uint32_t (&order)[4]) {
  // The first bit in the given order that the product has decides, and later bits are ignored. The
  // result is relative to the save folder, and empty when no bit matches.
  for (const uint32_t bit : order) {
    if (!(product & bit)) continue;
    if (bit == kProductBase) return std::string(kind);
    const std::string productFolder(ProductSaveSubFolder(bit));
    // The product's folder is made before the one inside it, one level per call.
    plat::MakeDirectory(SaveFolderPath() + productFolder);
    const std::string sub = productFolder + "/" + std::string(kind);
    plat::MakeDirectory(SaveFolderPath() + sub);
    return sub;
  }
  return {};
}
}  // namespace

std::string GetCoopSaveFolder(uint32_t product) {
  // Base ranks before the second add-on here but last for campaigns: a product with just these two
  // bits saves co-op games in the base folder and campaigns in the add-on's.
  static constexpr uint32_t kOrder[4] = {kProductAddon1, kProductBase, kProductAddon2, kProductMod};
  return ProductSubFolder(product, kCoopFolderName, kOrder);
}

std::string GetCampaignSaveFolder(uint32_t product) {
  static constexpr uint32_t kOrder[4] = {kProductAddon1, kProductAddon2, kProductMod, kProductBase};
  return ProductSubFolder(product, kCampaignFolderName, kOrder);
}

// A map name becomes the tail of a file name in the working folder, so it must not hold
// separators, drive colons or "..". The test for ".." looks at the whole name, so "a..b" is
// refused too.
void LogCheckMapStateName(const std::string& name) {
  const bool bad = name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos ||
                   std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  if (bad) throw std::runtime_error("CLogSaveGame: refused map name \"" + Printable(name) + "\"");
}

void LogCopyFileSafely(const std::string& from, const std::string& to) {
  // The copy grows under a temporary name beside the target and takes the target's name only when
  // it is complete. On failure the temporary file is removed and the error passed on.
  const std::string temp = to + ".tmp";
  try {
    CFsFileSystem::Instance()->CopyFile(from, temp);
    CFsFileSystem::Instance()->RenameFile(temp, to);
  } catch (...) {
    plat::RemoveFile(temp);
    throw;
  }
}

// --- header ------------------------------------------------------------------------------

void CLogSaveGameHeader::Read(CBaseStreamInput& in) {
  StreamReadString(in, currentMap);
  entries.clear();
  // There is no count: entries run to the end of the chunk, so nothing else can follow them. If a
  // sub id occurs twice, the later name wins.
  while (!in.IsEof()) {
    const uint16_t subId = StreamRead<uint16_t>(in);
    std::string name;
    StreamReadString(in, name);
    entries[subId] = std::move(name);
  }
}

void CLogSaveGameHeader::Write(CBaseStreamOutput& out) const {
  StreamWriteString(out, currentMap);
  for (const auto& [subId, name] : entries) {
    StreamWrite<uint16_t>(out, subId);
    StreamWriteString(out, name);
  }
}

// --- claim -------------------------------------------------------------------------------

CLogWorkingSetClaim::CLogWorkingSetClaim() {
  // The exchange tests and sets in one step, so of two threads only one sees false. The loser
  // throws before m_held is set, and as its destructor never runs, it cannot clear the winner's
  // flag.
  if (g_workingSetClaimed.exchange(true)) {
    throw std::runtime_error("CLogSaveGame: another savegame reader or writer holds the working set");
  }
  m_held = true;
}

CLogWorkingSetClaim::~CLogWorkingSetClaim() { Release(); }

void CLogWorkingSetClaim::Release() {
  // Only a holder clears the flag. A second Release does nothing, even if someone else has claimed
  // the folder in between.
  if (m_held) g_workingSetClaimed = false;
  m_held = false;
}

// --- reader ------------------------------------------------------------------------------

CLogSaveGame::CLogSaveGame(const std::string& name) : m_name(name) {
  GetSaveFolder();
  EmptyWorkingSetOrThrow("CLogSaveGame");
  try {
    CCnkFileInput file(GetFilePath());
    const CLogSaveGameHeader header = LogReadSaveGameHeader(file);
    // All names are checked before the first file is unpacked, since each one is about to become a
    // path.
    for (const auto& entry : header.entries) LogCheckMapStateName(entry.second);
    m_currentMap = header.currentMap;
    const std::string work = GetWorkingSetFolder();
    UnpackChunk(file, kLogChunkSaveGameRPGData, 0, work + kLogRPGDataFileName);
    for (const auto& [subId, mapName] : header.entries) {
      UnpackChunk(file, kLogChunkSaveGameMapState, subId, work + MapStateFileName(mapName));
    }
  } catch (...) {
    // Nothing half unpacked stays behind for the next reader or writer.
    EmptyWorkingSet();
    throw;
  }
}

CLogSaveGame::~CLogSaveGame() { Close(); }

// Opened on first use and kept. The pointer belongs to the reader and ends with Close, after which
// the answer is null.
CCnkFileInput* CLogSaveGame::GetRPGDataContainer() {
  if (!m_rpgData && !m_closed) {
    const std::string path = GetWorkingSetFolder() + kLogRPGDataFileName;
    if (plat::IsRegularFile(path)) m_rpgData = std::make_unique<CCnkFileInput>(path);
  }
  return m_rpgData.get();
}

CCnkFileInput* CLogSaveGame::GetMapContainer(const std::string& mapName) {
  if (m_closed) return nullptr;
  // A repeated request gets the container that is already open. It too lives until Close.
  if (auto it = m_mapStates.find(mapName); it != m_mapStates.end()) return it->second.get();
  // No file of the working set can carry such a name.
  try {
    LogCheckMapStateName(mapName);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
  const std::string path = GetWorkingSetFolder() + MapStateFileName(mapName);
  if (!plat::IsRegularFile(path)) return nullptr;
  auto& slot = m_mapStates[mapName];
  slot = std::make_unique<CCnkFileInput>(path);
  return slot.get();
}

std::string CLogSaveGame::GetFilePath() const { return SaveFolderPath() + m_name; }

void CLogSaveGame::Close() {
  if (m_closed) return;
  m_closed = true;
  // The containers go first, because some platforms refuse to delete a file that is still open.
  // The claim goes last: released earlier, another writer could fill the folder while this call
  // still empties it. A file that cannot be deleted is met by the next user's check at
  // construction.
  m_rpgData.reset();
  m_mapStates.clear();
  EmptyWorkingSet();
  m_name.clear();
  m_currentMap.clear();
  m_claim.Release();
}

// --- writer ------------------------------------------------------------------------------

CLogSaveGameWriter::CLogSaveGameWriter(const std::string& name) : m_name(name) {
  GetSaveFolder();
  EmptyWorkingSetOrThrow("CLogSaveGameWriter");
  const std::string work = GetWorkingSetFolder();
  try {
    // The role-playing data always starts anew; only the map states of the existing savegame are
    // carried over.
    m_rpgData = std::make_unique<CCnkFileOutput>(work + kLogRPGDataFileName, kLogRPGDataFileKind, 1, true);
    const std::string path = GetFilePath();
    if (plat::IsRegularFile(path)) {
      CCnkFileInput file(path);
      const CLogSaveGameHeader header = LogReadSaveGameHeader(file);
      for (const auto& entry : header.entries) LogCheckMapStateName(entry.second);
      m_currentMap = header.currentMap;
      for (const auto& [subId, mapName] : header.entries) {
        UnpackChunk(file, kLogChunkSaveGameMapState, subId, work + MapStateFileName(mapName));
      }
    }
  } catch (...) {
    // The output is discarded and destroyed before the folder is emptied, so that its file is no
    // longer in use.
    if (m_rpgData) m_rpgData->Discard();
    m_rpgData.reset();
    EmptyWorkingSet();
    throw;
  }
}

CLogSaveGameWriter::~CLogSaveGameWriter() {
  if (m_packed) return;
  try {
    // A writer dropped without Pack still writes its savegame, also when an exception ends its
    // scope. Errors are logged, because one leaving a destructor would end the program. The name
    // is still there for the message, as Pack clears it only on success.
    Pack();
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogError, "LOG", "CLogSaveGameWriter: packing %s failed: %s",
                                         GetFilePath().c_str(), e.what());
  }
}

CCnkFileOutput* CLogSaveGameWriter::GetMapStateOutput(const std::string& mapName) {
  LogCheckMapStateName(mapName);
  // The map asked for last becomes the savegame's current map. Asking twice for one name returns
  // the same output, so the second caller continues the first one's file.
  m_currentMap = mapName;
  auto& slot = m_mapStates[mapName];
  if (!slot) {
    slot = std::make_unique<CCnkFileOutput>(GetWorkingSetFolder() + MapStateFileName(mapName), kLogMapStateFileKind,
                                            1, true);
  }
  return slot.get();
}

std::string CLogSaveGameWriter::GetFilePath() const { return SaveFolderPath() + m_name; }

void CLogSaveGameWriter::Pack() {
  if (m_packed) throw std::logic_error("CLogSaveGameWriter::Pack: packed already");
  // Set before the work starts, so that the destructor does not try again after a failed Pack.
  m_packed = true;
  try {
    PackWorkingSet();
  } catch (...) {
    // Unfinished outputs are discarded before they are destroyed, then the folder is emptied and
    // the claim released, so that a new writer can start after the failure.
    for (auto& entry : m_mapStates) entry.second->Discard();
    if (m_rpgData) m_rpgData->Discard();
    m_rpgData.reset();
    m_mapStates.clear();
    EmptyWorkingSet();
    m_claim.Release();
    throw;
  }
  m_mapStates.clear();
  EmptyWorkingSet();
  m_name.clear();
  m_currentMap.clear();
  m_claim.Release();
}

void CLogSaveGameWriter::PackWorkingSet() {
  const std::string work = GetWorkingSetFolder();
  // The outputs must be closed before their files are read back below, or the chunks could miss
  // data not yet written.
  CloseOrThrow(*m_rpgData);
  m_rpgData.reset();
  for (auto& [mapName, out] : m_mapStates) CloseOrThrow(*out);

  CCnkFileOutput file(GetFilePath(), kLogSaveGameFileKind, 1, true);
  try {
    WriteChunk(file, kLogChunkSaveGameRPGData, 0, ReadWholeFile(work + kLogRPGDataFileName));
    CLogSaveGameHeader header;
    header.currentMap = m_currentMap;
    // Sub ids run from 1 to 65535. The counter is wider than the id, so the limit is noticed
    // instead of wrapping to 0.
    uint32_t next = 1;
    auto add = [&](const std::string& mapName) {
      if (next > 0xFFFF) throw std::runtime_error("CLogSaveGameWriter: too many map states");
      WriteChunk(file, kLogChunkSaveGameMapState, static_cast<uint16_t>(next),
                 ReadWholeFile(work + MapStateFileName(mapName)));
      header.entries[static_cast<uint16_t>(next)] = mapName;
      ++next;
    };
    // States written in this session come first. With A and B new and C left from the old file,
    // the ids are 1, 2 and 3; an old A has the same file name as the new one and is not added
    // again.
    for (const auto& entry : m_mapStates) add(entry.first);
    // The map states left from the previous file, unless written anew: the
    // listing may show a name in other letter case.
    const std::string prefix(kMapStateFilePrefix);
    for (const plat::SPlatFolderEntry& e : plat::ListFolder(work)) {
      // Only the listed name is lowered, so the prefix constant itself has to be lower case.
      if (e.directory || e.name.size() < prefix.size() || Lower(e.name.substr(0, prefix.size())) != prefix) continue;
      const std::string mapName = e.name.substr(prefix.size());
      const std::string lower = Lower(mapName);
      const bool known = std::any_of(header.entries.begin(), header.entries.end(),
                                     [&](const auto& entry) { return Lower(entry.second) == lower; });
      if (!known) add(mapName);
    }
    // The header chunk comes last, because the sub ids it lists are known only once the map states
    // have been added.
    CBaseMemoryStreamOutput* chunk = file.BeginChunk(kLogChunkSaveGameHeader, 0, 1, 262144);
    if (!chunk) throw std::runtime_error("CLogSaveGameWriter: cannot write " + file.GetFileName());
    header.Write(*chunk);
    if (!file.EndChunk()) throw std::runtime_error("CLogSaveGameWriter: cannot write " + file.GetFileName());
    CloseOrThrow(file);
  } catch (...) {
    file.Discard();
    throw;
  }
}
