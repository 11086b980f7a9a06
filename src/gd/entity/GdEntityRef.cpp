/*
 * Stores a reference as three 32-bit words, read back in the order in which they were written.
 */
#include "gd/entity/GdEntityRef.h"

#include "base/BaseStream.h"

void SGdEntityRef::Write(CBaseStreamOutput& out) const {
  StreamWriteRun<uint32_t, uint32_t, uint32_t>(out, category, subCategory, id);
}

void SGdEntityRef::Read(CBaseStreamInput& in) {
  category = StreamRead<uint32_t>(in);
  subCategory = StreamRead<uint32_t>(in);
  id = StreamRead<uint32_t>(in);
}
