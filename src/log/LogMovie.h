#pragma once
// Replay files: the map's name, the game-setup record and the commands of
// every step, so that the deterministic simulation can run the game again.
//
// Layout: 'Z' 'R' 'V', i32 format version 200, i32 game version 85918, u32
// length and the map name, u32 length and the game-setup record, then step
// records {u32 step, u32 byte count, the step's command frames} in increasing
// step order to the end of the file.

#include <cstdint>
#include <memory>
#include <string>

#include "log/LogGameSetup.h"

class CBaseMemoryStreamOutput;
class CFsFileInput;

// What a start path tells the step triggers about recording or playing.
struct SLogMovieInfo {
  std::string FilePath;
  uint32_t Append = 0;  // 0 creates the file anew
  uint32_t Unused = 0;
  std::string MapName;
  // -1 never stop, 0 stop at the end of the file, above 0 stop at that step.
  int32_t StopStep = -1;
  uint32_t Play = 0;
  const SGameSetup* Setup = nullptr;  // not owned
};

inline constexpr int32_t kLogMovieVersion = 200;
inline constexpr int32_t kLogMovieGameVersion = 85918;

// Writes the header at construction and appends one record per step; the
// file is closed after each write, so it is a valid replay after every step.
class CLogMovieRecorder {
 public:
  explicit CLogMovieRecorder(const SLogMovieInfo& info);
  void WriteStep(uint32_t step, uint32_t size, const uint8_t* bytes);
  const std::string& GetPath() const { return m_path; }

 private:
  SLogMovieInfo m_info;
  SGameSetup m_setup;  // the info's record, kept with the copy
  std::string m_path;
};

class CLogMoviePlayer {
 public:
  // Opens and checks the file; every problem is a std::runtime_error naming
  // the path.
  explicit CLogMoviePlayer(const SLogMovieInfo& info);
  ~CLogMoviePlayer();
  CLogMoviePlayer(const CLogMoviePlayer&) = delete;
  CLogMoviePlayer& operator=(const CLogMoviePlayer&) = delete;

  // False at the end of the file; otherwise the next record's step and its
  // bytes appended to `out`. A record cut short, longer than what is left, or
  // whose step is not above the one before throws "CLogMoviePlayer::Read:
  // Cannot read data from movie.".
  bool Read(uint32_t& step, CBaseMemoryStreamOutput& out);
  // The step of the last record (computed once).
  uint32_t GetMovieLength();
  bool IsAtEnd();
  std::string GetMapName() const { return m_mapName; }
  SGameSetup GetGameSetup() const { return m_setup; }
  int32_t GetGameVersion() const { return m_gameVersion; }

 private:
  SLogMovieInfo m_info;
  std::unique_ptr<CFsFileInput> m_file;
  uint32_t m_length = 0;
  uint32_t m_lastStep = 0;
  int32_t m_version = 0;
  int32_t m_gameVersion = 0;
  std::string m_mapName;
  SGameSetup m_setup;
};

// True when the file opens, is longer than 12 bytes, starts with the magic
// and has a readable map name. Never throws.
bool IsMovieFile(const std::string& path);

// A map name as a part of a file name: path separators, drive colons and
// other characters that a file name cannot hold become '_', and leading dots
// are dropped, so that no name leaves its folder.
std::string LogCleanMapNameForFile(const std::string& mapName);
// Whether a map name read from a replay may be opened: a relative path
// without ".." parts, not empty.
bool LogIsSafeMapPath(const std::string& mapName);
