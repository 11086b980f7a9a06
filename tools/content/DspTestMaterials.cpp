/*
 * Writes material records and mesh bodies as byte strings in one pass, front to back. The record's
 * form picks one of two layouts, and its type code, if not 0, goes in front. A mesh body strings
 * together sub-mesh bytes and material bytes that the caller has already written.
 */
#include "content/DspTestMaterials.h"

#include "content/TestBytes.h"

std::string TestWriteMaterialRecord(const STestMaterialRecord& r, uint16_t code) {
  CTestBytes out;
  if (code) out.U16(code);
  if (r.form == 0) {
    // Counts here keep their low byte only, so 256 textures would be announced as 0.
    out.U32(r.flags).U8(static_cast<uint8_t>(r.textures.size()));
    for (const SDspMaterialTexture& t : r.textures) out.U32(t.key).Raw(t.name).U8(0).F32(t.detail);
    out.U8(static_cast<uint8_t>(r.colors.size()));
    for (const SDspMaterialColor& c : r.colors) out.U32(c.key).F32(c.rgb[0]).F32(c.rgb[1]).F32(c.rgb[2]);
    out.U8(static_cast<uint8_t>(r.scalars.size()));
    for (const SDspMaterialScalar& s : r.scalars) out.U32(s.key).U32(s.value);
    return out.Bytes();
  }
  out.U32(r.form);
  // Later forms add fields to earlier ones: words from 0xFADED002, strings from 0xFADED003, and
  // this version ahead of the flags.
  if (r.form >= 0xFADED004) out.U32(static_cast<uint32_t>(r.parameterVersion));
  out.U32(r.flags).U32(static_cast<uint32_t>(r.textures.size()));
  for (const SDspMaterialTexture& t : r.textures) {
    out.U32(t.key).U32(static_cast<uint32_t>(t.name.size())).Raw(t.name).F32(t.detail);
  }
  out.U32(static_cast<uint32_t>(r.colors.size()));
  for (const SDspMaterialColor& c : r.colors) out.U32(c.key).F32(c.rgb[0]).F32(c.rgb[1]).F32(c.rgb[2]);
  out.U32(static_cast<uint32_t>(r.scalars.size()));
  for (const SDspMaterialScalar& s : r.scalars) out.U32(s.key).U32(s.value);
  if (r.form >= 0xFADED002) {
    out.U32(static_cast<uint32_t>(r.words.size()));
    for (uint32_t w : r.words) out.U32(w);
  }
  if (r.form >= 0xFADED003) {
    out.U32(static_cast<uint32_t>(r.strings.size()));
    for (const std::string& s : r.strings) out.U32(static_cast<uint32_t>(s.size())).Raw(s);
  }
  return out.Bytes();
}

std::string TestWriteMeshBody(const STestMeshBody& body) {
  CTestBytes out;
  // Without the magic, neither the version nor the trailing records are written.
  if (body.magic) out.U32(0x4E54F11E).U32(static_cast<uint32_t>(body.version));
  out.U32(static_cast<uint32_t>(body.parts.size()));
  for (float f : body.box) out.F32(f);
  for (const auto& [mesh, material] : body.parts) out.Raw(TestWriteSubMesh(mesh)).Raw(material);
  if (body.magic && body.version >= 0) {
    for (float f : body.records) out.F32(f);
  }
  return out.Bytes();
}
