/*
 * Parses a block of skin records as eight plain u32 words each and turns stream exceptions into an
 * error text, so that a failed read leaves no partial records.
 */
#include "dsp/SkSkinInfo.h"

#include "base/BaseStream.h"

bool CSkSkinInfo::Read(CBaseStreamInput& in, std::string& error) {
  m_records.clear();
  try {
    if (StreamRead<uint32_t>(in) != 1) {
      error = "CSkSkinInfo: unknown file version";
      return false;
    }
    m_records.resize(StreamReadCount(in, 32));
    for (SRecord& r : m_records) {
      for (uint32_t& w : r) w = StreamRead<uint32_t>(in);
    }
    return true;
  } catch (const CBaseStreamException& e) {
    m_records.clear();
    error = "CSkSkinInfo: damaged record: " + e.GetMessage();
    return false;
  }
}
