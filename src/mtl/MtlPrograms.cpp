/*
 * Describes the material shader programs as one static table and creates program objects from its
 * rows. A row joins a shader family and its defines with a stage, a list of variants, a register
 * map and the names of the map's entries. The map functions turn a variant key and a shader model
 * into register numbers, listed in the same order as the names. A caller picks a row by its
 * EMtlProgram value, so the table and that enum have to stay in the same order. Changing a
 * register here also means checking the shader source of the family, which uses these names.
 */
#include "mtl/MtlPrograms.h"

#include <algorithm>
#include <vector>

#include "dsp/DspShaderTable.h"
#include "mtl/shaders/ShaderFamilies.h"

namespace {

// The digits in these names are easy to misread: kMtlVs2 holds two variants, models 1.1 and 2.0,
// while kMtlVs20 holds model 2.0 alone. Likewise kMtlPs3 covers three models, 1.1, 1.4 and 2.0,
// and not a shader model 3.
const std::vector<SDspVariantDef> kMtlVs2 = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kMtlVs20 = {{0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kMtlVs11 = {{0, kDspModel11, 0}};
const std::vector<SDspVariantDef> kMtlPs3 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kMtlPs20 = {{0, kDspModel20, 0}};

// As in the other maps, -1 marks an entry that has no register in this variant. Both named values
// exist in model 2.0 only, at c14 and c10; the last entry is unnamed and stays 0.
std::vector<int32_t> MapVsVolFog(uint32_t, uint32_t model) {
  return model == kDspModel20 ? std::vector<int32_t>{14, 10, 0} : std::vector<int32_t>{-1, -1, 0};
}
std::vector<int32_t> MapPsVolFog(uint32_t, uint32_t model) {
  return model == kDspModel20 ? std::vector<int32_t>{4, 3, 2, 1, 0} : std::vector<int32_t>{-1, -1, -1, -1, -1};
}
std::vector<int32_t> MapVsSH4(uint32_t, uint32_t) { return {10, 11, 0}; }
// The first six entries are constants and the last three, unnamed, are samplers. The two kinds are
// numbered apart, which is why 0 and 2 can occur twice. Below model 2.0 REG_ALPHA has no register
// and the other five constants are packed into c0 to c4.
std::vector<int32_t> MapPsSH4(uint32_t, uint32_t model) {
  return model == kDspModel20 ? std::vector<int32_t>{0, 2, 4, 3, 6, 5, 0, 1, 2}
                              : std::vector<int32_t>{-1, 4, 3, 2, 1, 0, 0, 1, 2};
}
std::vector<int32_t> MapVsRushwater(uint32_t, uint32_t) { return {10, 0}; }
// Nine named constants fill c2 and c4 to c11, followed by four unnamed samplers. The second 2 in
// the list is therefore a sampler and does not clash with REG_LIGHT in c2.
std::vector<int32_t> MapPsRushwater(uint32_t, uint32_t) { return {5, 4, 10, 9, 7, 6, 11, 2, 8, 2, 3, 0, 1}; }

// Point lights, palette, shadow rows 2, 1, 0, 3, refraction axes y and x,
// Fresnel, sun pair, ambient pair, light count: from c10 (c85 behind the
// palette of skinned variants), lights, ambient, sun, shadow rows (model
// 2.0), then the refraction axes and the Fresnel coefficients.
std::vector<int32_t> MapVsReflectRefract(uint32_t key, uint32_t model) {
  // Bit 0 of the key selects the skinned variant, whose palette begins at c10 and pushes
  // everything else to c85. Unskinned with two lights on model 2.0, the lights take c10 to c13,
  // ambient c14, sun c16, shadow rows c18 to c21, axes c22 and c23, and Fresnel c24.
  const int32_t base = (key & 1) ? 85 : 10;
  const int32_t lights = static_cast<int32_t>(DspLightCount(key));
  const int32_t ambient = base + 2 * lights, sun = ambient + 2;
  const bool rows = model == kDspModel20;
  // Without shadow rows the axes move down into their place, directly behind the sun pair. In the
  // two-light example they then start at c18 rather than c22.
  const int32_t axes = rows ? sun + 6 : sun + 2;
  return {lights ? base : -1,
          (key & 1) ? 10 : -1,
          rows ? sun + 4 : -1,
          rows ? sun + 3 : -1,
          rows ? sun + 2 : -1,
          rows ? sun + 5 : -1,
          axes + 1,
          axes,
          axes + 2,
          sun,
          ambient,
          0};
}
// Models 1.1 and 1.4 have no alpha constants, so tint and add drop to c0 and c1. Model 1.4 also
// swaps the samplers of the decal and screen maps compared with the other two models.
std::vector<int32_t> MapPsReflectRefract(uint32_t, uint32_t model) {
  if (model == kDspModel11) return {-1, -1, 1, 0, 0, 1, 2};
  if (model == kDspModel14) return {-1, -1, 1, 0, 0, 2, 1};
  return {1, 0, 3, 2, 0, 1, 2};
}
// This follows the shadow programs' own name order, which puts tint before add and the tint map
// last. Tint and add still land in c2 and c3 as in the plain model 2.0 program, but the shadow map
// takes sampler 0 and moves the tint, decal and screen maps up to 1, 2 and 3.
std::vector<int32_t> MapPsReflectRefractShadow(uint32_t, uint32_t) { return {1, 0, 2, 3, 2, 3, 0, 1}; }

const std::vector<SDspVariantDef> kMtlPs11And14 = {{0, kDspModel11, 0}, {0, kDspModel14, 0}};

// Splits the shared list of lit variants by model, keeping its order. The lava surface is built
// from the model 2.0 part and its low-model counterpart from the model 1.1 part, so neither
// program carries variants for the other's model.
std::vector<SDspVariantDef> MtlLitVariantsOf(uint32_t model) {
  std::vector<SDspVariantDef> v;
  for (const SDspVariantDef& d : DspLitVariants()) {
    if (d.model == model) v.push_back(d);
  }
  return v;
}

// From c10 (c85 behind the palette): one point light after the ambient and
// sun pairs, more before them; then the shadow rows, the noise scales and
// the noise offsets.
std::vector<int32_t> MapVsLava(uint32_t key, uint32_t) {
  const int32_t base = (key & 1) ? 85 : 10;
  const int32_t lights = static_cast<int32_t>(DspLightCount(key));
  // The single-light layout is a special case: unskinned, ambient is c10, sun c12, the light c14
  // and the shadow rows start at c16. With two lights the lights come first in c10 to c13, then
  // ambient c14, sun c16 and shadow rows from c18. With no light, ambient is again c10 and the
  // rows start at c14.
  const int32_t points = lights == 1 ? base + 4 : base;
  const int32_t ambient = lights == 1 ? base : base + 2 * lights;
  const int32_t sun = ambient + 2;
  const int32_t shadow = lights == 1 ? base + 6 : sun + 2;
  // The entries follow the name list, not the register order: shadow rows are listed 2, 1, 0, 3,
  // and both offsets come before both scales. In registers the scales sit at shadow + 4 and + 5
  // and the offsets at shadow + 6 and + 7.
  return {lights ? points : -1, (key & 1) ? 10 : -1, shadow + 2, shadow + 1, shadow, shadow + 3,
          shadow + 7, shadow + 6, shadow + 5, shadow + 4, sun, ambient, 0};
}
std::vector<int32_t> MapPsLava(uint32_t, uint32_t) { return {5, 4, 1, 0, 2, 3, 7, 6, 0, 2, 1}; }
// The eight constants match MapPsLava. The samplers each move up by one, from 0, 2, 1 to 1, 3, 2,
// to free sampler 0 for the additional last entry.
std::vector<int32_t> MapPsLavaShadow(uint32_t, uint32_t) { return {5, 4, 1, 0, 2, 3, 7, 6, 1, 3, 2, 0}; }
// Model 1.1 with the two-light program for four and eight lights.
std::vector<int32_t> MapVsLavaMC(uint32_t key, uint32_t) {
  const int32_t base = (key & 1) ? 85 : 10;
  // Clamping the count keeps the layout in step with the two-light program. A four-light key is
  // laid out like a two-light one, with lights in c10 to c13, ambient in c14 and sun in c16 when
  // unskinned; using the raw count would put ambient at c18.
  const int32_t lights = static_cast<int32_t>(std::min(DspLightCount(key), 2u));
  const int32_t points = lights == 1 ? base + 4 : base;
  const int32_t ambient = lights == 1 ? base : base + 2 * lights;
  return {lights ? points : -1, (key & 1) ? 10 : -1, ambient + 2, ambient, 0};
}
std::vector<int32_t> MapVsLavaNS(uint32_t key, uint32_t) {
  return (key & 1) ? std::vector<int32_t>{10, 86, 85, 0} : std::vector<int32_t>{-1, 11, 10, 0};
}
// The constants are the same in both models; only the two samplers trade places between 1.1 and
// 1.4.
std::vector<int32_t> MapPsLavaMC(uint32_t, uint32_t model) {
  return model == kDspModel11 ? std::vector<int32_t>{2, 0, 1, 0, 1} : std::vector<int32_t>{2, 0, 1, 1, 0};
}
// Here the constants differ between the models as well as the samplers: REG_TINT is c3 in model
// 1.1 but c0 in 1.4, and the other three each sit one register higher in 1.4.
std::vector<int32_t> MapPsLavaNS(uint32_t, uint32_t model) {
  return model == kDspModel11 ? std::vector<int32_t>{3, 2, 1, 0, 0, 1} : std::vector<int32_t>{0, 3, 2, 1, 1, 0};
}
// The 0x01 variants are the skinned ones; the register maps test the same bit to place the
// palette.
const std::vector<SDspVariantDef> kMtlVsSkinned = {
    {0, kDspModel11, 0}, {0, kDspModel20, 0}, {0x01, kDspModel11, 0x01}, {0x01, kDspModel20, 0x01}};
const std::vector<SDspVariantDef> kMtlVsSkinned11 = {{0, kDspModel11, 0}, {0x01, kDspModel11, 0x01}};
std::vector<int32_t> MapVsBlackHole(uint32_t key, uint32_t model) {
  if (key & 1) {
    return model == kDspModel20 ? std::vector<int32_t>{10, 88, 86, 89, 87, 85, 0}
                                : std::vector<int32_t>{10, -1, -1, 87, 86, 85, 0};
  }
  return model == kDspModel20 ? std::vector<int32_t>{-1, 13, 11, 14, 12, 10, 0}
                              : std::vector<int32_t>{-1, -1, -1, 12, 11, 10, 0};
}
// The warp axes have registers in model 2.0 only. Tint, add, opacity and shape are ordered
// differently in each model, so a register number from one model must not be reused for another.
std::vector<int32_t> MapPsBlackHole(uint32_t, uint32_t model) {
  if (model == kDspModel11) return {-1, -1, 3, 2, 1, 0, 0, 1};
  if (model == kDspModel14) return {-1, -1, 1, 0, 2, 3, 0, 1};
  return {7, 6, 3, 2, 4, 5, 0, 1};
}

// One list serves the plain lava pixel program and its three shadow versions, because their eight
// constants have the same order. The blank names stand for the samplers, whose order differs
// between the two maps.
const std::vector<const char*> kMtlNamesPsLava = {"REG_NOISE", "REG_MASK", "REG_ALPHA1", "REG_ALPHA0",
                                                  "REG_TINT",  "REG_ADD",  "REG_RANGE",  "REG_COLD",
                                                  "",          "",         "",           ""};

// Water programs: (entry, register) pairs; every other entry -1.
std::vector<int32_t> WaterMap(uint32_t count, std::initializer_list<std::pair<uint32_t, int32_t>> set) {
  std::vector<int32_t> map(count, -1);
  for (const auto& [entry, reg] : set) map[entry] = reg;
  return map;
}
// Grid, time, the W values, amplitudes, Dx and Dz form a block of nine registers, c10 to c18, that
// recurs in the other water maps. Programs that put four values of their own in front, such as the
// ADD ones, shift the whole block to c14 to c22.
std::vector<int32_t> MapVsWaterMUL(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount, {{kWvGrid, 10}, {kWvTime, 11}, {kWvW0, 12}, {kWvW1, 13}, {kWvW2, 14}, {kWvW3, 15},
                                  {kWvAmplitudes, 16}, {kWvDx, 17}, {kWvDz, 18}, {kWvExtinction, 19}});
}
std::vector<int32_t> MapVsWaterADD(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount,
                  {{kWvGrid, 14}, {kWvTime, 15}, {kWvW0, 16}, {kWvW1, 17}, {kWvW2, 18}, {kWvW3, 19},
                   {kWvAmplitudes, 20}, {kWvDx, 21}, {kWvDz, 22}, {kWvExtinction, 26}, {kWvAmbient0, 10},
                   {kWvAmbient1, 11}, {kWvLightDir, 12}, {kWvLightColor, 13}, {kWvScatter, 23}, {kWvFog1, 24},
                   {kWvFog2, 25}});
}
std::vector<int32_t> MapVsWaterBRMUL(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount, {{kWvGrid, 10}, {kWvTime, 11}, {kWvW0, 12}, {kWvW1, 13}, {kWvW2, 14}, {kWvW3, 15},
                                  {kWvAmplitudes, 16}, {kWvDx, 17}, {kWvDz, 18}, {kWvR0a, 19}, {kWvR0b, 20},
                                  {kWvR1a, 21}, {kWvR1b, 22}});
}
// The registers run from c10 to c32 without a gap, though the pairs are not listed in that order.
// A new value therefore belongs at c33 or later unless the others are renumbered.
std::vector<int32_t> MapVsWaterBRADD(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount,
                  {{kWvGrid, 14}, {kWvTime, 15}, {kWvW0, 16}, {kWvW1, 17}, {kWvW2, 18}, {kWvW3, 19},
                   {kWvAmplitudes, 20}, {kWvDx, 21}, {kWvDz, 22}, {kWvR0a, 23}, {kWvR0b, 24}, {kWvR1a, 25},
                   {kWvR1b, 26}, {kWvAmbient0, 10}, {kWvAmbient1, 11}, {kWvLightDir, 12}, {kWvLightColor, 13},
                   {kWvScatter, 29}, {kWvFog1, 31}, {kWvFog2, 32}, {kWvScale, 30}, {kWvShadow1, 27},
                   {kWvShadow2, 28}});
}
std::vector<int32_t> MapVsWaterSINGLE(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount, {{kWvGrid, 10}, {kWvTime, 11}, {kWvW0, 12}, {kWvW1, 13}, {kWvW2, 14}, {kWvW3, 15},
                                  {kWvAmplitudes, 16}});
}
// The shadow rows take the four registers in front of the wave block, which starts at c14 as in
// the ADD programs. All of c10 to c30 is in use.
std::vector<int32_t> MapVsWaterLava(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount,
                  {{kWvShadowRow0, 10}, {kWvShadowRow1, 11}, {kWvShadowRow2, 12}, {kWvShadowRow3, 13}, {kWvGrid, 14},
                   {kWvTime, 15}, {kWvW0, 16}, {kWvW1, 17}, {kWvW2, 18}, {kWvW3, 19}, {kWvAmplitudes, 20},
                   {kWvDx, 21}, {kWvDz, 22}, {kWvLavaUv, 23}, {kWvShadowRecord, 24}, {kWvNoiseScale1, 25},
                   {kWvNoiseScale2, 26}, {kWvNoiseOffset1, 27}, {kWvNoiseOffset2, 28}, {kWvFog1, 29}, {kWvFog2, 30}});
}
// The low-model lava passes: the common values from c10, then their own.
std::vector<int32_t> MapVsWaterLavaDC(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount,
                  {{kWvGrid, 10}, {kWvTime, 11}, {kWvW0, 12}, {kWvW1, 13}, {kWvW2, 14}, {kWvW3, 15},
                   {kWvAmplitudes, 16}, {kWvDx, 17}, {kWvDz, 18}, {kWvLavaUv, 19}, {kWvShadowRecord, 20},
                   {kWvFog1, 21}, {kWvFog2, 22}, {kWvLightDir, 23}, {kWvLightColor, 24}, {kWvLight2, 25}});
}
std::vector<int32_t> MapVsWaterLavaNS(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount,
                  {{kWvGrid, 10}, {kWvTime, 11}, {kWvW0, 12}, {kWvW1, 13}, {kWvW2, 14}, {kWvW3, 15},
                   {kWvAmplitudes, 16}, {kWvDx, 17}, {kWvDz, 18}, {kWvLavaUv, 19}, {kWvShadowRecord, 20},
                   {kWvFog1, 21}, {kWvFog2, 22}, {kWvNoiseScale1, 23}, {kWvNoiseOffset1, 24}});
}
// Every entry is -1: the programs using this map have no registers assigned through the table.
std::vector<int32_t> MapPsWaterNone(uint32_t, uint32_t) { return WaterMap(kWpEntryCount, {}); }
std::vector<int32_t> MapPsWaterADD(uint32_t, uint32_t) {
  return WaterMap(kWpEntryCount, {{kWpEnvironment, 0}, {kWpEnvironment2, 1}});
}
std::vector<int32_t> MapPsWaterBRMUL(uint32_t, uint32_t) {
  return WaterMap(kWpEntryCount, {{kWpRipple, 2}, {kWpExtinction, 3}, {kWpRippleMap, 0}});
}
std::vector<int32_t> MapPsWaterBRADD(uint32_t, uint32_t) {
  return WaterMap(kWpEntryCount, {{kWpLightDir, 2}, {kWpHighlight, 3}, {kWpRipple, 4}, {kWpCameraX, 5},
                                  {kWpCameraY, 6}, {kWpExtinctionReflect, 7}, {kWpEnvironment, 0},
                                  {kWpRippleMap, 1}, {kWpReflection, 2}, {kWpShadow, 3}});
}
// The first six pairs are constants in c2 to c7 and the last four are samplers 0 to 3. Both noise
// entries are needed: kWpNoise is a constant, kWpNoiseMap the texture.
std::vector<int32_t> MapPsWaterLava(uint32_t, uint32_t) {
  return WaterMap(kWpEntryCount, {{kWpNoise, 2}, {kWpCold, 3}, {kWpRange, 4}, {kWpLight2, 5}, {kWpLight1, 6},
                                  {kWpLightDir, 7}, {kWpEnvironment, 0}, {kWpShadow, 1}, {kWpLava, 2},
                                  {kWpNoiseMap, 3}});
}
std::vector<int32_t> MapPsWaterLavaDC(uint32_t, uint32_t) {
  return WaterMap(kWpEntryCount, {{kWpLava, 0}, {kWpShadow, 1}, {kWpEnvironment, 2}});
}
// Pass 1 below model 2.0: (cold', range, noise values) in c0-c2.
std::vector<int32_t> MapPsWaterLavaNS(uint32_t, uint32_t) {
  return WaterMap(kWpEntryCount, {{kWpCold, 0}, {kWpRange, 1}, {kWpNoise, 2}, {kWpLava, 0}, {kWpShadow, 1},
                                  {kWpNoiseMap, 2}});
}

