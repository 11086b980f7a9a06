/*
 * Writes the file header on construction, then appends one chunk for each BeginChunk and EndChunk
 * pair to a temporary file. An error code is never cleared, so one failed chunk makes Close
 * discard the whole file. Close, Discard and the destructor all release m_stream, and a null
 * m_stream marks the writer as finished.
 */
#include "base/CnkFileOutput.h"

#include <zlib.h>

#include <exception>
#include <new>
#include <vector>

#include "base/FsFile.h"
#include "base/FsFileSystem.h"

CCnkFileOutput::CCnkFileOutput(const std::string& path, uint32_t fileKind, uint32_t headerValue, bool compress)
    : m_path(path), m_tempPath(path + ".tmp"), m_compress(compress), m_uncaught(std::uncaught_exceptions()) {
  m_stream = std::make_unique<CFsFileOutput>(m_tempPath, false, true, false);
  // The destructor does not run for a constructor that throws, so the temporary file has to be
  // removed here.
  try {
    m_stream->Seek(0);
    StreamWrite<uint32_t>(*m_stream, kCnkMagic);
    StreamWrite<uint32_t>(*m_stream, kCnkVersion);
    StreamWrite<uint32_t>(*m_stream, fileKind);
    StreamWrite<uint32_t>(*m_stream, headerValue);
    StreamWrite<uint32_t>(*m_stream, 0);
  } catch (...) {
    Discard();
    throw;
  }
}

CCnkFileOutput::~CCnkFileOutput() {
  if (!m_stream) return;
  // Compared with the count at construction rather than with zero: a writer made while one
  // exception is already in flight still commits if the count is 1 at the end, but one made at 0
  // and destroyed at 1 discards.
  if (std::uncaught_exceptions() > m_uncaught) {
    Discard();
  } else {
    Close();
  }
}

// The id should not be 0, which the reader takes as the end of a version 3 file.
CBaseMemoryStreamOutput* CCnkFileOutput::BeginChunk(uint16_t id, uint16_t subId, uint16_t type,
                                                   uint32_t initialCapacity) {
  DropChunk();
  try {
    m_chunk = std::make_unique<CBaseMemoryStreamOutput>(initialCapacity);
  } catch (const std::bad_alloc&) {
    m_error = kErrorNoBuffer;
    return nullptr;
  }
  m_current = SCnkHeader{};
  m_current.id = id;
  m_current.subId = subId;
  m_current.type = type;
  m_current.flags = m_compress ? kCnkFlagCompressed : 0;
  m_begun = true;
  return m_chunk.get();
}

void CCnkFileOutput::DropChunk() {
  m_chunk.reset();
  m_current = SCnkHeader{};
  m_begun = false;
}

bool CCnkFileOutput::EndChunk() {
  if (!m_stream) {
    m_error = kErrorNotOpen;
    return false;
  }
  if (!m_begun) {
    m_error = kErrorNotBegun;
    return false;
  }
  const uint32_t n = m_chunk->GetSize();
  if (m_chunkCount >= kCnkMaxChunks || n > kCnkMaxUnpackedSize) {
    m_error = m_chunkCount >= kCnkMaxChunks ? kErrorTooManyChunks : kErrorTooLarge;
    DropChunk();
    return false;
  }
  try {
    const uint8_t* data = m_chunk->GetData();
    uint32_t stored = n;
    std::vector<uint8_t> packed;
    if (m_compress) {
      packed.resize(CnkCompressBufferSize(n));
      uLongf packedSize = static_cast<uLongf>(packed.size());
      static const uint8_t kEmpty = 0;
      // On entry packedSize is the room in the buffer, afterwards the bytes used. Empty content
      // still gets a valid source pointer and yields a short zlib stream, so its stored size is
      // not 0.
      if (compress(packed.data(), &packedSize, n ? data : &kEmpty, n) != Z_OK) {
        m_error = kErrorCompress;
        DropChunk();
        return false;
      }
      data = packed.data();
      stored = static_cast<uint32_t>(packedSize);
    }
    m_current.storedSize = stored;
    m_current.unpackedSize = n;

    // The field order must match ReadChunkHeader. The header is written only now because the
    // stored size is known after compression.
    CBaseMemoryStreamOutput header(kCnkHeaderSizeV3);
    header << m_current.id << m_current.subId << m_current.flags << m_current.storedSize << m_current.type
           << m_current.unpackedSize;
    m_stream->Write(header.GetData(), header.GetSize());
    if (stored) m_stream->Write(data, stored);
  } catch (const std::exception&) {
    // Disk full, or memory for the compressed copy: the file is incomplete
    // and will not replace the destination.
    m_error = kErrorWrite;
    DropChunk();
    return false;
  }
  ++m_chunkCount;
  DropChunk();
  return true;
}

bool CCnkFileOutput::Close() {
  if (!m_stream) return m_committed;
  // A chunk begun but not ended is dropped without counting as an error.
  DropChunk();
  if (!IsOk()) {
    Discard();
    return false;
  }
  // On the disk before the rename, so that a crash leaves one whole file.
  m_stream->Flush();
  m_stream.reset();
  try {
    CFsFileSystem::Instance()->RenameFile(m_tempPath, m_path);
  } catch (const std::exception&) {
    m_error = kErrorWrite;
    Discard();
    return false;
  }
  m_committed = true;
  return true;
}

void CCnkFileOutput::Discard() {
  m_stream.reset();
  DropChunk();
  try {
    CFsFileSystem::Instance()->DeleteFile(m_tempPath);
  } catch (const std::exception&) {
  }
}
