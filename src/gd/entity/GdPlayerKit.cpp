#include "gd/entity/GdPlayerKit.h"

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"

CGdPlayerKit::CGdPlayerKit(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntity(kGdCategoryPlayerKit, 0, in, mode, load) {
  StreamReadString(in, m_name);
}

void CGdPlayerKit::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntity::Save(out, mode, save);
  StreamWriteString(out, m_name);
}

void CGdPlayerKit::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntity::ComputeChecksum(out);
  StreamWriteString(out, m_name);
}

void CGdPlayerKit::DumpDesync(CBaseStreamTextOutput& out) {
  CGdEntity::DumpDesync(out);
  out.Write("# PlayerKit #\n");
  GdDumpLine(out, "Name", m_name);
  out.Write("# \\PlayerKit #\n");
}

CGdTarget CGdPlayerKit::GetTarget() const {
  CGdTarget target;
  target.ref = GetRef();
  return target;
}