// The scroll value takes c10, where the water programs keep the grid, and time to Dz stay at c11
// to c18 as in the water MUL maps.
std::vector<int32_t> MapVsRushWater2MUL(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount, {{kWvAmplitudes, 16}, {kWvScroll, 10}, {kWvTime, 11}, {kWvW0, 12}, {kWvW1, 13},
                                  {kWvW2, 14}, {kWvW3, 15}, {kWvDx, 17}, {kWvDz, 18}, {kWvR0a, 19}, {kWvR0b, 20},
                                  {kWvR1a, 21}, {kWvR1b, 22}});
}
// Time to Dz match the water ADD maps at c15 to c22, but the values around them do not. The two
// fog registers are also in reverse order, kWvFog2 at c28 before kWvFog1 at c29, whereas the water
// maps put kWvFog1 first.
std::vector<int32_t> MapVsRushWater2ADD(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount,
                  {{kWvAmplitudes, 20}, {kWvScroll, 10}, {kWvTime, 15}, {kWvW0, 16}, {kWvW1, 17}, {kWvW2, 18},
                   {kWvW3, 19}, {kWvDx, 21}, {kWvDz, 22}, {kWvR0a, 23}, {kWvR0b, 24}, {kWvR1a, 25}, {kWvR1b, 26},
                   {kWvScatter, 11}, {kWvSqrtAmbient, 14}, {kWvLightDir, 12}, {kWvLightColor, 13}, {kWvScale, 27},
                   {kWvFog2, 28}, {kWvFog1, 29}});
}
std::vector<int32_t> MapVsRushWater2SimpleMUL(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount, {{kWvAmplitudes, 16}, {kWvExtinction, 10}, {kWvTime, 11}, {kWvW0, 12},
                                  {kWvW1, 13}, {kWvW2, 14}, {kWvW3, 15}, {kWvDx, 17}, {kWvDz, 18}});
}
std::vector<int32_t> MapVsRushWater2SimpleADD(uint32_t, uint32_t) {
  return WaterMap(kWvEntryCount,
                  {{kWvAmplitudes, 20}, {kWvExtinction, 10}, {kWvTime, 15}, {kWvW0, 16}, {kWvW1, 17}, {kWvW2, 18},
                   {kWvW3, 19}, {kWvDx, 21}, {kWvDz, 22}, {kWvScatter, 11}, {kWvSqrtAmbient, 14},
                   {kWvLightDir, 12}, {kWvLightColor, 13}, {kWvFog2, 23}, {kWvFog1, 24}});
}
std::vector<int32_t> MapPsRushWater2MUL(uint32_t, uint32_t) {
  return WaterMap(kWpEntryCount, {{kWpExtinction, 2}, {kWpRipple, 3}, {kWpRushMap, 0}, {kWpRippleMap, 1}});
}
// Constants fill c0 to c9 and the five textures samplers 0 to 4. The rush map keeps sampler 0 from
// the MUL pass, but the ripple map moves from 1 to 3.
std::vector<int32_t> MapPsRushWater2ADD(uint32_t, uint32_t) {
  return WaterMap(kWpEntryCount,
                  {{kWpExtinctionReflect, 4}, {kWpCameraY, 3}, {kWpCameraX, 2}, {kWpSqrtAmbient, 9}, {kWpRipple, 5},
                   {kWpLightDir, 6}, {kWpHighlight, 7}, {kWpLight1, 8}, {kWpAlpha1, 1}, {kWpAlpha0, 0},
                   {kWpEnvironment, 1}, {kWpFogCube, 2}, {kWpReflection, 4}, {kWpRippleMap, 3}, {kWpRushMap, 0}});
}
// The alpha constants have registers in model 2.0 only. The two textures use samplers 0 and 1 in
// every model.
std::vector<int32_t> MapPsRushWater2SimpleADD(uint32_t, uint32_t model) {
  return WaterMap(kWpEntryCount, {{kWpAlpha1, model == kDspModel20 ? 1 : -1},
                                  {kWpAlpha0, model == kDspModel20 ? 0 : -1}, {kWpEnvironment, 0}, {kWpFogCube, 1}});
}

