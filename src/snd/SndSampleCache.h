#pragma once
// Play templates (`CSndSample`: a file's data and the parameters of its next
// play) and the byte-limited cache of the effect player's templates: often
// used files stay loaded, rarely used ones age out, at most one a second.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CSndSampleData;
class CSndSampleDataManager;

// What a pool does when the same file already plays: 0 play another
// instance, 1 stop it and start anew, 2 do not start.
enum ESndPlayMode : int32_t { kSndPlayAnother = 0, kSndPlayRestart = 1, kSndPlayOnce = 2 };

class CSndSample {
 public:
  CSndSample(CSndSampleDataManager& manager, const std::string& fileName, int32_t kind);
  ~CSndSample();
  CSndSample(const CSndSample&) = delete;
  CSndSample& operator=(const CSndSample&) = delete;
  // The defaults again, except priority, categories and data.
  void Reset();

  CSndSampleData* GetData() const { return m_data; }

  int32_t playMode = kSndPlayRestart;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float maxDistance = 5.0f;
  float minDistance = 0.0f;
  float volume = 1.0f;
  float pan = 0.5f;
  float rate = 1.0f;
  int32_t priority = 2;
  uint32_t categoryMask = 0;
  int32_t loopCount = 1;  // 0 repeats for ever

 private:
  CSndSampleDataManager& m_manager;
  CSndSampleData* m_data;
};

class CSndSampleCache {
 public:
  CSndSampleCache(CSndSampleDataManager& manager, uint32_t limit) : m_manager(manager), m_limit(limit) {}
  ~CSndSampleCache() { Clear(); }
  CSndSampleCache(const CSndSampleCache&) = delete;
  CSndSampleCache& operator=(const CSndSampleCache&) = delete;

  // The cached template, reset, or a new one (after making room for it).
  CSndSample* Get(const std::string& fileName, int32_t kind);
  // Once per sound update with its delta.
  void Age(uint32_t deltaMs);
  void Clear();
  // The use counter of a cached name, -1 when not cached.
  int32_t GetUseCount(const std::string& fileName) const;
  size_t GetCount() const { return m_entries.size(); }

 private:
  struct SEntry {
    std::unique_ptr<CSndSample> sample;
    uint32_t uses = 0;
  };
  using EntryMap = std::map<std::string, SEntry>;
  void Evict();
  void Remove(EntryMap::iterator entry);

  CSndSampleDataManager& m_manager;
  uint32_t m_ageTimer = 0;
  uint32_t m_totalSize = 0;
  uint32_t m_limit;
  EntryMap m_entries;
};
