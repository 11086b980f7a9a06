/*
 * Keeps one sample template per file name and drops the least used ones when their total size
 * passes the limit or they go unrequested. Get raises a use count and Age lowers it about once a
 * second. The cache owns the templates, so a returned pointer lasts only until its entry is
 * removed.
 */
#include "snd/SndSampleCache.h"

#include "snd/SndSampleData.h"

CSndSample::CSndSample(CSndSampleDataManager& manager, const std::string& fileName, int32_t kind)
    : m_manager(manager), m_data(manager.Acquire(fileName, kind)) {}

CSndSample::~CSndSample() { m_manager.Release(m_data); }

// Templates are shared, so Get undoes the settings of the previous user.
void CSndSample::Reset() {
  playMode = kSndPlayRestart;
  x = y = z = 0.0f;
  maxDistance = 5.0f;
  minDistance = 0.0f;
  volume = 1.0f;
  pan = 0.5f;
  rate = 1.0f;
  loopCount = 1;
}

CSndSample* CSndSampleCache::Get(const std::string& fileName, int32_t kind) {
  auto it = m_entries.find(fileName);
  if (it != m_entries.end()) {
    if (it->second.uses < 100) ++it->second.uses;
    it->second.sample->Reset();
    return it->second.sample.get();
  }
  auto sample = std::make_unique<CSndSample>(m_manager, fileName, kind);
  m_totalSize += sample->GetData()->GetSize();
  // The new template is stored after the eviction, which never takes it.
  Evict();
  CSndSample* result = sample.get();
  // Starting at 2, an entry nobody requests again drops to 1, then 0, and can go on the third
  // aging pass.
  m_entries.emplace(fileName, SEntry{std::move(sample), 2});
  return result;
}

void CSndSampleCache::Evict() {
  // One file larger than the limit: the eviction ends when nothing else is left.
  while (m_totalSize > m_limit && !m_entries.empty()) {
    auto victim = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->second.uses <= victim->second.uses) victim = it;
    }
    Remove(victim);
  }
}

void CSndSampleCache::Remove(EntryMap::iterator entry) {
  // The size must be read before the erase destroys the sample.
  m_totalSize -= entry->second.sample->GetData()->GetSize();
  m_entries.erase(entry);
}

void CSndSampleCache::Age(uint32_t deltaMs) {
  m_ageTimer += deltaMs;
  if (m_ageTimer < 1000) return;
  m_ageTimer = 0;
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->second.uses == 0) {
      Remove(it);
      // Removal invalidates the iterator, so the pass ends here and later entries are not aged
      // this time.
      return;
    }
    --it->second.uses;
  }
}

void CSndSampleCache::Clear() {
  while (!m_entries.empty()) Remove(m_entries.begin());
  m_totalSize = 0;
  m_ageTimer = 0;
}

int32_t CSndSampleCache::GetUseCount(const std::string& fileName) const {
  auto it = m_entries.find(fileName);
  return it == m_entries.end() ? -1 : static_cast<int32_t>(it->second.uses);
}
