/*
 * Reads a clip from a stream into flat arrays and answers key lookups on them. Load checks the
 * magic and hands the rest to Read, which fills the fields in file order and then has Validate
 * judge the result; a clip that fails is emptied. FindKey relies on that check, as it bisects
 * without testing ranges or order itself.
 */
#include "dsp/sk/SkAnimation.h"

#include "base/BaseStream.h"
#include "base/DbgAssert.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"

CSkAnimation::CSkAnimation(const std::string& fileName) {
  CFsFileInput file(fileName);
  Load(file, fileName);
}

// Assigning a fresh object brings back the member defaults (length 1, address mode 1,
// interpolation 2), which stand in for fields that an older body does not store.
void CSkAnimation::Clear() { *this = CSkAnimation(); }

void CSkAnimation::Load(CBaseStreamInput& in, const std::string& name) {
  Clear();
  if (StreamRead<uint32_t>(in) != kMagic) {
    // Whatever follows is not a clip: reading it as one would only fill the
    // clip with garbage, so it stays empty once the report returns.
    BaseAssertMsg("SkAnimation", __LINE__, "", "Corrupted file data (File: %s)", name.c_str());
    return;
  }
  Read(in, name);
}

void CSkAnimation::Read(CBaseStreamInput& in, const std::string& source) {
  Clear();
  const uint32_t version = StreamRead<uint32_t>(in);
  if (version < 1 || version > 6) return;
  m_tracks.resize(StreamReadCount(in, 16));
  for (SSkTrack& t : m_tracks) {
    t.firstKey = StreamRead<uint32_t>(in);
    t.keyCount = StreamRead<uint32_t>(in);
    t.kind = StreamRead<uint32_t>(in);
    t.hash = StreamRead<uint32_t>(in);
  }
  // Each key is a time and a value: 36 bytes.
  const uint32_t keyCount = StreamReadCount(in, 36);
  m_times.resize(keyCount);
  for (float& t : m_times) t = StreamRead<float>(in);
  m_keys.resize(keyCount);
  for (SSkKey& k : m_keys) {
    for (float& v : k.value) v = StreamRead<float>(in);
    for (float& v : k.tangent) v = StreamRead<float>(in);
  }
  // Later versions append fields, so a version 3 body ends after the address mode and keeps the
  // default interpolation 2 and frame count 0.
  if (version >= 2) m_length = StreamRead<float>(in);
  if (version >= 3) m_addressMode = StreamRead<uint32_t>(in);
  if (version >= 4) {
    m_interpolation = StreamRead<uint32_t>(in);
    m_frameCount = StreamRead<uint32_t>(in);
  }
  if (version >= 5) {
    m_exampleIds.resize(StreamReadCount(in, 4));
    for (uint32_t& id : m_exampleIds) id = StreamRead<uint32_t>(in);
  }
  if (version >= 6) {
    m_extra.resize(StreamReadCount(in, 8));
    for (auto& e : m_extra) {
      e[0] = StreamRead<uint32_t>(in);
      e[1] = StreamRead<uint32_t>(in);
    }
    StreamReadString(in, m_name);
  }
  if (!Validate(source)) Clear();
}

bool CSkAnimation::Validate(const std::string& source) const {
  for (uint32_t i = 0; i < m_tracks.size(); ++i) {
    const SSkTrack& t = m_tracks[i];
    const char* reason = nullptr;
    // Summed in 64 bits: firstKey 0xFFFFFFFF with 2 keys would wrap to 1 in 32 bits and could
    // pass.
    if (uint64_t{t.firstKey} + t.keyCount > m_times.size()) {
      reason = "keys past the clip's keys";
    } else {
      for (uint32_t k = 1; k < t.keyCount && !reason; ++k) {
        // Also refuses NaN times: a comparison with them is false.
        if (!(m_times[t.firstKey + k] >= m_times[t.firstKey + k - 1])) reason = "key times that fall";
      }
    }
    if (reason) {
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "SkAnimation", "Clip refused (%s): track %u has %s.",
                                           source.c_str(), i, reason);
      return false;
    }
  }
  return true;
}

int32_t CSkAnimation::FindKey(float time, uint32_t track) const {
  const SSkTrack& t = m_tracks[track];
  const float* times = m_times.data() + t.firstKey;
  uint32_t lo = 0, hi = t.keyCount;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    // Bit 0 of c means the time is before key mid, bit 1 that it has reached the next key. With
    // times 0, 0.25, 0.5, 1 and time 0.3, mid 2 gives 1 and hi drops to 2, then mid 1 gives 0 and
    // is returned. At mid + 1 == hi the next key needs no test: hi is the end or a key already
    // found later than the time.
    int c = time < times[mid] ? 1 : 0;
    if (mid + 1 < hi && time >= times[mid + 1]) c += 2;
    if (c == 0) return static_cast<int32_t>(mid);
    if (c == 1) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}
