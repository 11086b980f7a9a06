/*
 * Both constructors run ReadFileHeader and then Index, because the version found by the first
 * decides how ReadChunkHeader parses for the second. Index walks the chunk headers and records
 * their offsets without loading any content. GetChunk looks a chunk up in that directory, seeks
 * back in the same stream, and reads and if needed inflates the data. One chunk is open at a time,
 * so the next GetChunk ends the previous stream.
 */
#include "base/CnkFileInput.h"

#include <algorithm>

#include "base/BaseInflate.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"

namespace {
constexpr const char* kWrongMagic = "Invalid file (wrong magic)";
constexpr const char* kWrongFormat = "Invalid file (wrong format)";
}  // namespace

CCnkFileInput::CCnkFileInput(const std::string& path) : m_path(path) {
  if (!CFsFileSystem::Instance()->FileExists(path)) {
    throw CCnkException(CCnkException::kFileNotFound, "File not found", path);
  }
  try {
    auto file = std::make_unique<CFsFileInput>(path);
    m_size = file->GetSize();
    m_stream = std::move(file);
  } catch (const CBaseStreamException&) {
    throw CCnkException(CCnkException::kOpenFailed, "Error opening file", path);
  }
  ReadFileHeader();
  Index();
}

CCnkFileInput::CCnkFileInput(const CBaseMemoryStreamInput& bytes, const std::string& name) : m_path(name) {
  auto copy = std::make_unique<CBaseMemoryStreamInput>(bytes.GetData(), bytes.GetSize(), true);
  m_size = copy->GetSize();
  m_stream = std::move(copy);
  ReadFileHeader();
  Index();
}

// Defined here because the header only forward-declares the stream type, and unique_ptr needs the
// complete type to delete it.
CCnkFileInput::~CCnkFileInput() = default;

void CCnkFileInput::ThrowInvalid(const char* message) const {
  throw CCnkException(CCnkException::kInvalidFile, message, "");
}

void CCnkFileInput::ReadFileHeader() {
  const uint32_t size = m_size;
  uint8_t raw[kCnkFileHeaderSize];
  // The magic is judged before the full header length, so a truncated file that starts with the
  // right magic reports a wrong format. Until the later length check has passed, raw may be only
  // partly filled.
  if (size < 4) ThrowInvalid(kWrongMagic);
  m_stream->Seek(0);
  m_stream->Read(raw, std::min(size, kCnkFileHeaderSize));
  CBaseMemoryStreamInput in(raw, sizeof raw, false);
  m_fileHeader.magic = StreamRead<uint32_t>(in);
  if (m_fileHeader.magic != kCnkMagic) ThrowInvalid(kWrongMagic);
  if (size < kCnkFileHeaderSize) ThrowInvalid(kWrongFormat);
  m_fileHeader.version = StreamRead<uint32_t>(in);
  m_fileHeader.fileKind = StreamRead<uint32_t>(in);
  m_fileHeader.headerValue = StreamRead<uint32_t>(in);
  m_fileHeader.reserved = StreamRead<uint32_t>(in);
  if (m_fileHeader.version != kCnkVersion && m_fileHeader.version != kCnkOldVersion) ThrowInvalid(kWrongFormat);
}

SCnkHeader CCnkFileInput::ReadChunkHeader() {
  const bool v3 = m_fileHeader.version == kCnkVersion;
  uint8_t raw[kCnkHeaderSizeV3];
  const uint32_t size = v3 ? kCnkHeaderSizeV3 : kCnkHeaderSizeV2;
  m_stream->Read(raw, size);
  CBaseMemoryStreamInput in(raw, size, false);
  SCnkHeader h;
  h.id = StreamRead<uint16_t>(in);
  h.subId = StreamRead<uint16_t>(in);
  h.flags = StreamRead<uint16_t>(in);
  h.storedSize = StreamRead<uint32_t>(in);
  h.type = StreamRead<uint16_t>(in);
  // Version 2 headers end after the type, 12 bytes instead of 16, so the stored size serves as the
  // unpacked size too.
  h.unpackedSize = v3 ? StreamRead<uint32_t>(in) : h.storedSize;
  return h;
}

