/*
 * Draws uniform and normal random numbers from one seed and shuffle table held in CTreeRandom.
 * Step advances the seed, Random::Draw passes its values through the table, and PosGen and Normal
 * do rejection sampling on top of Random::Draw. Because the state is shared, a draw through one
 * object shifts the sequence the others see.
 */
#include "pln/TreeRT/TreeRandom.h"

#include <cmath>
#include <stdexcept>

namespace {
constexpr double kTreeRandomScale = 4.656612873077393e-10;  // 2^-31
constexpr int32_t kTreeRandomModulus = 2147483647;

int32_t TreeRandomNext(int32_t x) {
  // Splits the product so that it fits 32 bits, using modulus = 16807 * 127773 + 2836. For x =
  // 127773, h is 1 and t is 0 - 2836, which the correction below lifts to 2147480811.
  const int32_t h = x / 127773;
  int32_t t = 16807 * (x - 127773 * h) - 2836 * h;
  if (t <= 0) t += kTreeRandomModulus;
  return t;
}
}  // namespace

double Random::Step() {
  const int32_t x = TreeRandomNext(static_cast<int32_t>(m_state.m_seed));
  m_state.m_seed = x;
  return x * kTreeRandomScale;
}

double Random::Draw() {
  if (m_state.m_seed == 0.0) throw std::logic_error("Random number generator not initialised");
  // One step picks the slot and a second refills it, so each draw moves the seed twice. A step of
  // 0.5 picks slot 64.
  const int i = static_cast<int>(Step() * 128.0);
  const float r = m_state.m_shuffle[static_cast<size_t>(i)];
  m_state.m_shuffle[static_cast<size_t>(i)] = static_cast<float>(Step());
  return r;
}

void Random::Combine(const Random&) { throw std::logic_error("Newran: illegal combination"); }

void Random::SeedFraction(double s) {
  if (!(s > 0.0 && s < 1.0)) throw std::logic_error("Newran: seed out of range");
  // 0 and the modulus are fixed points of the step: a fraction closer to 0
  // or 1 than 2^-31 would freeze the generator.
  int32_t x = static_cast<int32_t>(s * 2147483648.0);
  if (x < 1) x = 1;
  if (x > kTreeRandomModulus - 1) x = kTreeRandomModulus - 1;
  SeedInteger(x);
}

void Random::SeedInteger(int n) {
  int32_t x = n;
  for (size_t k = 0; k < m_state.m_shuffle.size(); ++k) {
    x = TreeRandomNext(x);
    m_state.m_shuffle[k] = static_cast<float>(x * kTreeRandomScale);
  }
  m_state.m_seed = x;
}

// Covers the curve of Density, which must not rise as x grows from 0, with strips of equal area:
// each is f high and step / f wide. The entry where the density reaches 0 closes the last strip,
// since the draws read k + 1.
void PosGen::BuildTable(bool symmetric) {
  m_notReady = false;
  const float step = symmetric ? 0.01f : 0.02f;
  float x = 0.0f;
  int i = 0;
  for (; i < 60; ++i) {
    m_sx[static_cast<size_t>(i)] = x;
    const float f = Density(x);
    m_sfx[static_cast<size_t>(i)] = f;
    if (f <= 0.0f) break;
    x += step / f;
  }
  if (i == 60) throw std::runtime_error("Newran: area too large");
  if (i < 50) throw std::runtime_error("Newran: area too small");
  m_xi = static_cast<float>(symmetric ? 2 * i : i);
}

double PosGen::Draw() {
  if (m_notReady) BuildTable(false);
  for (;;) {
    // The qualified call bypasses the virtual Draw, which would recurse into this method.
    const int k = static_cast<int>(Random::Draw() * m_xi);
    const float a = static_cast<float>(m_sx[k] + (m_sx[k + 1] - m_sx[k]) * Random::Draw());
    const float y = static_cast<float>(m_sfx[k] * Random::Draw());
    // Below the height of the next strip a point is surely under the curve, so Density is needed
    // only for the rest. A rejected point starts over with a new strip.
    if (!(y >= m_sfx[k + 1] && y >= Density(a))) return a;
  }
}

Normal::Normal(CTreeRandom& state) : PosGen(state) {
  if (state.m_normalTableSaved) {
    m_xi = state.m_normalXi;
    m_sx = state.m_normalSx;
    m_sfx = state.m_normalSfx;
    m_notReady = false;
  } else {
    BuildTable(true);
    state.m_normalXi = m_xi;
    state.m_normalSx = m_sx;
    state.m_normalSfx = m_sfx;
    state.m_normalTableSaved = true;
  }
  ++state.m_normalCount;
}

Normal::~Normal() {
  if (--m_state.m_normalCount == 0) m_state.m_normalTableSaved = false;
}

float Normal::Density(float x) const {
  return std::fabs(x) <= 8.0f ? 0.3989423f * std::exp(-x * x / 2.0f) : 0.0f;
}

double Normal::Draw() {
  for (;;) {
    double u = Random::Draw();
    float sign = 1.0f;
    // One draw gives both sign and strip: 0.8 becomes 0.2 with a negative sign.
    if (u > 0.5) {
      sign = -1.0f;
      u = 1.0 - u;
    }
    const int k = static_cast<int>(u * m_xi);
    const float a = static_cast<float>(m_sx[k] + (m_sx[k + 1] - m_sx[k]) * Random::Draw());
    const float y = static_cast<float>(m_sfx[k] * Random::Draw());
    if (!(y >= m_sfx[k + 1] && y >= Density(a))) return sign * a;
  }
}

CTreeRandom::CTreeRandom(ClockSource clock) : m_clock(std::move(clock)), m_uniform(*this) {
  EnsureSeeded();
  m_normal = new Normal(*this);
}

// The state members are still alive here, which the Normal destructor needs to lower the count.
CTreeRandom::~CTreeRandom() { delete m_normal; }

void CTreeRandom::Seed(int n) {
  if (n == -1) {
    int64_t a = 12345;
    if (m_seededOnce) a = static_cast<int64_t>(m_uniform.Draw() * 2147483648.0);
    // Without an owner's clock every context starts from the same value.
    int64_t t = m_clock ? static_cast<int64_t>(m_clock()) : 1000000007;
    // Equal values would make the fraction 1, which the seeding refuses.
    if (t == a) ++t;
    if (t < 1) t = 1;
    if (a < 1) a = 1;
    // Smaller over larger keeps the fraction below 1. A first seeding without a clock gives 12345
    // / 1000000007, which SeedFraction turns into the integer 26510.
    if (a > t) {
      m_uniform.SeedFraction(static_cast<double>(t) / static_cast<double>(a));
    } else {
      m_uniform.SeedFraction(static_cast<double>(a) / static_cast<double>(t));
    }
  } else {
    m_uniform.SeedInteger(n < 1 ? 1 : n);
  }
  m_seededOnce = true;
}

void CTreeRandom::EnsureSeeded() {
  if (!m_seededOnce) Seed(-1);
}

float CTreeRandom::Range(float lo, float hi) {
  return static_cast<float>(static_cast<double>(lo) +
                            m_uniform.Draw() * (static_cast<double>(hi) - static_cast<double>(lo)));
}