// Names pair with registers by position, so this order has to follow the kWv entry numbers. An
// entry added in the middle of the enum needs its name at the same place here, or the names after
// it shift to the wrong registers.
std::vector<const char*> WaterVsNames() {
  return {"REG_GRID", "REG_TIME", "REG_W0", "REG_W1", "REG_W2", "REG_W3", "REG_AM", "REG_DX", "REG_DZ", "REG_E",
          "REG_R0A", "REG_R0B", "REG_R1A", "REG_R1B", "REG_AMB0", "REG_AMB1", "REG_LD", "REG_L", "REG_RS",
          "REG_F1", "REG_F2", "REG_S", "REG_T1", "REG_T2", "REG_SHADOW0", "REG_SHADOW1", "REG_SHADOW2",
          "REG_SHADOW3", "REG_LAVA_UV", "REG_SHADOW_RECORD", "REG_SCALE1", "REG_SCALE2", "REG_OFFSET1",
          "REG_OFFSET2", "REG_L2", "REG_SCROLL", "REG_SQRT_AMB"};
}
// The same positional rule holds for the kWp entries. Blanks keep the places of entries without a
// name, so they must not be removed: REG_SQRT_AMB depends on the nine before it.
std::vector<const char*> WaterPsNames() {
  return {"REG_RIPPLE", "REG_E", "REG_LD", "REG_HIGHLIGHT", "REG_CAMX", "REG_CAMY", "REG_E7", "REG_NOISE",
          "REG_COLD", "REG_RANGE", "REG_L1", "REG_L2", "", "", "", "", "", "", "", "", "", "REG_SQRT_AMB", "", ""};
}

