#pragma once
// Campaign savegames. A savegame file packs the party's role-playing data and
// the stored state of every map the party has visited, so that returning to a
// map finds it as it was left. While a game runs, the campaign's state is the
// savegame "workingset" in the save folder; the folder "work" below it is the
// scratch area a savegame is unpacked into (one file per map state and one of
// role-playing data) and packed again from.
//
// Only one reader or writer may exist at a time: both empty the shared
// working set.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/BaseConstants.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CCnkFileInput;
class CCnkFileOutput;

inline constexpr uint16_t kLogChunkSaveGameHeader = 9001;
inline constexpr uint16_t kLogChunkSaveGameMapState = 9002;
inline constexpr uint16_t kLogChunkSaveGameRPGData = 9003;
// Header values of the three kinds of chunk file.
inline constexpr uint32_t kLogSaveGameFileKind = 10;
inline constexpr uint32_t kLogRPGDataFileKind = 12;
inline constexpr uint32_t kLogMapStateFileKind = 9002;

inline constexpr const char* kLogWorkingSetName = "workingset";
inline constexpr const char* kLogRPGDataFileName = kRpgDataFolderName.data();

// The save folder ("save/" in the user folder), created when missing (a
// failure to create it is ignored: opening files in it reports it).
std::string GetSaveFolder();
// The working set ("work/" in the save folder), created when missing; the save
// folder itself is not created here.
std::string GetWorkingSetFolder();
// Sub-folders of the save folder for a product's co-operative games and
// campaigns ("coop", "addon2/campaign" ...), without trailing separator. The
// add-on and mod folders are created; the base game's are not. Empty when no
// known product bit is set.
std::string GetCoopSaveFolder(uint32_t product);
std::string GetCampaignSaveFolder(uint32_t product);

// Map names become file names in the working set ("pf_" + name): a name with
// a path separator, "..", a colon or a control character is refused with a
// runtime error naming it.
void LogCheckMapStateName(const std::string& name);

// Copies a file through a temporary file and a rename, so that a crash keeps
// the previous target whole.
void LogCopyFileSafely(const std::string& from, const std::string& to);

// Chunk 9001: the map the party is on and the map name of each 9002 chunk.
struct CLogSaveGameHeader {
  std::string currentMap;
  // Sub-id to map name, in ascending sub-id order; a sub-id stored twice keeps
  // the later name.
  std::map<uint16_t, std::string> entries;

  // Takes entries until the stream ends.
  void Read(CBaseStreamInput& in);
  void Write(CBaseStreamOutput& out) const;
};

// The header chunk of an opened savegame file. A missing chunk throws the
// container's error, a damaged one the stream's; the chunk is closed either way.
CLogSaveGameHeader LogReadSaveGameHeader(CCnkFileInput& file);

// Claims the working set for one reader or writer at a time.
class CLogWorkingSetClaim {
 public:
  CLogWorkingSetClaim();
  ~CLogWorkingSetClaim();
  CLogWorkingSetClaim(const CLogWorkingSetClaim&) = delete;
  CLogWorkingSetClaim& operator=(const CLogWorkingSetClaim&) = delete;
  void Release();

 private:
  bool m_held = false;
};

// Reads a savegame: unpacks it into the working set and opens its parts.
class CLogSaveGame {
 public:
  // `name` is relative to the save folder. Throws the chunk file's errors
  // ("File not found", "Chunk not found" ...) with the working set emptied,
  // and a runtime error when another reader or writer exists or a file of the
  // working set cannot be deleted.
  explicit CLogSaveGame(const std::string& name);
  // Closes when the caller did not.
  ~CLogSaveGame();
  CLogSaveGame(const CLogSaveGame&) = delete;
  CLogSaveGame& operator=(const CLogSaveGame&) = delete;

  const std::string& GetCurrentMap() const { return m_currentMap; }
  // Opened on the first call and kept; null when the file does not exist.
  CCnkFileInput* GetRPGDataContainer();
  // The stored state of a map, opened on the first call and kept; null (and
  // nothing kept) when the map has no stored state.
  CCnkFileInput* GetMapContainer(const std::string& mapName);
  std::string GetFilePath() const;
  // Drops the open parts, empties the working set and frees it for the next
  // reader or writer.
  void Close();

 private:
  std::string m_name;
  std::string m_currentMap;
  std::unique_ptr<CCnkFileInput> m_rpgData;
  std::map<std::string, std::unique_ptr<CCnkFileInput>> m_mapStates;
  CLogWorkingSetClaim m_claim;
  bool m_closed = false;
};

// Writes a savegame: collects new parts in the working set, keeps the other
// map states of the previous file of that name, and packs everything.
class CLogSaveGameWriter {
 public:
  // Unpacks the map states of an existing file of that name (not its
  // role-playing data). Errors as the reader's.
  explicit CLogSaveGameWriter(const std::string& name);
  // Packs when `Pack` was not called; errors are logged, not thrown.
  ~CLogSaveGameWriter();
  CLogSaveGameWriter(const CLogSaveGameWriter&) = delete;
  CLogSaveGameWriter& operator=(const CLogSaveGameWriter&) = delete;

  // The caller writes chunk 9003 (sub-id 0, type 1) with the party's record.
  CCnkFileOutput* GetRPGDataOutput() { return m_rpgData.get(); }
  // Makes the map the current one; the writer of its state, created on the
  // first request.
  CCnkFileOutput* GetMapStateOutput(const std::string& mapName);
  const std::string& GetCurrentMap() const { return m_currentMap; }
  std::string GetFilePath() const;
  // Finishes the parts, packs the working set into the savegame file, empties
  // the working set and frees it. Throws on a failed write or a missing part;
  // the previous savegame file then stays as it was.
  void Pack();

 private:
  void PackWorkingSet();

  std::string m_name;
  std::string m_currentMap;
  std::unique_ptr<CCnkFileOutput> m_rpgData;
  std::map<std::string, std::unique_ptr<CCnkFileOutput>> m_mapStates;
  CLogWorkingSetClaim m_claim;
  bool m_packed = false;
};
