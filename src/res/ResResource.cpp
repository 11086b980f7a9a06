#include "res/ResResource.h"

#include "base/BaseStream.h"

CResResource::CResResource(CBaseStreamInput& in) {
  m_id = StreamRead<uint32_t>(in);
  m_resourceKind = StreamRead<uint8_t>(in);
  m_amount = StreamRead<uint16_t>(in);
  m_height = StreamRead<float>(in);
  m_radius = StreamRead<float>(in);
  for (std::string& text : m_texts) StreamReadString(in, text);
  m_models = CResModelList(in);
}