const SDspShaderClassDef& Def(EMtlProgram p) {
  using S = EDspShaderStage;
  // Built on the first call, so the lit variant lists are fetched then and not during static
  // initialisation. The five numbers closing a vertex row match one-based positions in its name
  // list: palette, ambient, sun, point lights and the last entry, with 0 for none. In the lava
  // row, {2, 12, 11, 1, 13} points to REG_PALETTE, REG_AMB, REG_DIR, REG_POINT and the blank. The
  // three shadow map versions of a program share defines and register map and differ here only in
  // their class name.
  static const SDspShaderClassDef kDefs[] = {
      {"CShdVS_VOLFOG", kShaderFamilyVolFog, {}, S::Vertex, 0, kMtlVs2, &MapVsVolFog,
       {"REG_DEPTH_PLANE", "REG_SCREEN", ""}, {0, 0, 0, 0, 0}},
      {"CShdPS_VOLFOG", kShaderFamilyVolFog, {}, S::Pixel, 0, kMtlPs3, &MapPsVolFog,
       {"REG_SWITCH", "REG_SCROLL", "REG_FOG", "", ""}, {}},
      {"CShdVS_SH4", kShaderFamilySH4, {}, S::Vertex, 0, kMtlVs2, &MapVsSH4,
       {"REG_POS_SCALE", "REG_POS_OFFSET", ""}, {0, 0, 0, 0, 0}},
      {"CShdPS_SH4", kShaderFamilySH4, {}, S::Pixel, 0, kMtlPs3, &MapPsSH4,
       {"REG_ALPHA", "REG_LIT_WEIGHT", "REG_SKY_COLOR", "REG_SUN_COLOR", "REG_SKY_COEF", "REG_SUN_COEF", "", "", ""},
       {}},
      {"CShdVS_Rushwater", kShaderFamilyRushwater, {}, S::Vertex, 0, kMtlVs20, &MapVsRushwater, {"REG_SCROLL", ""},
       {0, 0, 0, 0, 0}},
      {"CShdPS_Rushwater", kShaderFamilyRushwater, {}, S::Pixel, 0, kMtlPs20, &MapPsRushwater,
       {"REG_REFR_Y", "REG_REFR_X", "REG_TINT", "REG_THRESHOLDS", "REG_BUMP_Y", "REG_BUMP_X", "REG_FRESNEL",
        "REG_LIGHT", "REG_AMBIENT", "", "", "", ""},
       {}},
      {"CShdVS_ReflectRefract", kShaderFamilyReflectRefract, {"RR_VS"}, S::Vertex, 0x3F, DspLitVariants(),
       &MapVsReflectRefract,
       {"REG_POINT", "REG_PALETTE", "REG_SHADOW2", "REG_SHADOW1", "REG_SHADOW0", "REG_SHADOW3", "REG_REFR_Y",
        "REG_REFR_X", "REG_FRESNEL", "REG_DIR", "REG_AMB", ""},
       {2, 11, 10, 1, 12}},
      {"CShdPS_ReflectRefract", kShaderFamilyReflectRefract, {"RR_PS"}, S::Pixel, 0, kMtlPs3, &MapPsReflectRefract,
       {"REG_ALPHA1", "REG_ALPHA0", "REG_ADD", "REG_TINT", "REG_TINT_MAP", "REG_DECAL_MAP", "REG_SCREEN_MAP"},
       {}},
      {"CShdPS_ReflectRefract_Shadowmap1x1", kShaderFamilyReflectRefract, {"RR_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20,
       &MapPsReflectRefractShadow,
       {"REG_ALPHA1", "REG_ALPHA0", "REG_TINT", "REG_ADD", "REG_DECAL_MAP", "REG_SCREEN_MAP", "REG_SHADOW_MAP",
        "REG_TINT_MAP"},
       {}},
      {"CShdPS_ReflectRefract_Shadowmap2x2", kShaderFamilyReflectRefract, {"RR_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20,
       &MapPsReflectRefractShadow,
       {"REG_ALPHA1", "REG_ALPHA0", "REG_TINT", "REG_ADD", "REG_DECAL_MAP", "REG_SCREEN_MAP", "REG_SHADOW_MAP",
        "REG_TINT_MAP"},
       {}},
      {"CShdPS_ReflectRefract_Shadowmap16irregular", kShaderFamilyReflectRefract, {"RR_PS", "SHADOW"}, S::Pixel, 0,
       kMtlPs20, &MapPsReflectRefractShadow,
       {"REG_ALPHA1", "REG_ALPHA0", "REG_TINT", "REG_ADD", "REG_DECAL_MAP", "REG_SCREEN_MAP", "REG_SHADOW_MAP",
        "REG_TINT_MAP"},
       {}},
      {"CShdVS_Lava", kShaderFamilyLava, {"LAVA_VS"}, S::Vertex, 0x3F, MtlLitVariantsOf(kDspModel20), &MapVsLava,
       {"REG_POINT", "REG_PALETTE", "REG_SHADOW2", "REG_SHADOW1", "REG_SHADOW0", "REG_SHADOW3", "REG_OFFSET2",
        "REG_OFFSET1", "REG_SCALE2", "REG_SCALE1", "REG_DIR", "REG_AMB", ""},
       {2, 12, 11, 1, 13}},
      {"CShdPS_Lava", kShaderFamilyLava, {"LAVA_PS"}, S::Pixel, 0, kMtlPs20, &MapPsLava, kMtlNamesPsLava, {}},
      {"CShdPS_Lava_Shadowmap1x1", kShaderFamilyLava, {"LAVA_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20, &MapPsLavaShadow,
       kMtlNamesPsLava, {}},
      {"CShdPS_Lava_Shadowmap2x2", kShaderFamilyLava, {"LAVA_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20, &MapPsLavaShadow,
       kMtlNamesPsLava, {}},
      {"CShdPS_Lava_Shadowmap16irregular", kShaderFamilyLava, {"LAVA_PS", "SHADOW"}, S::Pixel, 0, kMtlPs20,
       &MapPsLavaShadow, kMtlNamesPsLava, {}},
      {"CShdVS_Lava_MC", kShaderFamilyLava, {"LAVA_MC_VS"}, S::Vertex, 0x3F, MtlLitVariantsOf(kDspModel11),
       &MapVsLavaMC, {"REG_POINT", "REG_PALETTE", "REG_DIR", "REG_AMB", ""}, {2, 4, 3, 1, 5}},
      {"CShdVS_Lava_NS", kShaderFamilyLava, {"LAVA_NS_VS"}, S::Vertex, 0x01, kMtlVsSkinned11, &MapVsLavaNS,
       {"REG_PALETTE", "REG_OFFSET1", "REG_SCALE1", ""}, {1, 0, 0, 0, 4}},
      {"CShdPS_Lava_MC", kShaderFamilyLava, {"LAVA_MC_PS"}, S::Pixel, 0, kMtlPs11And14, &MapPsLavaMC,
       {"REG_MASK", "REG_TINT", "REG_ADD", "", ""}, {}},
      {"CShdPS_Lava_NS", kShaderFamilyLava, {"LAVA_NS_PS"}, S::Pixel, 0, kMtlPs11And14, &MapPsLavaNS,
       {"REG_TINT", "REG_RANGE", "REG_COLD", "REG_NOISE", "", ""}, {}},
      {"CShdVS_BH", kShaderFamilyBlackHole, {}, S::Vertex, 0x01, kMtlVsSkinned, &MapVsBlackHole,
       {"REG_PALETTE", "REG_OFFSET2", "REG_SCALE2", "REG_VIEW_AXIS", "REG_OFFSET1", "REG_SCALE1", ""},
       {1, 0, 0, 0, 7}},
      {"CShdPS_BH", kShaderFamilyBlackHole, {}, S::Pixel, 0, kMtlPs3, &MapPsBlackHole,
       {"REG_WARP_Y", "REG_WARP_X", "REG_ADD", "REG_TINT", "REG_OPACITY", "REG_SHAPE", "", ""}, {}},
      {"CShdVS_Water_MUL", kShaderFamilyWater, {"W_VS", "W_MUL"}, S::Vertex, 0, kMtlVs2, &MapVsWaterMUL,
       WaterVsNames(), {}},
      {"CShdVS_Water_ADD", kShaderFamilyWater, {"W_VS", "W_ADD"}, S::Vertex, 0, kMtlVs2, &MapVsWaterADD,
       WaterVsNames(), {}},
      {"CShdPS_Water_MUL", kShaderFamilyWater, {"W_PS", "W_MUL"}, S::Pixel, 0, kMtlPs3, &MapPsWaterNone,
       WaterPsNames(), {}},
      {"CShdPS_Water_ADD", kShaderFamilyWater, {"W_PS", "W_ADD"}, S::Pixel, 0, kMtlPs3, &MapPsWaterADD,
       WaterPsNames(), {}},
      {"CShdVS_Water_Bump_Reflection_MUL", kShaderFamilyWater, {"W_VS", "W_BR_MUL"}, S::Vertex, 0, kMtlVs20,
       &MapVsWaterBRMUL, WaterVsNames(), {}},
      {"CShdVS_Water_Bump_Reflection_ADD", kShaderFamilyWater, {"W_VS", "W_BR_ADD"}, S::Vertex, 0, kMtlVs20,
       &MapVsWaterBRADD, WaterVsNames(), {}},
      {"CShdPS_Water_Bump_Reflection_MUL", kShaderFamilyWater, {"W_PS", "W_BR_MUL"}, S::Pixel, 0, kMtlPs20,
       &MapPsWaterBRMUL, WaterPsNames(), {}},
      {"CShdPS_Water_Bump_Reflection_ADD", kShaderFamilyWater, {"W_PS", "W_BR_ADD"}, S::Pixel, 0, kMtlPs20,
       &MapPsWaterBRADD, WaterPsNames(), {}},
      {"CShdVS_Water_SINGLE", kShaderFamilyWater, {"W_VS", "W_SINGLE"}, S::Vertex, 0, kMtlVs2, &MapVsWaterSINGLE,
       WaterVsNames(), {}},
      {"CShdPS_Water_SINGLE", kShaderFamilyWater, {"W_PS", "W_SINGLE"}, S::Pixel, 0, kMtlPs3, &MapPsWaterNone,
       WaterPsNames(), {}},
      {"CShdPS_Water_Lava", kShaderFamilyWater, {"W_PS", "W_LAVA"}, S::Pixel, 0, kMtlPs20, &MapPsWaterLava,
       WaterPsNames(), {}},
      {"CShdVS_Water_Lava", kShaderFamilyWater, {"W_VS", "W_LAVA"}, S::Vertex, 0, kMtlVs20, &MapVsWaterLava,
       WaterVsNames(), {}},
      {"CShdPS_Water_Lava_DC", kShaderFamilyWater, {"W_PS", "W_LAVA_DC"}, S::Pixel, 0, kMtlPs11And14,
       &MapPsWaterLavaDC, WaterPsNames(), {}},
      {"CShdPS_Water_Lava_NS", kShaderFamilyWater, {"W_PS", "W_LAVA_NS"}, S::Pixel, 0, kMtlPs11And14,
       &MapPsWaterLavaNS, WaterPsNames(), {}},
      {"CShdVS_Water_Lava_DC", kShaderFamilyWater, {"W_VS", "W_LAVA_DC"}, S::Vertex, 0, kMtlVs11,
       &MapVsWaterLavaDC, WaterVsNames(), {}},
      {"CShdVS_Water_Lava_NS", kShaderFamilyWater, {"W_VS", "W_LAVA_NS"}, S::Vertex, 0, kMtlVs11,
       &MapVsWaterLavaNS, WaterVsNames(), {}},
      {"CShdVS_RushWater2_MUL", kShaderFamilyWater, {"R2_VS", "R2_MUL"}, S::Vertex, 0, kMtlVs20,
       &MapVsRushWater2MUL, WaterVsNames(), {}},
      {"CShdPS_RushWater2_MUL", kShaderFamilyWater, {"R2_PS", "R2_MUL"}, S::Pixel, 0, kMtlPs20,
       &MapPsRushWater2MUL, WaterPsNames(), {}},
      {"CShdVS_RushWater2_ADD", kShaderFamilyWater, {"R2_VS", "R2_ADD"}, S::Vertex, 0, kMtlVs20,
       &MapVsRushWater2ADD, WaterVsNames(), {}},
      {"CShdPS_RushWater2_ADD", kShaderFamilyWater, {"R2_PS", "R2_ADD"}, S::Pixel, 0, kMtlPs20,
       &MapPsRushWater2ADD, WaterPsNames(), {}},
      {"CShdPS_RushWater2_ADD_NR", kShaderFamilyWater, {"R2_PS", "R2_ADD"}, S::Pixel, 0, kMtlPs20,
       &MapPsRushWater2ADD, WaterPsNames(), {}},
      {"CShdVS_RushWater2_Simple_MUL", kShaderFamilyWater, {"R2_VS", "R2_SIMPLE_MUL"}, S::Vertex, 0, kMtlVs2,
       &MapVsRushWater2SimpleMUL, WaterVsNames(), {}},
      {"CShdPS_RushWater2_Simple_MUL", kShaderFamilyWater, {"R2_PS", "R2_SIMPLE_MUL"}, S::Pixel, 0, kMtlPs3,
       nullptr, {}, {}},
      {"CShdVS_RushWater2_Simple_ADD", kShaderFamilyWater, {"R2_VS", "R2_SIMPLE_ADD"}, S::Vertex, 0, kMtlVs2,
       &MapVsRushWater2SimpleADD, WaterVsNames(), {}},
      {"CShdPS_RushWater2_Simple_ADD", kShaderFamilyWater, {"R2_PS", "R2_SIMPLE_ADD"}, S::Pixel, 0, kMtlPs3,
       &MapPsRushWater2SimpleADD, WaterPsNames(), {}},
  };
  // Stops the build when a program is added to the enum without a row, or the reverse. It compares
  // counts alone, so two rows in the wrong order still compile and have to be checked by hand.
  static_assert(sizeof(kDefs) / sizeof(kDefs[0]) == static_cast<size_t>(EMtlProgram::kCount));
  // The index is not checked at run time; the program must be a real one, below kCount.
  return kDefs[static_cast<uint32_t>(p)];
}

}  // namespace

// The reference points into the static table and stays valid after the call.
const SDspShaderClassDef& MtlProgramClass(EMtlProgram program) { return Def(program); }

// The stage in the row picks the class: Vertex gives a vertex program, and every other stage a
// pixel program. The caller owns the new object and gets it as the common base type, so code that
// needs the vertex or pixel interface has to cast according to the program it asked for.
std::unique_ptr<CDspGeneratedShader> MtlCreateProgram(EMtlProgram program) {
  const SDspShaderClassDef& d = Def(program);
  if (d.stage == EDspShaderStage::Vertex) return std::make_unique<CDspTableVertexShader>(d);
  return std::make_unique<CDspTablePixelShader>(d);
}
