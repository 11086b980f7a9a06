#pragma once
// A stream over one pak entry. It reads through the registry's lock and read
// cache, so it must not outlive the unregistration of its archive.

#include <string>

#include "base/FsFile.h"

class CFsFileInputPak : public CFsFileInputAbstract {
 public:
  // Throws code 6 when no archive holds the path.
  explicit CFsFileInputPak(const std::string& path);

  void Read(void* buffer, uint32_t size) override;
  bool IsEof() override { return m_position >= ViewEnd(); }
  // A window counted from the entry's start (not the parent's view), cut to
  // the entry so that reads never reach into neighbouring data.
  std::unique_ptr<CBaseStreamInputSeekable> CreateSubStream(uint32_t offset, uint32_t size) override;
  void SeekRelative(int32_t delta) override;
  void Seek(uint32_t position) override { m_position = uint64_t(m_viewStart) + position; }
  uint32_t Tell() override;
  uint32_t GetSize() override { return m_viewSize; }
  void SeekToEnd() override { m_position = ViewEnd(); }
  const std::string& GetName() const override { return m_path; }

 private:
  CFsFileInputPak() = default;
  uint64_t ViewEnd() const { return uint64_t(m_viewStart) + m_viewSize; }

  std::string m_path;
  uint32_t m_archive = 0;
  uint32_t m_start = 0;
  uint32_t m_end = 0;
  uint64_t m_position = 0;  // from the entry's start
};
