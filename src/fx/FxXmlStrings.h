#pragma once
// The vocabulary of effect definitions: every parameter an effect node can
// carry, with its id, value type, default, editing range and, for choices, the
// words of its enumeration. Built once and read-only afterwards; callers copy
// the rows they need (name matching happens in the loader, over the rows a
// node describes).

#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseSingleton.h"

enum EFxValueType : int32_t { FloatValue = 0, VectorValue = 1, StringValue = 2 };

// Value 5 is unused.
enum EFxEditorKind : int32_t { Scalar = 0, Vector = 1, Color = 2, Integer = 3, Enumeration = 4, FileName = 6 };

struct SFxParameter {
  std::string name;  // matched exactly, trailing spaces included
  int32_t id = 0;
  int32_t valueType = FloatValue;
  int32_t editorKind = Scalar;
  float defaultValue[3] = {0.0f, 0.0f, 0.0f};
  float minimum[3] = {0.0f, 0.0f, 0.0f};
  float maximum[3] = {0.0f, 0.0f, 0.0f};
  // Carried for editing tools only.
  int32_t flagA = 0;
  int32_t flagB = 0;
  std::vector<std::string> enumWords;
  std::vector<uint32_t> enumValues;
  std::string description;
  std::string group;
};

// One static row; also the record in which a static value travels to and
// from a node.
struct SFxStaticParameter {
  std::string name;
  int32_t id = 0;
  int32_t valueType = FloatValue;
  int32_t editorKind = Scalar;
  float value[3] = {0.0f, 0.0f, 0.0f};
  float defaultValue[3] = {0.0f, 0.0f, 0.0f};
  float minimum[3] = {0.0f, 0.0f, 0.0f};
  float maximum[3] = {0.0f, 0.0f, 0.0f};
  std::string stringValue;
  std::string defaultString;
  std::string fileFilter;
  int32_t flagC = 0;  // editing tools only
  std::vector<std::string> enumWords;
  std::vector<uint32_t> enumValues;
  std::string group;
  // An editing tool need not store the value while it equals its default.
  int32_t skipIfDefault = 0;
};

class CFxXmlStrings : public CBaseSingletonT<CFxXmlStrings> {
 public:
  static constexpr int32_t kTrackParameterCount = 64;
  static constexpr int32_t kStaticParameterCount = 6;

  // Row k has id k.
  const std::vector<SFxParameter>& GetParameters() const { return m_parameters; }
  const SFxParameter& GetParameter(int32_t id) const { return m_parameters.at(static_cast<size_t>(id)); }
  // By position, not id: positions 3 and 4 hold ids 4 and 3.
  const std::vector<SFxStaticParameter>& GetStaticParameters() const { return m_statics; }
  const SFxStaticParameter& GetStaticParameter(int32_t position) const {
    return m_statics.at(static_cast<size_t>(position));
  }

 private:
  friend class CBaseSingletonT<CFxXmlStrings>;
  CFxXmlStrings();

  std::vector<SFxParameter> m_parameters;
  std::vector<SFxStaticParameter> m_statics;
};

// Static parameter ids (the node's SetParameter switches on them).
enum EFxStaticId : int32_t {
  kFxStaticSoundFilename = 0,
  kFxStaticSoundDistanceMin = 1,
  kFxStaticSoundDistanceMax = 2,
  kFxStaticSoundLoop = 3,
  kFxStaticSoundVolume = 4,
  kFxStaticFXVersion = 5,
};
