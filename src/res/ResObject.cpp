#include "res/ResObject.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResObject::CResObject(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  // Refused rather than skipped: the rest of an unknown record would be
  // misread as the next records.
  if (m_version != 3) throw ResVersionError("CResObject::CResObject: unhandled version (Version: ", m_version);
  m_id = StreamRead<uint32_t>(in);
  m_objectFlags = StreamRead<uint8_t>(in);
  m_visualFlag = StreamRead<uint8_t>(in);
  for (std::string& text : m_texts) StreamReadString(in, text);
  m_models = CResModelList(in);
}
