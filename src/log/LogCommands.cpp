/*
 * Converts single record fields to stream bytes and back, with one write and one read overload per
 * field type. LogCmdWrite and LogCmdRead call these for each field of a record, and overload
 * resolution on the field's type picks the pair. The two halves of a pair must handle the same
 * parts in the same order and width, or everything behind that field is read from the wrong place.
 * LogCmdSkip turns a numeric id into a record type and uses the readers to find the record's end.
 */
#include "log/LogCommands.h"

#include "base/BaseStream.h"

void LogCmdWriteField(CBaseStreamOutput& out, uint8_t v) { StreamWrite(out, v); }
void LogCmdWriteField(CBaseStreamOutput& out, uint16_t v) { StreamWrite(out, v); }
void LogCmdWriteField(CBaseStreamOutput& out, uint32_t v) { StreamWrite(out, v); }
void LogCmdWriteField(CBaseStreamOutput& out, float v) { StreamWrite(out, v); }
void LogCmdWriteField(CBaseStreamOutput& out, const std::string& v) { StreamWriteString(out, v); }
void LogCmdWriteField(CBaseStreamOutput& out, const SLogIdList& v) {
  // The cast wraps: a list of 65537 ids gives count 1, and just the first id follows. The loop
  // runs to the cut count, so count and entries still agree.
  const uint16_t count = static_cast<uint16_t>(v.size());
  StreamWrite(out, count);
  for (uint16_t i = 0; i < count; ++i) StreamWrite(out, v[i]);
}
void LogCmdWriteField(CBaseStreamOutput& out, const SLogPointList& v) {
  const uint16_t count = static_cast<uint16_t>(v.size());
  StreamWrite(out, count);
  for (uint16_t i = 0; i < count; ++i) {
    StreamWrite(out, v[i].x);
    StreamWrite(out, v[i].y);
  }
}
void LogCmdWriteField(CBaseStreamOutput& out, const CGdTarget& v) {
  StreamWrite(out, v.ref.category);
  StreamWrite(out, v.ref.subCategory);
  StreamWrite(out, v.ref.id);
  StreamWrite(out, v.x);
  StreamWrite(out, v.y);
}
void LogCmdWriteField(CBaseStreamOutput& out, const CResUnitID& v) {
  StreamWrite(out, v.GetID());
  StreamWrite(out, v.GetKind());
}
void LogCmdWriteField(CBaseStreamOutput& out, const CGeoVector3& v) {
  StreamWrite(out, v.x);
  StreamWrite(out, v.y);
  StreamWrite(out, v.z);
}

void LogCmdReadField(CBaseStreamInput& in, uint8_t& v) { v = StreamRead<uint8_t>(in); }
void LogCmdReadField(CBaseStreamInput& in, uint16_t& v) { v = StreamRead<uint16_t>(in); }
void LogCmdReadField(CBaseStreamInput& in, uint32_t& v) { v = StreamRead<uint32_t>(in); }
void LogCmdReadField(CBaseStreamInput& in, float& v) { v = StreamRead<float>(in); }
void LogCmdReadField(CBaseStreamInput& in, std::string& v) { StreamReadString(in, v); }
void LogCmdReadField(CBaseStreamInput& in, SLogIdList& v) {
  const uint16_t count = StreamRead<uint16_t>(in);
  // Four bytes per id, multiplied in 64 bits: a count of 3 needs 12 bytes left. It comes before
  // reserve, so a false count cannot cause a large allocation.
  StreamCheckRemaining(in, uint64_t{count} * 4);
  v.clear();
  v.reserve(count);
  for (uint16_t i = 0; i < count; ++i) v.push_back(StreamRead<uint32_t>(in));
}
void LogCmdReadField(CBaseStreamInput& in, SLogPointList& v) {
  const uint16_t count = StreamRead<uint16_t>(in);
  // A point is two floats, so a count of 10 needs 80 bytes.
  StreamCheckRemaining(in, uint64_t{count} * 8);
  v.clear();
  v.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    SGdPoint2 p;
    p.x = StreamRead<float>(in);
    p.y = StreamRead<float>(in);
    v.push_back(p);
  }
}
void LogCmdReadField(CBaseStreamInput& in, CGdTarget& v) {
  v.ref.category = StreamRead<uint32_t>(in);
  v.ref.subCategory = StreamRead<uint32_t>(in);
  v.ref.id = StreamRead<uint32_t>(in);
  v.x = StreamRead<float>(in);
  v.y = StreamRead<float>(in);
}
void LogCmdReadField(CBaseStreamInput& in, CResUnitID& v) {
  // Two statements fix the order. C++ leaves the order of argument evaluation open, so reads
  // inside the constructor call could swap id and kind.
  const uint32_t id = StreamRead<uint32_t>(in);
  const uint32_t kind = StreamRead<uint32_t>(in);
  v = CResUnitID(id, kind);
}
void LogCmdReadField(CBaseStreamInput& in, CGeoVector3& v) {
  v.x = StreamRead<float>(in);
  v.y = StreamRead<float>(in);
  v.z = StreamRead<float>(in);
}

bool LogCmdSkip(uint32_t id, CBaseStreamInput& in) {
  switch (id) {
#define LOG_CMD_SKIP_CASE(Name)          \
  case kLogCmd##Name:                    \
    (void)LogCmdRead<SLogCmd##Name>(in); \
    return true;
    LOG_CMD_ALL(LOG_CMD_SKIP_CASE)
#undef LOG_CMD_SKIP_CASE
    default:
      return false;
  }
}
