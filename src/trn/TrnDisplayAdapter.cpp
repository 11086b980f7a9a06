/*
 * Forwards the main object's display calls to one CTrnDisplay and holds the inputs that reach it
 * separately from the calls that use them. Lighting, depth row and point lights are stored by
 * setters and passed on when DrawColor, DrawDepth or DrawLightMap runs, so they must be set before
 * that pass and stay in force until replaced. The display reads its textures through a small
 * source object that this adapter owns.
 */
#include "trn/TrnDisplayAdapter.h"

#include <algorithm>

#include "trn/TrnData.h"
#include "trn/TrnTextureSet.h"

// The texture set as the display reads it: the terrain textures by index and
// the first transition texture.
class CTrnDisplayAdapter::CTextures final : public ITrnTextureSource {
 public:
  explicit CTextures(CTrnTextureSet& set) : m_set(set) {}
  CDspTexture* GetTerrainTexture(uint32_t index) const override { return m_set.GetTexture(index); }
  CDspTexture* GetTransitionTexture() const override { return m_set.GetTransitionTexture(0); }

 private:
  CTrnTextureSet& m_set;
};

// The display receives a raw pointer to m_textures, so the member order in the class matters:
// m_textures is declared before m_display, hence built first and destroyed last.
CTrnDisplayAdapter::CTrnDisplayAdapter(CDspBaseMain& main, CTrnTextureSet& textures, CTrnData& data)
    : m_textures(std::make_unique<CTextures>(textures)), m_data(data),
      m_display(std::make_unique<CTrnDisplay>(main, m_textures.get(), &data)) {}

CTrnDisplayAdapter::~CTrnDisplayAdapter() = default;

void CTrnDisplayAdapter::UpdateRegion(const STrnCellRect& rect) {
  m_display->UpdateRegion(m_data, rect);
  // Images baked from the old cells would otherwise stay in use.
  if (CTrnLodCache* cache = m_display->GetLodCache()) cache->Invalidate(rect);
}

void CTrnDisplayAdapter::SetAtmosphere(const float (&terms)[kAtmosphereFloats]) {
  std::copy(std::begin(terms), std::end(terms), m_atmosphere);
  CTrnDisplay& d = *m_display;
  std::copy(terms, terms + 4, d.fogExtinction);
  std::copy(terms + 4, terms + 8, d.fogPolynomial);
  std::copy(terms + 8, terms + 12, d.thirdColor);
}

void CTrnDisplayAdapter::DrawColor(CDspView& view, CDspTexture*, const STrnDrawSettings& settings) {
  m_display->Draw(&view, m_lighting, settings);
}

void CTrnDisplayAdapter::DrawDepth(CDspView& view, CDspTexture*, const STrnDrawSettings& settings) {
  m_display->DrawDepth(&view, m_depthRow, settings);
}

// The result points at a member array that the next call overwrites.
const uint32_t* CTrnDisplayAdapter::GetStatistics() const {
  const STrnDisplayStatistics& s = m_display->GetStatistics();
  const uint32_t values[kStatistics] = {s.one,         s.combinationsDrawn, s.sectors, s.nearSectors,
                                        s.lodSectors,  s.nearAsLevel0,      s.bakes};
  std::copy(std::begin(values), std::end(values), m_statistics);
  return m_statistics;
}

// The lights are taken over, but coverage stays a borrowed pointer that must remain valid until
// DrawLightMap has run.
void CTrnDisplayAdapter::SetPointLights(std::vector<STrnPointLight> lights, const STrnLightEnvironment& environment,
                                        const CTrnCoverageMap* coverage) {
  m_lights = std::move(lights);
  m_environment = environment;
  m_coverage = coverage;
}

void CTrnDisplayAdapter::DrawLightMap(const SVisSceneContext*, const SVisWorldRecord*) {
  m_display->DrawLightMap(m_lights, m_environment, m_coverage);
}

TrnDisplayFactory TrnDisplayFactoryFor(CDspBaseMain& main) {
  return [&main](CTrnTextureSet& textures, CTrnData& data) -> std::unique_ptr<ITrnMainDisplay> {
    return std::make_unique<CTrnDisplayAdapter>(main, textures, data);
  };
}
