/*
 * Writes and reads replay files: a header with the map name and game setup, then one record per
 * step. The recorder writes the header once and reopens the file for each step. The player checks
 * the header in its constructor, keeps its file open and hands out one record per Read, in rising
 * step order. The movie length comes from a walk over a second handle, so asking for it does not
 * move playback. The last two functions work on map names alone.
 */
#include "log/LogMovie.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/FsFile.h"

namespace {
constexpr char kMagic[3] = {'Z', 'R', 'V'};
// Three magic bytes and two i32 values: the versions sit at offsets 3 and 7.
constexpr uint32_t kHeaderSize = 11;

struct SHeader {
  char magic[3] = {};
  int32_t version = 0;
  int32_t gameVersion = 0;
  std::string mapName;
};

// The fixed 11 bytes and the map name.
SHeader ReadHeader(CBaseStreamInput& in) {
  SHeader h;
  in.Read(h.magic, 3);
  h.version = StreamRead<int32_t>(in);
  h.gameVersion = StreamRead<int32_t>(in);
  StreamReadString(in, h.mapName);
  return h;
}

// The game-setup record behind the map name, as its own stream.
std::vector<uint8_t> ReadSetupBytes(CBaseStreamInput& in) {
  const uint32_t n = StreamRead<uint32_t>(in);
  // Checked before the vector is sized, so that a damaged length cannot ask for gigabytes.
  StreamCheckRemaining(in, n);
  std::vector<uint8_t> bytes(n);
  if (n) in.Read(bytes.data(), n);
  return bytes;
}
}  // namespace

CLogMovieRecorder::CLogMovieRecorder(const SLogMovieInfo& info) : m_info(info), m_path(info.FilePath) {
  if (info.Setup) m_setup = *info.Setup;
  // The caller's record is not owned and may go away, so the kept info points at the recorder's
  // own copy. Without a caller's record that copy holds the defaults.
  m_info.Setup = &m_setup;
  try {
    CFsFileOutput out(m_path, info.Append != 0);
    uint8_t header[kHeaderSize];
    std::memcpy(header, kMagic, 3);
    stream_detail::Encode<int32_t>(kLogMovieVersion, header + 3);
    stream_detail::Encode<int32_t>(kLogMovieGameVersion, header + 7);
    out.Write(header, kHeaderSize);
    StreamWriteString(out, info.MapName);
    // Saved to memory first, because the record's length goes into the file ahead of its bytes.
    CBaseMemoryStreamOutput setup;
    m_setup.Save(setup);
    StreamWrite<uint32_t>(out, setup.GetSize());
    if (setup.GetSize()) out.Write(setup.GetData(), setup.GetSize());
  } catch (const std::exception&) {
    throw std::runtime_error("CLogMovieRecorder::Constructor: Fileerror: (" + m_path + ")");
  }
}

// Adds 8 bytes and the payload: a step with 3 bytes of commands grows the file by 11. Steps are
// not checked here, but the player refuses a record whose step is not above the one before, and a
// first record of step 0, so callers must pass rising steps from 1 on.
void CLogMovieRecorder::WriteStep(uint32_t step, uint32_t size, const uint8_t* bytes) {
  CFsFileOutput out(m_path, true);
  StreamWrite<uint32_t>(out, step);
  StreamWrite<uint32_t>(out, size);
  if (size) out.Write(bytes, size);
}

CLogMoviePlayer::CLogMoviePlayer(const SLogMovieInfo& info) : m_info(info) {
  const std::string& path = info.FilePath;
  try {
    m_file = std::make_unique<CFsFileInput>(path);
  } catch (const std::exception&) {
    throw std::runtime_error("CLogMoviePlayer::Constructor: Cannot open: (" + path + ")");
  }
  if (m_file->GetSize() <= 12) {
    throw std::runtime_error("CLogMoviePlayer::Constructor: File to small for movie (" + path + ")");
  }
  SHeader h;
  try {
    h = ReadHeader(*m_file);
  } catch (const CBaseStreamException&) {
    throw std::runtime_error("CLogMoviePlayer::Constructor: File is not a movie (" + path + ")");
  }
  if (std::memcmp(h.magic, kMagic, 3) != 0) {
    throw std::runtime_error("CLogMoviePlayer::Constructor: File is not a movie (" + path + ")");
  }
  // Only the format version decides. The game version is stored for GetGameVersion and not
  // compared. The setup record is read after this check, since its place depends on the format.
  if (h.version != kLogMovieVersion) {
    throw std::runtime_error("CLogMoviePlayer::Constructor: Movie has different gameversion (is: " +
                             std::to_string(h.version) + " should: " + std::to_string(kLogMovieVersion) + ")");
  }
  m_version = h.version;
  m_gameVersion = h.gameVersion;
  m_mapName = h.mapName;
  const std::vector<uint8_t> setup = ReadSetupBytes(*m_file);
  CBaseMemoryStreamInput setupStream(setup.data(), static_cast<uint32_t>(setup.size()), false);
  m_setup.Load(setupStream);
}

