#pragma once
// File streams: reading from disk or from the pak archives, binary and text
// writing. Paths are game paths ("Base\Data\X.xml"); the platform layer finds
// the native file without regard to case.

#include <memory>
#include <string>

#include "base/BaseStream.h"
#include "base/FsException.h"
#include "platform/PlatformFiles.h"

// The operating-system file behind the file streams.
class CFsFile {
 public:
  enum EMode { kModeRead = 0, kModeWrite = 1, kModeAppend = 2, kModeClosed = 3 };

  CFsFile() = default;
  virtual ~CFsFile() = default;

  bool Open(const std::string& path, int mode, bool text, bool exclusive, bool keep);
  bool Duplicate(const CFsFile& other);
  // True only when exactly `size` bytes moved.
  bool Read(void* buffer, uint32_t size, uint32_t* done = nullptr);
  bool Write(const void* data, uint32_t size);
  // A failed seek is a programming error and raises an assertion.
  void Seek(uint64_t offset);
  void SeekToEnd();
  uint64_t Tell() const;
  uint64_t GetLength() const;
  void Flush();
  void Close();
  bool IsOpen() const { return m_file.IsOpen(); }
  const std::string& GetPath() const { return m_path; }

 protected:
  std::string m_path;
  int m_mode = kModeClosed;
  // Text mode is kept for callers that ask; on this system text files are
  // written with plain line feeds.
  bool m_text = false;
  plat::CPlatFile m_file;
};

// Base of the file input streams: a window (view) on the underlying data.
class CFsFileInputAbstract : public CBaseStreamInputSeekable {
 public:
  virtual uint32_t GetSize() = 0;
  virtual void SeekToEnd() = 0;
  virtual const std::string& GetName() const = 0;
  virtual uint32_t GetLastReadSize() const { return m_lastReadSize; }

  uint64_t GetRemaining() override {
    const uint32_t pos = Tell();
    const uint32_t size = GetSize();
    return pos < size ? size - pos : 0;
  }

 protected:
  uint32_t m_viewStart = 0;
  uint32_t m_viewSize = 0;
  uint32_t m_lastReadSize = 0;
};

// A disk file opened for binary reading.
class CFsFileInputReal : public CFsFileInputAbstract, public CFsFile {
 public:
  // Throws code 7 "Could not open file for read (" path ")".
  explicit CFsFileInputReal(const std::string& path);

  void Read(void* buffer, uint32_t size) override;
  bool IsEof() override { return Tell() >= m_viewSize; }
  std::unique_ptr<CBaseStreamInputSeekable> CreateSubStream(uint32_t offset, uint32_t size) override;
  void SeekRelative(int32_t delta) override;
  void Seek(uint32_t position) override;
  uint32_t Tell() override;
  uint32_t GetSize() override { return m_viewSize; }
  void SeekToEnd() override;
  const std::string& GetName() const override { return m_path; }

 private:
  CFsFileInputReal() = default;
};

// The stream handed to callers: a loose file on disk, else a pak entry.
class CFsFileInput : public CFsFileInputAbstract {
 public:
  explicit CFsFileInput(const std::string& path);
  explicit CFsFileInput(std::unique_ptr<CFsFileInputAbstract> inner) : m_inner(std::move(inner)) {}

  void Read(void* buffer, uint32_t size) override { m_inner->Read(buffer, size); }
  bool IsEof() override { return m_inner->IsEof(); }
  uint64_t GetRemaining() override { return m_inner->GetRemaining(); }
  std::unique_ptr<CBaseStreamInputSeekable> CreateSubStream(uint32_t offset, uint32_t size) override;
  void SeekRelative(int32_t delta) override { m_inner->SeekRelative(delta); }
  void Seek(uint32_t position) override { m_inner->Seek(position); }
  uint32_t Tell() override { return m_inner->Tell(); }
  uint32_t GetSize() override { return m_inner->GetSize(); }
  void SeekToEnd() override { m_inner->SeekToEnd(); }
  const std::string& GetName() const override { return m_inner->GetName(); }
  uint32_t GetLastReadSize() const override { return m_inner->GetLastReadSize(); }

  // Reads the whole stream from its current position.
  std::string ReadAll();

 private:
  std::unique_ptr<CFsFileInputAbstract> m_inner;
};

class CFsFileOutput : public CBaseStreamOutputSeekable, public CFsFile {
 public:
  // Throws code 7 "Could not open file for write/append (" path ")".
  CFsFileOutput(const std::string& path, bool append = false, bool exclusive = false, bool keep = false);

  void Write(const void* data, uint32_t size) override;
  void SeekRelative(int32_t delta) override;
  void Seek(uint32_t position) override;
  uint32_t Tell() override;
  uint32_t GetSize() const { return static_cast<uint32_t>(GetLength()); }
  using CFsFile::Flush;
};

class CFsFileTextOutput : public CFsFile, public CBaseStreamTextOutput {
 public:
  CFsFileTextOutput(const std::string& path, bool append);
  ~CFsFileTextOutput() override = default;

  void Write(const std::string& text) override;
  // The UTF-16 code units as bytes, as the game's dump files hold them.
  void WriteWide(const std::u16string& text) override;
};
