#pragma once
// An animation clip (".ska"): tracks of keys per bone channel, sharing one
// array of key times and one of key values, with the clip's length, address
// mode, interpolation and the example frames of pose blending. Clips whose
// tracks run past their keys or whose key times fall are refused whole (the
// pose would read past the keys or divide by a negative span).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CBaseStreamInput;

struct SSkTrack {
  uint32_t firstKey = 0;
  uint32_t keyCount = 0;
  uint32_t kind = 0;  // 0 translation, 1 rotation
  uint32_t hash = 0;  // bone name hash, or the weight track's
};

struct SSkKey {
  float value[4] = {0, 0, 0, 0};
  float tangent[4] = {0, 0, 0, 0};
};

class CSkAnimation {
 public:
  static constexpr uint32_t kMagic = 0xA7148107;
  // The track that animates no bone but the clip's weight.
  static constexpr uint32_t kWeightTrackHash = 0x16C2CE77;

  CSkAnimation() = default;
  // Opens the file through the file system and reads it (magic and body).
  explicit CSkAnimation(const std::string& fileName);
  // Magic and body from a stream; `name` names the source in reports.
  void Load(CBaseStreamInput& stream, const std::string& name);
  // The body (version and the rest); empty for an unknown version or a
  // refused clip (logged, naming `source`). Stream errors propagate.
  void Read(CBaseStreamInput& stream, const std::string& source = "stream");

  // k with time[k] <= t < time[k + 1] within the track, the last key at or
  // past the last time, -1 before the first time or without keys.
  int32_t FindKey(float time, uint32_t track) const;

  uint32_t GetTrackCount() const { return static_cast<uint32_t>(m_tracks.size()); }
  const SSkTrack& GetTrack(uint32_t track) const { return m_tracks[track]; }
  const std::vector<float>& GetKeyTimes() const { return m_times; }
  const std::vector<SSkKey>& GetKeys() const { return m_keys; }
  float GetLength() const { return m_length; }
  uint32_t GetFrameCount() const { return m_frameCount; }
  uint32_t GetAddressMode() const { return m_addressMode; }
  uint32_t GetInterpolation() const { return m_interpolation; }
  const std::vector<uint32_t>& GetExampleIds() const { return m_exampleIds; }
  const std::vector<std::array<uint32_t, 2>>& GetExtraRecords() const { return m_extra; }
  const std::string& GetName() const { return m_name; }
  bool IsEmpty() const { return m_tracks.empty(); }

 private:
  void Clear();
  bool Validate(const std::string& source) const;

  std::vector<SSkTrack> m_tracks;
  std::vector<float> m_times;
  std::vector<SSkKey> m_keys;
  float m_length = 1.0f;
  uint32_t m_frameCount = 0;
  uint32_t m_addressMode = 1;
  uint32_t m_interpolation = 2;
  std::vector<uint32_t> m_exampleIds;
  std::vector<std::array<uint32_t, 2>> m_extra;
  std::string m_name;
};
