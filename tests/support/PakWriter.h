#pragma once
// Builds pak archives for tests: a 16-byte header, the entries' raw bytes, then
// the zlib-compressed table of contents. Written on its own, without the
// reader, so that tests of the reader check it against an independent image.

#include <cstdint>
#include <string>
#include <vector>

class CTestPakWriter {
 public:
  static constexpr uint32_t kHeaderSize = 16;

  // Stores an entry under the name exactly as given (any case, either slash).
  CTestPakWriter& Add(const std::string& name, const std::string& data);
  // A table entry with the given bounds and no data of its own.
  CTestPakWriter& AddRawEntry(const std::string& name, uint32_t start, uint32_t end);

  // Stores this entry count in the table instead of the real one.
  CTestPakWriter& ForgeEntryCount(uint32_t count) {
    m_forgedCount = count;
    m_forged = true;
    return *this;
  }

  // The archive's bytes.
  std::string Build() const;
  // Writes the archive to a native path, creating folders on the way.
  void Write(const std::string& path) const;

  // Little-endian helpers for tests that damage an archive.
  static uint32_t Get32(const std::string& bytes, size_t offset);
  static void Put32(std::string& bytes, size_t offset, uint32_t value);

 private:
  struct SEntry {
    std::string name;
    std::string data;
    bool raw = false;
    uint32_t start = 0;
    uint32_t end = 0;
  };
  std::vector<SEntry> m_entries;
  bool m_forged = false;
  uint32_t m_forgedCount = 0;
};
