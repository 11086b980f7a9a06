#pragma once
// The frame most condition classes share: after the base record (and the
// delayed block) one u8 class version, then the class's fields, which the
// checksum takes in the same order without the version byte. And the pieces
// of their texts.

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/BaseStream.h"
#include "script/conditions/ScriptCondition.h"

template <class Base>
class CScriptConditionFields : public Base {
 public:
  using Base::Base;

  void WriteCrc(CBaseStreamOutput& out) const override {
    Base::WriteCrc(out);
    WriteFields(out);
  }
  void Save(CBaseStreamOutput& out) const override {
    Base::Save(out);
    StreamWrite<uint8_t>(out, RecordVersion());
    WriteFields(out);
  }

 protected:
  virtual uint8_t RecordVersion() const { return 0; }
  virtual void WriteFields(CBaseStreamOutput& out) const = 0;
};

// A float in the texts: fixed notation, two decimals.
inline std::string ScriptConditionFloat(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

// A byte field in the texts: the byte itself, not its digits.
inline std::string ScriptConditionByte(uint8_t value) { return std::string(1, static_cast<char>(value)); }
