/*
 * Fills one bone list per sub-mesh from a stream, passing each count's element size to the reader
 * so that a damaged count is refused before a list grows.
 */
#include "dsp/DspJointMap.h"

#include "base/BaseStream.h"

bool CDspJointMap::Read(CBaseStreamInput& in, std::string& error) {
  m_bones.clear();
  try {
    if (StreamRead<uint32_t>(in) != 1) return true;
    m_bones.resize(StreamReadCount(in, 4));
    for (std::vector<uint16_t>& bones : m_bones) {
      bones.resize(StreamReadCount(in, 2));
      for (uint16_t& b : bones) b = StreamRead<uint16_t>(in);
    }
    return true;
  } catch (const CBaseStreamException& e) {
    m_bones.clear();
    error = "CDspJointMap: damaged record: " + e.GetMessage();
    return false;
  }
}
