/*
 * Keeps a table of sky radiance up to date a few rows at a time and blends between finished
 * tables, so that a change of lighting appears gradually. Three slots form a ring: Generate fills
 * the current one while Blend and Sample mix two others by the progress of that filling. Finish
 * uploads the current slot to one of two textures, moves the ring on and starts the next
 * generation with new inputs. Init must come first, and generation begins with the first Finish.
 * Holds tells when such a step would change nothing.
 */
#include "trn/TrnSkyRadianceMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/DbgAssert.h"
#include "base/GeoMatrix.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "platform/PlatformCycles.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

// Geometric interpolation n^p x o^(1 - p), as two powers and a product.
float Geometric(float n, float o, float p) { return std::pow(n, p) * std::pow(o, 1.0f - p); }
CGeoVector3 Geometric(const CGeoVector3& n, const CGeoVector3& o, float p) {
  return {Geometric(n.x, o.x, p), Geometric(n.y, o.y, p), Geometric(n.z, o.z, p)};
}
float Linear(float n, float o, float p) { return p * n + (1.0f - p) * o; }
CGeoVector3 Linear(const CGeoVector3& n, const CGeoVector3& o, float p) { return n * p + o * (1.0f - p); }

// Rounds to nearest and does not clamp, so the argument must lie in 0 to 1.
uint32_t Byte(float unit) { return static_cast<uint32_t>(255.0f * unit + 0.5f); }

float Fraction(float v) { return v - std::floor(v); }

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// Compared as bits: a record of plain floats with no padding.
static_assert(sizeof(STrnSkyParameters) == STrnSkyParameters::kFloats * sizeof(float));
// A bit comparison counts 0 and -0 as different and a NaN as equal to its own copy. It also covers
// the derived fields and ambientScatter, not just the inputs.
bool SameRecord(const STrnSkyParameters& a, const STrnSkyParameters& b) {
  return std::memcmp(&a, &b, sizeof(STrnSkyParameters)) == 0;
}

}  // namespace

CTrnSkyRadianceMap::CTrnSkyRadianceMap() = default;

CTrnSkyRadianceMap::~CTrnSkyRadianceMap() {
  // The material never owns the textures; it goes first so that nothing
  // points at a released texture.
  m_material.reset();
  m_textures[1].reset();
  m_textures[0].reset();
}

void CTrnSkyRadianceMap::Init(uint32_t width, uint32_t height) {
  // Columns wrap by masking with width - 1, which works for powers of two alone.
  BASE_ASSERT(width && (width & (width - 1)) == 0 && height);
  for (STrnSkyParameters& slot : m_slots) slot = STrnSkyParameters();
  // The old material points at the textures that the loop below replaces, so it has to go before
  // them.
  m_material.reset();
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  for (auto& texture : m_textures) {
    texture = std::make_unique<CDspDynamicTexture>(kDspTexture2D, 1u, kDspTexDynamic, width, height, 0u);
    if (manager && texture->IsValid()) {
      manager->SetUseOwnSamplerStates(texture->GetHandle(), true);
      manager->SetSamplerState(texture->GetHandle(), kDspSamplerFilters, 0x603);
      manager->SetSamplerState(texture->GetHandle(), kDspSamplerAddressU, 0x501);
      manager->SetSamplerState(texture->GetHandle(), kDspSamplerAddressV, 0x502);
    }
  }
  m_material = std::make_unique<CDspTexturedMaterial>(nullptr);
  m_material->block.texture = m_textures[0].get();
  m_material->block.secondTexture = m_textures[1].get();
  m_material->block.ownsTexture = false;
  m_material->SetBlendMode(770);  // and so the opaque priority 1024
  m_material->block.disableDepthWrite = 1;
  m_material->block.displayMode = 7;  // the two-texture sky blend

  m_width = width;
  m_height = height;
  m_widthMask = width - 1;
  // width / (2 pi).
  m_columnsPerRadian = static_cast<float>(width) * 0.15915494f;
  // Keeps the row below the last one, so that Sample has a neighbour above: a height of 32 gives
  // 30.999, hence rows 30 and 31.
  m_maxRow = static_cast<float>(height) - 1.001f;
  for (auto& buffer : m_buffers) buffer.assign(size_t(width) * height * 3, 0.0f);
  m_rowsDone = m_currentSlot = m_textureToggle = m_generating = 0;
  // Sample divides by these scales, so they start at 1 and not at 0.
  std::fill(std::begin(m_slotScale), std::end(m_slotScale), 1.0f);
  std::fill(std::begin(m_slotGenerationScale), std::end(m_slotGenerationScale), 1.0f);
  std::fill(std::begin(m_slotComplete), std::end(m_slotComplete), false);
  std::fill(std::begin(m_textureUploaded), std::end(m_textureUploaded), false);
  m_generationScale = 1.0f;
  m_generations = 0;
}

