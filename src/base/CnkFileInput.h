#pragma once
// Reader of chunk files (maps, savegames, game data, resources). Opening
// indexes every chunk header; a chunk is then handed out whole, inflated if
// needed, as a memory stream that stays valid until CloseChunk.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/CnkException.h"
#include "base/CnkFile.h"

class CBaseStreamInputSeekable;

class CCnkFileInput {
 public:
  // Throws CCnkException: 0 missing file, 1 unopenable, 2 not a chunk file of
  // version 2 or 3, or a chunk that runs past the end of the file, or more
  // chunks than kCnkMaxChunks. A damaged file is refused here as a whole.
  explicit CCnkFileInput(const std::string& path);
  // A chunk file held in memory (a chunk file packed into another one's
  // chunk); the bytes are copied. `name` only names it in errors. Codes as
  // above, from 2 on.
  CCnkFileInput(const CBaseMemoryStreamInput& bytes, const std::string& name);
  ~CCnkFileInput();
  CCnkFileInput(const CCnkFileInput&) = delete;
  CCnkFileInput& operator=(const CCnkFileInput&) = delete;

  // The first chunk with this id, sub-id and type.
  bool FindChunk(uint16_t id, uint16_t subId, uint16_t type, uint32_t* index = nullptr) const;

  // Only the first chunk with this id and sub-id is considered: when its type
  // differs from `type` (unless -1) the chunk counts as missing. Never null;
  // throws code 4 when missing, code 3 when the data does not inflate to at
  // most the stored unpacked size. Replaces a stream still handed out.
  CBaseMemoryStreamInput* GetChunk(uint16_t id, uint16_t subId, int32_t type = -1);
  void CloseChunk();

  const std::string& GetFileName() const { return m_path; }
  const SCnkFileHeader& GetFileHeader() const { return m_fileHeader; }
  // Header of the chunk handed out last (zero while none is).
  const SCnkHeader& GetCurrentHeader() const { return m_current; }
  uint32_t GetChunkCount() const { return static_cast<uint32_t>(m_directory.size()); }
  const SCnkHeader& GetChunkHeader(uint32_t index) const { return m_directory[index].header; }

 private:
  struct SEntry {
    SCnkHeader header;
    uint32_t offset;  // of the chunk header in the file
  };

  void ReadFileHeader();
  void Index();
  SCnkHeader ReadChunkHeader();
  [[noreturn]] void ThrowInvalid(const char* message) const;

  std::string m_path;
  std::unique_ptr<CBaseStreamInputSeekable> m_stream;
  uint32_t m_size = 0;
  SCnkFileHeader m_fileHeader;
  SCnkHeader m_current;
  std::unique_ptr<CBaseMemoryStreamInput> m_chunk;
  bool m_open = false;
  std::vector<SEntry> m_directory;
};
