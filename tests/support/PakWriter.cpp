/*
 * Collects entries in memory and lays them out as one archive image, which Write puts on disk.
 * Build leaves room for the header, appends the data while noting each entry's bounds, and fills
 * in the header once the table's place and sizes are known.
 */
#include "support/PakWriter.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/ChunkWriter.h"

CTestPakWriter& CTestPakWriter::Add(const std::string& name, const std::string& data) {
  m_entries.push_back({name, data});
  return *this;
}

CTestPakWriter& CTestPakWriter::AddRawEntry(const std::string& name, uint32_t start, uint32_t end) {
  m_entries.push_back({name, {}, true, start, end});
  return *this;
}

uint32_t CTestPakWriter::Get32(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  // The cast to uint8_t stops a byte such as 0xFF from being sign-extended over the higher bits. A
  // range past the end throws, through at().
  for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<uint8_t>(bytes.at(offset + i))) << (8 * i);
  return v;
}

void CTestPakWriter::Put32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string CTestPakWriter::Build() const {
  std::string out("PAK\x01", 4);
  out.append(12, '\0');
  std::string toc = CTestChunkWriter::U32(m_forged ? m_forgedCount : static_cast<uint32_t>(m_entries.size()));
  for (const SEntry& e : m_entries) {
    uint32_t start = e.start;
    uint32_t end = e.end;
    if (!e.raw) {
      // Offsets count from the start of the archive and the end is exclusive: a first entry of 3
      // bytes gets 16 and 19.
      start = static_cast<uint32_t>(out.size());
      out += e.data;
      end = static_cast<uint32_t>(out.size());
    }
    toc += CTestChunkWriter::U32(static_cast<uint32_t>(e.name.size())) + e.name;
    toc += CTestChunkWriter::U32(start) + CTestChunkWriter::U32(end);
  }
  const std::string packed = CTestChunkWriter::Deflate(toc);
  // The header holds the table's offset, its unpacked size and its packed size, in that order.
  Put32(out, 4, static_cast<uint32_t>(out.size()));
  Put32(out, 8, static_cast<uint32_t>(toc.size()));
  Put32(out, 12, static_cast<uint32_t>(packed.size()));
  return out + packed;
}

void CTestPakWriter::Write(const std::string& path) const {
  const std::string bytes = Build();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("CTestPakWriter: cannot write " + path);
}
