#pragma once
// Writer of chunk files. Each chunk is built in memory and appended when it
// ends. The file is written beside its destination and only replaces it once
// everything was written, so a failed save never destroys the previous file.
// After construction nothing throws: failures set an error code (IsOk).

#include <cstdint>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/CnkFile.h"

class CFsFileOutput;

class CCnkFileOutput {
 public:
  enum EError : int32_t {
    kErrorNone = 0,
    kErrorNoBuffer = 1,      // a chunk buffer could not be made
    kErrorNotOpen = 2,       // the file is closed
    kErrorNotBegun = 3,      // a chunk was ended that was never begun
    kErrorCompress = 11,     // compression failed
    kErrorWrite = 12,        // writing or replacing the file failed
    kErrorTooManyChunks = 13,  // more chunks than a reader indexes
    kErrorTooLarge = 14,     // a chunk larger than a reader accepts
  };

  // Throws CFsException when the file cannot be created.
  CCnkFileOutput(const std::string& path, uint32_t fileKind, uint32_t headerValue, bool compress);
  // Without an earlier Close: commits when all went well and no exception is
  // on its way out, otherwise leaves the previous file as it was.
  ~CCnkFileOutput();
  CCnkFileOutput(const CCnkFileOutput&) = delete;
  CCnkFileOutput& operator=(const CCnkFileOutput&) = delete;

  // The buffer to write the chunk's content into, owned by the writer until
  // EndChunk; null (error 1) when it cannot be made. Beginning again before
  // ending drops the earlier content.
  CBaseMemoryStreamOutput* BeginChunk(uint16_t id, uint16_t subId, uint16_t type, uint32_t initialCapacity = 0);
  bool EndChunk();

  bool IsOk() const { return m_error == kErrorNone; }
  int32_t GetErrorCode() const { return m_error; }
  // Finishes the file and puts it in place of the destination; false (and the
  // destination untouched) after any error. Later chunks fail with error 2.
  bool Close();

  // Drops what was written and leaves the destination as it was.
  void Discard();

  const std::string& GetFileName() const { return m_path; }

 private:
  void DropChunk();

  std::string m_path;
  std::string m_tempPath;
  std::unique_ptr<CFsFileOutput> m_stream;
  int32_t m_error = kErrorNone;
  SCnkHeader m_current;
  bool m_begun = false;
  std::unique_ptr<CBaseMemoryStreamOutput> m_chunk;
  bool m_compress;
  uint32_t m_chunkCount = 0;
  bool m_committed = false;
  int m_uncaught;  // exceptions in flight when the writer was made
};
