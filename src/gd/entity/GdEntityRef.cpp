#include "gd/entity/GdEntityRef.h"

#include "base/BaseStream.h"

void SGdEntityRef::Write(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, category);
  StreamWrite<uint32_t>(out, subCategory);
  StreamWrite<uint32_t>(out, id);
}

void SGdEntityRef::Read(CBaseStreamInput& in) {
  category = StreamRead<uint32_t>(in);
  subCategory = StreamRead<uint32_t>(in);
  id = StreamRead<uint32_t>(in);
}