// Stored with each upload; Holds takes a changed count to mean that the texture must be written
// again.
uint32_t CTrnSkyRadianceMap::DeviceResets() {
  const CDspBaseMain* main = GetDisplayDriver();
  return main ? main->GetDeviceResets() : 0;
}

// Direction of a cell's centre. The square packs rows at the horizon: with 32 rows, row 0 lies at
// about 0.0004 rad and row 31 at about 1.522 rad. Sample inverts this mapping, so the two must
// change together.
CGeoVector3 CTrnSkyRadianceMap::CellDirection(uint32_t row, uint32_t column) const {
  const float t = (static_cast<float>(row) + 0.5f) / static_cast<float>(m_height);
  const float elevation = t * std::fabs(t) * kHalfPi;
  const float azimuth = (static_cast<float>(column) + 0.5f) / static_cast<float>(m_width) * kTwoPi;
  return DirectionFromAngles(azimuth, elevation);
}

void CTrnSkyRadianceMap::ComputeRow(uint32_t row) {
  const STrnSkyParameters& sky = m_slots[m_currentSlot];
  float* out = m_buffers[m_currentSlot].data() + size_t(row) * m_width * 3;
  for (uint32_t c = 0; c < m_width; ++c) {
    const CGeoVector3 v = sky.SkyRadiance(CellDirection(row, c));
    // Stored values carry the generation scale and are capped after scaling, which bounds what
    // Encode receives.
    for (int ch = 0; ch < 3; ++ch) *out++ = std::min(v[ch] * m_generationScale, kMaxRadiance);
  }
}

// Resumes at m_rowsDone and fills rows until the budget in cycles is spent. The clock is read
// after a row, so even a budget of 0 completes one row, and a call can overrun by the time of one
// row.
void CTrnSkyRadianceMap::Generate(uint64_t budget) {
  uint64_t start = plat::ReadCycles();
  uint64_t deadline = start + budget;
  if (deadline < start) {
    start = plat::ReadCycles();
    deadline = start + budget;
  }
  if (m_generating != 1) return;
  for (;;) {
    ComputeRow(m_rowsDone);
    if (++m_rowsDone >= m_height) {
      // m_rowsDone stays at m_height, so the progress holds at 1 until Finish starts the next
      // slot.
      m_generating = 0;
      m_slotComplete[m_currentSlot] = true;
      ++m_generations;
      return;
    }
    if (plat::ReadCycles() >= deadline) return;
  }
}

