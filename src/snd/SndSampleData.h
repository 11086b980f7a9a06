#pragma once
// One sound file's decoded sound, shared by everything that plays it, and
// the manager that keeps them by file name and frees each with its last
// user. Effect sounds play from memory; stream data (kind 2) holds nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace plat {
class CAudioBuffer;
class CAudioDevice;
class IAudioFileSource;
}  // namespace plat

// Data kinds: the pool a file plays in.
enum ESndDataKind : int32_t { kSndData2d = 0, kSndData3d = 1, kSndDataStream = 2 };

// Reads a file of the game's file system (loose or in a pak) for the
// decoder; null when it cannot be opened. Never throws.
std::unique_ptr<plat::IAudioFileSource> SndOpenFileSource(const std::string& fileName);

class CSndSampleData {
 public:
  // Decodes the file unless the kind is stream (3D data mixed down to mono,
  // as only mono sound is placed in space). Without a device, or for a file
  // that is missing, truncated or no sound, the data holds no bytes; a file
  // that is there but unreadable is reported (ReportUnreadable).
  CSndSampleData(const std::string& fileName, int32_t kind, plat::CAudioDevice* device);
  ~CSndSampleData();

  const std::string& GetFileName() const { return m_fileName; }
  int32_t GetKind() const { return m_kind; }
  int32_t GetUsers() const { return m_users; }
  // Bytes of decoded sound held (0 for stream data and unreadable files).
  uint32_t GetSize() const { return m_size; }
  bool HasBytes() const { return m_buffer != nullptr; }
  const plat::CAudioBuffer* GetBuffer() const { return m_buffer.get(); }
  bool IsMp3() const { return m_mp3; }
  bool IsMonoWav() const { return m_monoWav; }
  // One log line naming the file and why it plays silence; later calls for
  // the same data say nothing.
  void ReportUnreadable(const std::string& why) const;

 private:
  friend class CSndSampleDataManager;
  int32_t m_users = 0;
  uint32_t m_size = 0;
  std::unique_ptr<plat::CAudioBuffer> m_buffer;
  std::string m_fileName;
  int32_t m_kind;
  bool m_mp3 = false;
  bool m_monoWav = false;
  mutable bool m_reported = false;
};

// Owned by the sound system (its buffers belong to its device).
class CSndSampleDataManager {
 public:
  explicit CSndSampleDataManager(plat::CAudioDevice* device) : m_device(device) {}
  ~CSndSampleDataManager() { Clear(); }
  CSndSampleDataManager(const CSndSampleDataManager&) = delete;
  CSndSampleDataManager& operator=(const CSndSampleDataManager&) = delete;

  // A name already known returns its data whatever kind is asked (the
  // first kind wins). Adds one user.
  CSndSampleData* Acquire(const std::string& fileName, int32_t kind);
  // Takes one user away, frees the data with its last; the pointer is
  // cleared in every case (a second release does nothing).
  void Release(CSndSampleData*& data);
  void Clear();
  size_t GetCount() const { return m_data.size(); }

 private:
  plat::CAudioDevice* m_device;
  std::map<std::string, std::unique_ptr<CSndSampleData>> m_data;
  uint32_t m_totalSize = 0;
};
