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
  kVsWaterMUL,
  kVsWaterADD,
  kPsWaterMUL,
  kPsWaterADD,
  kVsWaterBumpReflectionMUL,
  kVsWaterBumpReflectionADD,
  kPsWaterBumpReflectionMUL,
  kPsWaterBumpReflectionADD,
  kVsWaterSINGLE,
  kPsWaterSINGLE,
  kPsWaterLava,
  kVsWaterLava,
  kPsWaterLavaDC,
  kPsWaterLavaNS,
  kVsWaterLavaDC,
  kVsWaterLavaNS,
  kVsRushWater2MUL,
  kPsRushWater2MUL,
  kVsRushWater2ADD,
  kPsRushWater2ADD,
  kPsRushWater2ADDNR,
  kVsRushWater2SimpleMUL,
  kPsRushWater2SimpleMUL,
  kVsRushWater2SimpleADD,
  kPsRushWater2SimpleADD,
  kCount,
};

// The map entries of every water and lava program (-1 where a class has no
// such parameter), so that the water handler writes each value once.
enum EMtlWaterVsEntry : uint32_t {
  kWvGrid, kWvTime, kWvW0, kWvW1, kWvW2, kWvW3, kWvAmplitudes, kWvDx, kWvDz, kWvExtinction,
  kWvR0a, kWvR0b, kWvR1a, kWvR1b, kWvAmbient0, kWvAmbient1, kWvLightDir, kWvLightColor, kWvScatter,
  kWvFog1, kWvFog2, kWvScale, kWvShadow1, kWvShadow2, kWvShadowRow0, kWvShadowRow1, kWvShadowRow2,
  kWvShadowRow3, kWvLavaUv, kWvShadowRecord, kWvNoiseScale1, kWvNoiseScale2, kWvNoiseOffset1,
  kWvNoiseOffset2, kWvLight2, kWvScroll, kWvSqrtAmbient, kWvEntryCount,
};
enum EMtlWaterPsEntry : uint32_t {
  kWpRipple, kWpExtinction, kWpLightDir, kWpHighlight, kWpCameraX, kWpCameraY, kWpExtinctionReflect,
  kWpNoise, kWpCold, kWpRange, kWpLight1, kWpLight2, kWpEnvironment, kWpEnvironment2, kWpRippleMap,
  kWpReflection, kWpShadow, kWpLava, kWpNoiseMap, kWpRushMap, kWpFogCube, kWpSqrtAmbient, kWpAlpha1, kWpAlpha0,
  kWpEntryCount,
};

const SDspShaderClassDef& MtlProgramClass(EMtlProgram program);
// A fresh program object of the class, owned by the caller (tests compile them all).
std::unique_ptr<CDspGeneratedShader> MtlCreateProgram(EMtlProgram program);