// Defined here because the header only declares CFsFileInput, and destroying the unique_ptr needs
// the complete type.
CLogMoviePlayer::~CLogMoviePlayer() = default;

bool CLogMoviePlayer::Read(uint32_t& step, CBaseMemoryStreamOutput& out) {
  if (m_file->IsEof()) return false;
  try {
    const uint32_t s = StreamRead<uint32_t>(*m_file);
    const uint32_t n = StreamRead<uint32_t>(*m_file);
    // After step 5 another 5 or a 4 throws. The length is tested before the buffer is allocated,
    // and the caller's step and stream stay untouched until the payload has been read.
    if (s <= m_lastStep || n > m_file->GetRemaining()) throw std::runtime_error("bad record");
    std::vector<uint8_t> bytes(n);
    if (n) m_file->Read(bytes.data(), n);
    m_lastStep = s;
    step = s;
    if (n) out.Write(bytes.data(), n);
    return true;
  } catch (const std::exception&) {
    throw std::runtime_error("CLogMoviePlayer::Read: Cannot read data from movie.");
  }
}

uint32_t CLogMoviePlayer::GetMovieLength() {
  // Zero also stands for "not computed yet", so a movie without records is walked again on each
  // call.
  if (m_length != 0) return m_length;
  try {
    CFsFileInput in(m_info.FilePath);
    (void)ReadHeader(in);
    (void)ReadSetupBytes(in);
    // Only the record headers matter: they are read through a window of the
    // file, since a read per header would cost a system call per step (an
    // hour of play is 36,000 records).
    constexpr uint64_t kWindow = 1 << 16;
    const uint64_t size = in.GetSize();
    std::vector<uint8_t> window;
    uint64_t windowStart = 0;
    uint64_t next = in.Tell();
    uint32_t last = 0;
    while (next < size) {
      if (size - next < 8) throw std::runtime_error("record header cut short");
      // Refills when the 8 header bytes are not all inside the window. With a window over 100 to
      // 65636, a header at 65630 would end at 65638, so the window starts anew at 65630.
      if (next < windowStart || next + 8 > windowStart + window.size()) {
        window.resize(static_cast<size_t>(std::min(kWindow, size - next)));
        in.Seek(static_cast<uint32_t>(next));
        in.Read(window.data(), static_cast<uint32_t>(window.size()));
        windowStart = next;
      }
      const uint8_t* p = window.data() + (next - windowStart);
      const auto u32 = [](const uint8_t* b) {
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
      };
      const uint32_t n = u32(p + 4);
      // The subtraction cannot wrap, since at least 8 bytes were found left above. The 64-bit sum
      // below keeps a large n from wrapping too.
      if (n > size - next - 8) throw std::runtime_error("record longer than the file");
      last = u32(p);
      next += 8 + uint64_t(n);
    }
    m_length = last;
  } catch (const std::exception&) {
    throw std::runtime_error("CLogMoviePlayer::GetMovieLength: error while parsing: (" + m_info.FilePath + ")");
  }
  return m_length;
}

bool CLogMoviePlayer::IsAtEnd() { return m_file->IsEof(); }

// Does not look at the version: a file of another format version gives true here and is still
// refused by the player's constructor.
bool IsMovieFile(const std::string& path) {
  try {
    CFsFileInput in(path);
    if (in.GetSize() <= 12) return false;
    const SHeader h = ReadHeader(in);
    return std::memcmp(h.magic, kMagic, 3) == 0;
  } catch (...) {
    return false;
  }
}

std::string LogCleanMapNameForFile(const std::string& mapName) {
  std::string name = mapName;
  // Only the file's own name counts, not the folders of the map.
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The control character test comes first, because strchr would also match a zero byte. Bytes
    // from 128 up are kept. "maps/..a:b" ends as "a_b", and "maps/" as an empty name.
    if (u < 32 || std::strchr("<>:\"/\\|?*", c)) c = '_';
  }
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  return name;
}

bool LogIsSafeMapPath(const std::string& mapName) {
  if (mapName.empty() || mapName.front() == '/' || mapName.front() == '\\') return false;
  if (mapName.size() > 1 && mapName[1] == ':') return false;
  size_t start = 0;
  while (start <= mapName.size()) {
    size_t end = mapName.find_first_of("/\\", start);
    if (end == std::string::npos) end = mapName.size();
    // Compares whole parts: "a/../b" is refused, "a/..b" passes. A trailing separator leaves an
    // empty last part, which passes as well.
    if (mapName.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}
