#pragma once
// Per-vertex skinning records of a model's first collision mesh, 32 bytes
// each; the skeleton code gives the words their meaning.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CBaseStreamInput;

class CSkSkinInfo {
 public:
  using SRecord = std::array<uint32_t, 8>;

  // u32 version 1, u32 count, count x 32 bytes. Another version or a count
  // past the bytes left leaves the records empty and answers false with the
  // reason.
  bool Read(CBaseStreamInput& in, std::string& error);
  const std::vector<SRecord>& GetRecords() const { return m_records; }

 private:
  std::vector<SRecord> m_records;
};
