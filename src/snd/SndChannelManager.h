#pragma once
// Every channel of the sound system in three fixed pools (2D, 3D, stream),
// created once from the voices the output granted. A full pool takes a busy
// channel by priority and loudness.

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

class CSndChannel;
class CSndChannel2d;
class CSndChannel3d;
class CSndChannelStream;
class CSndMain;
class CSndSample;

struct CSndChannelPoolSizes {
  // From the number of voices and the requested 3D count (-1: none).
  void Compute(int32_t voices, int32_t requested3d);
  int32_t stream = -1;
  int32_t channels3d = -1;
  int32_t channels2d = -1;
};

class CSndChannelManager {
 public:
  // Voices are handed out 2D first, then 3D, then streams.
  CSndChannelManager(CSndMain& owner, int32_t requested3d);
  ~CSndChannelManager();
  CSndChannelManager(const CSndChannelManager&) = delete;
  CSndChannelManager& operator=(const CSndChannelManager&) = delete;

  CSndChannel* Acquire2d(const CSndSample& sample);
  CSndChannel* Acquire3d(const CSndSample& sample);
  CSndChannel* AcquireStream(const CSndSample& sample);
  CSndChannel* FindFree2d() const;
  CSndChannel* FindFree3d() const;
  CSndChannel* FindFreeStream() const;
  // The first channel of the sample's pool that plays the same file.
  CSndChannel* FindPlaying(const CSndSample& sample) const;
  void UpdateAll();
  void PauseAll();
  void ResumeAll();
  void StopAll();
  // Ends every positioned sound (a map closing).
  void EndAll3d();
  void Report(std::ostream& header, std::ostream& out2d, std::ostream& out3d, std::ostream& outStream) const;

  const std::vector<std::unique_ptr<CSndChannel2d>>& Get2d() const { return m_2d; }
  const std::vector<std::unique_ptr<CSndChannel3d>>& Get3d() const { return m_3d; }
  const std::vector<std::unique_ptr<CSndChannelStream>>& GetStreams() const { return m_streams; }

 private:
  template <class Pool>
  CSndChannel* Acquire(const Pool& pool, const CSndSample& sample);
  template <class Fn>
  void ForEach(Fn fn) const;

  CSndMain& m_owner;
  CSndChannelPoolSizes m_sizes;
  std::vector<std::unique_ptr<CSndChannel2d>> m_2d;
  std::vector<std::unique_ptr<CSndChannel3d>> m_3d;
  std::vector<std::unique_ptr<CSndChannelStream>> m_streams;
};

// Whether a full pool's search takes this channel: at once for a higher
// priority value; among equals the quietest not louder than the new sound.
// Returns true when the search stops.
bool SndConsiderSteal(const CSndSample& sample, CSndChannel& channel, CSndChannel*& candidate);
