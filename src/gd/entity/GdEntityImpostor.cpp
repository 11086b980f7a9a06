/*
 * Creates a billboard from a description or from its saved block, and writes that block.
 * Constructor and Save must keep the same order: base entity, version byte, description,
 * visibility.
 */
#include "gd/entity/GdEntityImpostor.h"

#include "base/BaseStream.h"
#include "gd/entity/GdVectorIO.h"

CGdEntityImpostor::CGdEntityImpostor(const SGdImpostorDesc& desc) : CGdEntity(kGdCategoryImpostor, 0), m_desc(desc) {}

CGdEntityImpostor::CGdEntityImpostor(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntity(kGdCategoryImpostor, 0, in, mode, load) {
  // Another version would leave the rest of the block to be read as the
  // next record.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) GdThrowUnhandledVersion("CGdEntityImpostor::CGdEntityImpostor", version, kVersion);
  StreamReadString(in, m_desc.Name);
  m_desc.Transform.translation = GdReadVector(in);
  for (int r = 0; r < 3; ++r) m_desc.Transform.rotation.SetRow(r, GdReadVector(in));
  m_desc.Radius = StreamRead<float>(in);
  m_desc.DrawKind = StreamRead<uint8_t>(in);
  // A version 1 block ends before this byte, so m_visible keeps its initial 1.
  if (version == 2) m_visible = StreamRead<uint8_t>(in);
}

void CGdEntityImpostor::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntity::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWriteString(out, m_desc.Name);
  GdWriteVector(out, m_desc.Transform.translation);
  for (int r = 0; r < 3; ++r) GdWriteVector(out, m_desc.Transform.rotation.Row(r));
  StreamWrite<float>(out, m_desc.Radius);
  // DrawKind is 32 bits wide in memory but one byte in the block, so values of 0 to 255 survive
  // saving.
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_desc.DrawKind));
  // A map stores 1 even if the billboard is hidden at that moment; other modes store the current
  // state.
  StreamWrite<uint8_t>(out, mode == kGdModeMap ? 1 : m_visible);
}
