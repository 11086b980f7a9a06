#pragma once
// The tree runtime's own random numbers: a minimal-standard congruential
// generator (16807 mod 2^31 - 1) behind a 128-entry shuffle table, and the
// small family of generator classes over it. One state per tree-runtime
// context; every object of the family is only a receiver of that state, so
// that two contexts (two visual mains) never disturb each other's trees.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CTreeRandom;

struct MomentValue {
  float value = 0.0f;
  uint32_t kind = 0;  // 0 finite, 4 missing
};

class Random {
 public:
  explicit Random(CTreeRandom& state) : m_state(state) {}
  virtual ~Random() = default;
  // In (0, 1]; a value just below 1 may come back as 1 (the table holds floats).
  virtual double Draw();
  virtual const char* Name() const { return "Random"; }
  virtual float Density(float) const { return 0.0f; }
  virtual MomentValue Mean() const { return {0.5f, 0}; }
  virtual MomentValue Variance() const { return {1.0f / 12.0f, 0}; }
  // Combining generators is not used by the trees; the three operations
  // exist for the family's shape.
  virtual int ElementCount() const { return 1; }
  virtual void Release() {}
  virtual void Combine(const Random&);

  void SeedFraction(double s);
  void SeedInteger(int n);
  // The next congruential value scaled to (0, 1).
  double Step();

 protected:
  CTreeRandom& m_state;
};

class Uniform : public Random {
 public:
  using Random::Random;
  double Draw() override { return Random::Draw(); }
  const char* Name() const override { return "Uniform"; }
  float Density(float x) const override { return (x >= 0.0f && x <= 1.0f) ? 1.0f : 0.0f; }
};

class PosGen : public Random {
 public:
  using Random::Random;
  double Draw() override;
  const char* Name() const override { return "PosGen"; }
  MomentValue Mean() const override { return {0.0f, 4}; }
  MomentValue Variance() const override { return {0.0f, 4}; }

 protected:
  void BuildTable(bool symmetric);
  bool m_notReady = true;
  float m_xi = 0.0f;
  std::array<float, 60> m_sx{};
  std::array<float, 60> m_sfx{};
};

class Normal : public PosGen {
 public:
  explicit Normal(CTreeRandom& state);
  ~Normal() override;
  double Draw() override;
  const char* Name() const override { return "Normal"; }
  float Density(float x) const override;
  MomentValue Mean() const override { return {0.0f, 0}; }
  MomentValue Variance() const override { return {1.0f, 0}; }
  float GetXi() const { return m_xi; }
};

// The generator state of one context and the wrapper the tree code draws through.
class CTreeRandom {
 public:
  // The "clock" of the clock seed: seconds of a calendar in the original; here
  // a value the owner supplies (the visual main's generator), so that seeding
  // from the clock stays reproducible.
  using ClockSource = std::function<uint32_t()>;

  explicit CTreeRandom(ClockSource clock = {});
  ~CTreeRandom();
  CTreeRandom(const CTreeRandom&) = delete;
  CTreeRandom& operator=(const CTreeRandom&) = delete;

  // -1 seeds from the clock; any other n from the integer max(n, 1).
  void Seed(int n);
  void EnsureSeeded();
  // lo + draw x (hi - lo) in double, returned as a float; lo > hi is allowed.
  float Range(float lo, float hi);
  void SetClock(ClockSource clock) { m_clock = std::move(clock); }

  Random& Generator() { return m_uniform; }
  const std::array<float, 128>& ShuffleTable() const { return m_shuffle; }

 private:
  friend class Random;
  friend class Normal;
  double m_seed = 0.0;
  std::array<float, 128> m_shuffle{};
  bool m_seededOnce = false;
  ClockSource m_clock;
  // The table the Normal objects share, and how many of them live.
  int m_normalCount = 0;
  bool m_normalTableSaved = false;
  float m_normalXi = 0.0f;
  std::array<float, 60> m_normalSx{};
  std::array<float, 60> m_normalSfx{};
  Uniform m_uniform;
  Normal* m_normal = nullptr;
};
