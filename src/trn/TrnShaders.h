#pragma once
// The terrain display's 32 program classes (src/trn/shaders/Terrain.glsl):
// their variant tables and register maps, and the order of each class's
// parameters, which the display passes by entry through the class's current
// map. The display owns one set; the two 2 x 2 shadow-filter classes are made
// with empty tables (never bound).

#include <cstdint>
#include <memory>

class CDspGeneratedShader;
class CDspGeneratedPixelShader;
class CDspGeneratedVertexShader;

// In creation order.
enum class ETrnShader : uint32_t {
  kVsTerrain,
  kPsTerrain,
  kVsTerrainLod,
  kPsTerrainLod,
  kPsTerrainWire,
  kVsTerrainLight,
  kVsTerrainLightLod,
  kPsTerrainLight,
  kVsTerrainFog,
  kVsTerrainFogLod,
  kPsTerrainFog,
  kVsTerrainFlat,
  kPsTerrainFlat,
  kVsTerrainRtsm,
  kVsTerrainLodRtsm,
  kVsTerrainLightMap,
  kPsTerrainLightMap,
  kVsTerrainSpn,
  kPsTerrainSpn,
  kPsTerrainSpnShadowmap1x1,
  kPsTerrainSpnShadowmap2x2,
  kPsTerrainSpnShadowmapIrregular,
  kPsTerrainShowTransition,
  kVsTerrainSpf,
  kPsTerrainSpf,
  kPsTerrainSpfShadowmap1x1,
  kPsTerrainSpfShadowmap2x2,
  kPsTerrainSpfShadowmapIrregular,
  kVsTerrainMerged,
  kVsTerrainMergedLod,
  kPsTerrainMerged,
  kPsTerrainMergedLod,
  kCount
};
inline constexpr uint32_t kTrnShaderCount = static_cast<uint32_t>(ETrnShader::kCount);

// Parameter entries of each class, in its order. Scale/offset entries named
// "So" are one constant (scale x, scale y, offset x, offset y).
namespace trn_shader {
// CShdVS_Terrain, CShdVS_TerrainFlat.
enum ELayered : uint32_t {
  kLayer3Scale, kLayer2Scale, kLayer1Scale, kLayer3Offset, kLayer2Offset, kLayer1Offset,
  kPositionScale, kPositionOffset };
// CShdPS_Terrain, CShdPS_TerrainFlat (sampler stages).
enum ELayeredStages : uint32_t { kTransition, kLayer1, kLayer2, kLayer3 };
// CShdVS_TerrainLOD, then its pixel program's one stage.
enum ELod : uint32_t { kLodScale, kLodOffset, kLodCellSize, kLodPatchOrigin };
// CShdPS_TerrainWire.
enum EWire : uint32_t { kWireColor };
// CShdVS_TerrainLight, CShdVS_TerrainLightLOD.
enum ELight : uint32_t {
  kLightMapScale, kNormalMapScale, kLightMapOffset, kNormalMapOffset, kLightCurrentRow2, kLightCurrentRow1,
  kLightPreviousRow2, kLightPreviousRow1, kLightCellSize, kLightOrigin, kLightFogPolynomial, kLightFogExtinction };
// CShdPS_TerrainLight: four constants, then four stages.
enum ELightPixel : uint32_t {
  kLpBlend, kLpAmbient, kLpLightDirection, kLpDirect, kLpNormalMap, kLpLightMap, kLpSunPrevious, kLpSunCurrent };
// CShdVS_TerrainFog, CShdVS_TerrainFogLOD; CShdPS_TerrainFog's stages.
enum EFog : uint32_t { kFogLightMapScale, kFogLightMapOffset, kFogCellSize, kFogOrigin, kFogPolynomial, kFogExtinction };
enum EFogPixel : uint32_t { kFpLightMap, kFpSky };
// CShdVS_TerrainRtsm, CShdVS_TerrainLODRtsm.
enum EDepth : uint32_t { kDepthCellSize, kDepthOrigin, kDepthRow };
// CShdVS_TerrainLightMap; CShdPS_TerrainLightMap's and
// CShdPS_TerrainShowTransition's one stage is entry 0.
enum ELightMap : uint32_t { kLmPositionScale, kLmPositionOffset };
// CShdVS_TerrainSPN and CShdVS_TerrainSPF: alike up to the light map.
enum ESinglePass : uint32_t {
  kSpCurrentRow2, kSpCurrentRow1, kSpPreviousRow2, kSpPreviousRow1, kSpCell, kSpShadowRow3, kSpShadowRow2,
  kSpShadowRow1, kSpShadowRow4, kSpNormalMap, kSpLightMap,
  kSpnFogPolynomial = kSpLightMap + 1, kSpnFogExtinction, kSpnLayer,
  kSpfLod = kSpLightMap + 1, kSpfFogPolynomial, kSpfFogExtinction };
// The single-pass pixel programs: eight constants, then their stages.
enum ESinglePassPixel : uint32_t {
  kSppBlend, kSppSpecularDirection, kSppLightDirection, kSppSpecular, kSppDirect, kSppAlphaB, kSppAlphaA,
  kSppAmbient, kSppFirstStage };
// Stages of the near programs after the constants (the shadow variants add
// the shadow map after the normal map).
enum ESpnStages : uint32_t {
  kSpnLayer1 = kSppFirstStage, kSpnLayer2, kSpnLayer3, kSpnLightMap, kSpnNormalMap,
  kSpnSky, kSpnTransition, kSpnSun,
  kSpnsShadow = kSpnNormalMap + 1, kSpnsSky, kSpnsTransition, kSpnsSun };
enum ESpfStages : uint32_t {
  kSpfLodTexture = kSppFirstStage, kSpfLightMap, kSpfNormalMap, kSpfSky, kSpfSun,
  kSpfsShadow = kSpfNormalMap + 1, kSpfsSky, kSpfsSun };
// CShdVS_TerrainMerged, CShdVS_TerrainMergedLOD (ground: the near layers'
// or the LOD texture's scale/offset); the pixel programs take the light
// program's four constants, then their stages.
enum EMerged : uint32_t {
  kMgCellSize, kMgOrigin, kMgGround, kMgNormalMap, kMgLightMap, kMgPreviousRow1, kMgPreviousRow2, kMgCurrentRow1,
  kMgCurrentRow2, kMgFogPolynomial, kMgFogExtinction };
enum EMergedPixel : uint32_t {
  kMpBlend, kMpAmbient, kMpLightDirection, kMpDirect, kMpNormalMap, kMpLightMap, kMpSun, kMpSky,
  kMpnTransition = kMpSky + 1, kMpnLayer1, kMpnLayer2, kMpnLayer3,
  kMpfLod = kMpSky + 1 };
}  // namespace trn_shader

class CTrnShaderSet {
 public:
  // Creates the 32 classes in the order of ETrnShader.
  CTrnShaderSet();
  // Destroys them in reverse order.
  ~CTrnShaderSet();
  CTrnShaderSet(const CTrnShaderSet&) = delete;
  CTrnShaderSet& operator=(const CTrnShaderSet&) = delete;

  CDspGeneratedShader& Get(ETrnShader id) const { return *m_shaders[static_cast<uint32_t>(id)]; }
  // The class as its stage's type; the id must be of that stage.
  CDspGeneratedVertexShader& Vertex(ETrnShader id) const;
  CDspGeneratedPixelShader& Pixel(ETrnShader id) const;
  static bool IsVertex(ETrnShader id);

 private:
  std::unique_ptr<CDspGeneratedShader> m_shaders[kTrnShaderCount];
};
