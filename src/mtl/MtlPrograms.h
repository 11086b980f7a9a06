#pragma once
// The program classes of the effect-material handlers, made from tables:
// their variants, register maps and the GLSL families of src/mtl/shaders.

#include <cstdint>
#include <memory>

class CDspGeneratedShader;
struct SDspShaderClassDef;

enum class EMtlProgram : uint32_t {
  kVsVolFog,
  kPsVolFog,
  kVsSH4,
  kPsSH4,
  kVsRushwater,
  kPsRushwater,
  kVsReflectRefract,
  kPsReflectRefract,
  kPsReflectRefractShadow1x1,
  kPsReflectRefractShadow2x2,
  kPsReflectRefractShadowIrregular,
  kVsLava,
  kPsLava,
  kPsLavaShadow1x1,
  kPsLavaShadow2x2,
  kPsLavaShadowIrregular,
  kVsLavaMC,
  kVsLavaNS,
  kPsLavaMC,
  kPsLavaNS,
  kVsBlackHole,
  kPsBlackHole,
  kCount,
};

const SDspShaderClassDef& MtlProgramClass(EMtlProgram program);
// A fresh program object of the class, owned by the caller (tests compile them all).
std::unique_ptr<CDspGeneratedShader> MtlCreateProgram(EMtlProgram program);
