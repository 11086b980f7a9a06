/*
 * Fills one group record from six consecutive stream bytes, in field order.
 */
#include "res/ResItemGenericGroup.h"

#include "base/BaseStream.h"

SResItemGenericGroup::SResItemGenericGroup(CBaseStreamInput& in) {
  ID = StreamRead<uint32_t>(in);
  Unnamed = StreamRead<uint8_t>(in);
  Weight = StreamRead<uint8_t>(in);
}