// Packs a colour with a shared multiplier in alpha; square roots give dark values more of the 8
// bits. Components must not exceed 4, or alpha passes 255. (4, 1, 0) becomes (1, 0.25, 0) with m =
// 1, hence alpha 255, red 255, green 128, blue 0. Decoding is 4 x alpha^2 x channel^2.
uint32_t CTrnSkyRadianceMap::Encode(const CGeoVector3& v) {
  const float r = v.x * 0.25f, g = v.y * 0.25f, b = v.z * 0.25f;
  // The floor of 0.25 keeps the division below defined for black, which encodes as alpha 128 and
  // zero channels.
  const float m = std::max({r, g, b, 0.25f});
  auto channel = [m](float c) { return Byte(std::sqrt(std::max(c, 0.0f) / m)); };
  return Byte(std::sqrt(m)) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Upload first, then advance: the upload reads the buffer of m_currentSlot, which the second half
// moves on. Called in mid-generation, it uploads the rows as they stand. scale multiplies the next
// table as it is computed; slotScale is what Sample later divides by.
void CTrnSkyRadianceMap::Finish(const STrnSkyParameters& sky, float scale, float slotScale) {
  CDspDynamicTexture* target = m_textures[m_textureToggle].get();
  SDspLockedRect rect;
  const bool written = target && target->Lock(rect, kDspLockWrite) && rect.data;
  // A texture that does not exist shows nothing that a held map could leave
  // stale; one that refused the lock must be written before the map holds.
  m_textureUploaded[m_textureToggle] = written || !target || !target->IsValid();
  m_textureResets[m_textureToggle] = DeviceResets();
  if (written) {
    const float* in = m_buffers[m_currentSlot].data();
    // A locked size of 0 falls back to the map's own; otherwise the smaller of the two keeps the
    // loops inside both buffers.
    const uint32_t rows = std::min(m_height, rect.height ? rect.height : m_height);
    const uint32_t columns = std::min(m_width, rect.width ? rect.width : m_width);
    for (uint32_t r = 0; r < rows; ++r) {
      uint8_t* line = rect.data + size_t(r) * rect.pitch;
      for (uint32_t c = 0; c < columns; ++c) {
        const float* cell = in + (size_t(r) * m_width + c) * 3;
        const uint32_t texel = Encode({cell[0], cell[1], cell[2]});
        // B, G, R, A in memory: the little-endian bytes of the texel word.
        for (int k = 0; k < 4; ++k) line[c * 4 + k] = static_cast<uint8_t>(texel >> (8 * k));
      }
    }
    target->Unlock();
  }
  if (m_material) {
    // The newly written texture becomes the second and the one from the previous Finish the first.
    // The toggle then points at that older one, which the next Finish overwrites.
    m_material->block.secondTexture = target;
    m_material->block.texture = m_textures[m_textureToggle ^ 1].get();
    m_material->block.ownsTexture = false;
  }
  m_textureToggle ^= 1;

  // Three slots are needed because two stay readable for blending while the third is filled.
  m_currentSlot = (m_currentSlot + 1) % 3;
  m_generationScale = scale;
  m_slotScale[m_currentSlot] = slotScale;
  m_slotGenerationScale[m_currentSlot] = scale;
  m_slotComplete[m_currentSlot] = false;
  m_rowsDone = 0;
  m_generating = 1;
  m_slots[m_currentSlot] = sky;
}

// With all three slots complete from the same inputs, the three tables are
// equal and both textures hold their encoding, so a Finish and a generation
// would only move the ring on by one slot: every reader (Blend and Sample at
// progress 1, the dome's textures and weights) would read the same values.
bool CTrnSkyRadianceMap::Holds(const STrnSkyParameters& sky, float scale, float slotScale) const {
  if (m_generating || m_height == 0) return false;
  const uint32_t resets = DeviceResets();
  for (int t = 0; t < 2; ++t) {
    // Equal tables are not enough: a texture whose lock was refused, or that was written before a
    // device reset, still needs its Finish.
    if (!m_textureUploaded[t] || m_textureResets[t] != resets) return false;
  }
  for (int s = 0; s < 3; ++s) {
    if (!m_slotComplete[s] || !SameBits(m_slotGenerationScale[s], scale) || !SameBits(m_slotScale[s], slotScale) ||
        !SameRecord(m_slots[s], sky))
      return false;
  }
  return true;
}

float CTrnSkyRadianceMap::GetProgress() const {
  return m_height ? static_cast<float>(m_rowsDone) / static_cast<float>(m_height) : 0.0f;
}

// Progress 0 yields the inputs of the older slot and 1 those of the newer. The inputs are mixed
// and the rest derived anew, since mixed derived values would not agree with each other. result is
// replaced whole, ambientScatter included, which is not blended.
void CTrnSkyRadianceMap::Blend(STrnSkyParameters& result) const {
  const float p = GetProgress();
  const STrnSkyParameters& n = m_slots[NewerSlot()];
  const STrnSkyParameters& o = m_slots[OlderSlot()];
  STrnSkyParameters s;
  // Geometric mixing suits values that span orders of magnitude: halfway between 100 and 1 it
  // gives 10, where a linear mix gives 50.5. If one end is 0, the result is 0 throughout the
  // transition.
  s.wavelength = Geometric(n.wavelength, o.wavelength, p);
  s.density = Geometric(n.density, o.density, p);
  s.fogConcentration = Geometric(n.fogConcentration, o.fogConcentration, p);
  s.fogCoronaSize = Geometric(n.fogCoronaSize, o.fogCoronaSize, p);
  s.sunIrradiance = Geometric(n.sunIrradiance, o.sunIrradiance, p);
  s.moonIrradiance = Geometric(n.moonIrradiance, o.moonIrradiance, p);
  s.starIrradiance = Geometric(n.starIrradiance, o.starIrradiance, p);
  s.fogBlueShift = Linear(n.fogBlueShift, o.fogBlueShift, p);
  s.airColor = Linear(n.airColor, o.airColor, p);
  s.fogColor = Linear(n.fogColor, o.fogColor, p);
  s.twilightWidth = Linear(n.twilightWidth, o.twilightWidth, p);
  // A linear mix of two unit vectors is shorter than 1, and Derive needs unit directions.
  s.sunDirection = VectorNormalize(Linear(n.sunDirection, o.sunDirection, p));
  s.moonDirection = VectorNormalize(Linear(n.moonDirection, o.moonDirection, p));
  s.Derive();
  result = s;
}

// Bilinear lookup in both readable slots, mixed by progress. Angles are in radians; an elevation
// below the horizon reads row 0, and without a map the result is empty.
CGeoVector3 CTrnSkyRadianceMap::Sample(float azimuth, float elevation) const {
  if (!m_height || !m_width) return {};
  const float q = elevation * 0.63661975f;
  // Undoes the square in CellDirection; the sign is handled apart because a negative q would give
  // NaN.
  const float root = q < 0.0f ? -std::sqrt(-q) : std::sqrt(q);
  float f = root * static_cast<float>(m_height) - 0.5f;
  f = std::clamp(f, 0.0f, m_maxRow);  // below the horizon: row 0; NaN stays out of the table below
  if (std::isnan(f)) f = 0.0f;
  // The added turn keeps u positive for negative azimuths down to about -2 pi, where the cast and
  // Fraction agree. The half moves to cell centres: with 64 columns, azimuth 0 gives u = 63.5, so
  // columns 63 and 0 are mixed equally across the seam.
  const float u = (azimuth + kTwoPi) * m_columnsPerRadian - 0.5f;
  const auto whole = static_cast<int64_t>(std::isfinite(u) ? u : 0.0f);
  const uint32_t c0 = static_cast<uint32_t>(whole) & m_widthMask;
  const uint32_t c1 = (c0 + 1) & m_widthMask;
  const auto r0 = static_cast<uint32_t>(f);
  const uint32_t r1 = std::min(r0 + 1, m_height - 1);

  const float p = GetProgress();
  const uint32_t ns = NewerSlot(), os = OlderSlot();
  // The slots may have been made at different scales; dividing by its own brings each to common
  // units before they are added.
  const float wn = p / m_slotScale[ns], wo = (1.0f - p) / m_slotScale[os];
  const float* nb = m_buffers[ns].data();
  const float* ob = m_buffers[os].data();
  auto cell = [&](uint32_t r, uint32_t c) {
    const size_t i = (size_t(r) * m_width + c) * 3;
    return CGeoVector3(nb[i] * wn + ob[i] * wo, nb[i + 1] * wn + ob[i + 1] * wo, nb[i + 2] * wn + ob[i + 2] * wo);
  };
  const float fu = Fraction(std::isfinite(u) ? u : 0.0f), ff = Fraction(f);
  const CGeoVector3 low = cell(r0, c0) * (1.0f - fu) + cell(r0, c1) * fu;
  const CGeoVector3 high = cell(r1, c0) * (1.0f - fu) + cell(r1, c1) * fu;
  return low * (1.0f - ff) + high * ff;
}