void CCnkFileInput::Index() {
  const bool v3 = m_fileHeader.version == kCnkVersion;
  const uint32_t headerSize = v3 ? kCnkHeaderSizeV3 : kCnkHeaderSizeV2;
  const uint64_t fileSize = m_size;
  uint64_t pos = kCnkFileHeaderSize;
  while (pos < fileSize) {
    if (fileSize - pos < headerSize) ThrowInvalid(kWrongFormat);
    m_stream->Seek(static_cast<uint32_t>(pos));
    const SCnkHeader h = ReadChunkHeader();
    // In version 3 an id of 0 ends the directory and whatever follows is ignored; in version 2
    // such a chunk is indexed like the others.
    if (v3 && h.id == 0) break;
    if (m_directory.size() >= kCnkMaxChunks) ThrowInvalid(kWrongFormat);
    // The subtraction cannot wrap, because a whole header was found to fit above. With pos 20 in a
    // 100-byte file and a 16-byte header, 64 stored bytes are accepted and move pos to 100, ending
    // the loop; 65 are refused.
    if (h.storedSize > fileSize - pos - headerSize) ThrowInvalid(kWrongFormat);
    m_directory.push_back({h, static_cast<uint32_t>(pos)});
    pos += headerSize + uint64_t(h.storedSize);
  }
}

// Goes on past chunks whose type differs, unlike GetChunk: with (5, 0, type 1) stored before (5,
// 0, type 2), asking for type 2 gives index 1 here, while GetChunk throws. The index is left
// untouched when nothing matches.
bool CCnkFileInput::FindChunk(uint16_t id, uint16_t subId, uint16_t type, uint32_t* index) const {
  for (size_t i = 0; i < m_directory.size(); ++i) {
    const SCnkHeader& h = m_directory[i].header;
    if (h.id == id && h.subId == subId && h.type == type) {
      if (index) *index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

CBaseMemoryStreamInput* CCnkFileInput::GetChunk(uint16_t id, uint16_t subId, int32_t type) {
  CloseChunk();
  const SEntry* entry = nullptr;
  for (const SEntry& e : m_directory) {
    if (e.header.id == id && e.header.subId == subId) {
      entry = &e;
      break;
    }
  }
  if (!entry || (type != -1 && entry->header.type != static_cast<uint32_t>(type))) {
    throw CCnkException(CCnkException::kChunkNotFound, "Chunk not found", "");
  }

  m_stream->Seek(entry->offset);
  // Reading the header again also leaves the stream at the first data byte.
  const SCnkHeader h = ReadChunkHeader();
  std::vector<uint8_t> stored(h.storedSize);
  if (!stored.empty()) m_stream->Read(stored.data(), h.storedSize);

  if (h.IsCompressed()) {
    const uint64_t limit = std::min<uint64_t>(h.unpackedSize, kCnkMaxUnpackedSize);
    std::vector<uint8_t> content;
    if (h.unpackedSize > limit || !InflateClaimIsPossible(h.storedSize, h.unpackedSize) ||
        !InflateBounded(stored.data(), h.storedSize, static_cast<uint32_t>(limit), content)) {
      throw CCnkException(CCnkException::kUnzipFailed, "Error unzipping chunk", "");
    }
    m_chunk = std::make_unique<CBaseMemoryStreamInput>(content.data(), static_cast<uint32_t>(content.size()), true);
  } else {
    m_chunk = std::make_unique<CBaseMemoryStreamInput>(stored.data(), h.storedSize, true);
  }
  // Set only once the stream exists: when reading or inflating throws, the state stays as
  // CloseChunk left it.
  m_current = h;
  m_open = true;
  return m_chunk.get();
}

void CCnkFileInput::CloseChunk() {
  m_chunk.reset();
  m_current = SCnkHeader{};
  m_open = false;
}
