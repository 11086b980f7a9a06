/*
 * Checks the path from processor detection to the routines in use: CPUID registers become feature
 * flags, the flags and a setting text choose a driver level, and selecting a level switches the
 * function tables. Detection is fed by a fake processor whose leaves a test fills in, so results
 * do not depend on the host, apart from one check of the real one. The generic and SSE routines
 * behind the tables are also run directly. The selected level is global, so the selection test
 * ends by going back to the generic one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/BaseCpuInfo.h"
#include "base/BaseDriverTable.h"
#include "base/SkDriverTable.h"
#include "platform/PlatformCpu.h"

namespace {

class CFakeCpu : public plat::IPlatCpuId {
 public:
  // A leaf that was not set answers with zeroed registers and still succeeds; failure stands for a
  // processor without CPUID.
  bool Query(uint32_t leaf, plat::SCpuIdRegs& out) override {
    if (!present) return false;
    auto it = leaves.find(leaf);
    out = it == leaves.end() ? plat::SCpuIdRegs{} : it->second;
    return true;
  }
  bool CanRunSse() override { return osSse; }

  // Leaf 0 with the vendor text and highest leaf 1; leaf 1 with eax and edx, ecx.
  void Basic(const char* vendor, uint32_t eax1, uint32_t edx1, uint32_t ecx1 = 0) {
    plat::SCpuIdRegs l0;
    l0.eax = 1;
    // CPUID spreads the vendor text over ebx, edx, ecx in that order: "Genu", "ineI", "ntel". The
    // registers in the struct are ordered eax, ebx, ecx, edx, so ecx1 comes before edx1 below.
    std::memcpy(&l0.ebx, vendor, 4);
    std::memcpy(&l0.edx, vendor + 4, 4);
    std::memcpy(&l0.ecx, vendor + 8, 4);
    leaves[0] = l0;
    leaves[1] = {eax1, 0, ecx1, edx1};
  }
  void Extended(uint32_t edx) {
    // The first extended leaf reports the highest one available, which makes the second one
    // readable.
    leaves[0x80000000u] = {0x80000001u, 0, 0, 0};
    leaves[0x80000001u] = {0, 0, 0, edx};
  }

  std::map<uint32_t, plat::SCpuIdRegs> leaves;
  bool present = true;
  bool osSse = true;
};

constexpr uint32_t kEdxSse = 1u << 25, kEdxSse2 = 1u << 26, kEdxMmx = 1u << 23, kEdxFpu = 1u;

SBaseCpuInfo Detect(CFakeCpu& cpu) {
  SBaseCpuInfo info;
  info.Detect(cpu);
  return info;
}

}  // namespace

TEST(BaseCpuInfo, FamilyCodes) {
  struct {
    uint32_t family, extended;
    int32_t code;
  } const cases[] = {{4, 0, 4}, {5, 0, 5}, {6, 3, 6}, {15, 0, 7}, {15, 15, 7}, {15, 1, 0}, {15, 8, 0}, {3, 0, 0}, {7, 0, 0}};
  for (const auto& c : cases) {
    CFakeCpu cpu;
    cpu.Basic("GenuineIntel", (c.family << 8) | (c.extended << 20), 0);
    EXPECT_EQ(Detect(cpu).familyCode, c.code) << c.family << "/" << c.extended;
  }
}

TEST(BaseCpuInfo, FeatureBits) {
  CFakeCpu cpu;
  cpu.Basic("AuthenticAMD", 6 << 8, kEdxFpu | kEdxMmx | kEdxSse | kEdxSse2, 1);
  cpu.Extended((1u << 31) | (1u << 30));
  SBaseCpuInfo info = Detect(cpu);
  EXPECT_STREQ(info.vendor, "AuthenticAMD");
  EXPECT_EQ(info.featuresA, SBaseCpuInfo::kFpu | SBaseCpuInfo::kMmx | SBaseCpuInfo::kSse |
                                SBaseCpuInfo::kMmxExtensions | SBaseCpuInfo::k3DNow | SBaseCpuInfo::k3DNowExtensions);
  EXPECT_EQ(info.featuresB, SBaseCpuInfo::kSse2 | SBaseCpuInfo::kSse3);

  // SSE the operating system cannot run is cleared with SSE2 and SSE3.
  cpu.osSse = false;
  info = Detect(cpu);
  EXPECT_EQ(info.featuresA & SBaseCpuInfo::kSse, 0);
  EXPECT_EQ(info.featuresB, 0);
  EXPECT_NE(info.featuresA & SBaseCpuInfo::kMmxExtensions, 0);

  // No extended leaves: no 3DNow!.
  cpu.leaves[0x80000000u].eax = 0x80000000u;
  EXPECT_EQ(Detect(cpu).featuresA & SBaseCpuInfo::k3DNow, 0);

  cpu.present = false;
  info = Detect(cpu);
  EXPECT_STREQ(info.vendor, "");
  EXPECT_EQ(info.featuresA | info.featuresB | info.familyCode, 0);

  SBaseCpuInfo host;
  host.Detect();
#if defined(__x86_64__)
  EXPECT_NE(host.featuresA & SBaseCpuInfo::kSse, 0);
  EXPECT_NE(host.vendor[0], '\0');
#endif
}

TEST(BaseCpuInfo, SimdSettingChoosesTheLevel) {
  SBaseCpuInfo none, sse, amd, both;
  sse.featuresA = SBaseCpuInfo::kSse;
  amd.featuresA = SBaseCpuInfo::k3DNow;
  both.featuresA = SBaseCpuInfo::kSse | SBaseCpuInfo::k3DNow;
  struct {
    const char* text;
    int32_t number;
    const SBaseCpuInfo& cpu;
    int32_t level;
  } const cases[] = {
      {"sse", 0, sse, 1},   {"sse", 0, amd, -1},   {"3dnow", 0, both, 2}, {"3dnow", 0, sse, -1},
      {"SSE", 0, both, -1}, {"0", 0, both, -1},    {"1", 1, both, 1},     {"2", 2, sse, 1},
      {"1", 1, amd, 2},     {"1", 1, none, -1},    {"7abc", 7, amd, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseDriverLevel(c.text, c.number, c.cpu), c.level) << c.text;
  }
}

namespace {
// Row 3 holds the translation. Each bone differs, so a mixed-up index changes the result: bone 2
// has 3 * 0.1 * 3 + 6 = 6.9 at m[3][0].
std::vector<SSkBoneMatrix> Bones() {
  std::vector<SSkBoneMatrix> bones(3);
  for (int b = 0; b < 3; ++b) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        const float rotation = static_cast<float>((b + 1) * (r == c ? 1.0 : 0.1 * (r - c)));
        bones[b].m[r][c] = rotation + (r == 3 ? float(b * 3 + c) : 0.0f);
      }
    }
  }
  return bones;
}
}  // namespace

TEST(SkDriverTable, GenericAndSseSkinningAgreeOnThreeInfluences) {
  const std::vector<SSkBoneMatrix> bones = Bones();
  // The last bone index points past the table with a zero weight: neither
  // routine may read it (the sanitizer would tell).
  const SSkVertexWeights two = {{0.5f, 0.5f, 0.0f, 0.0f}, {0, 2, 1, 0xFFFFFFFFu}};
  const SSkVertexWeights four = {{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 1}};
  alignas(16) const float positions[8] = {1.5f, -2.0f, 3.25f, 1.0f, 1.5f, -2.0f, 3.25f, 1.0f};
  const SSkVertexWeights weights[2] = {two, four};
  // The 42 marks w, so a write to it would show.
  alignas(16) float generic[8] = {9, 9, 9, 42, 9, 9, 9, 42};
  alignas(16) float sse[8] = {};
  SkinVerticesGeneric(generic, positions, 2, weights, bones.data(), static_cast<uint32_t>(bones.size()));
  SkinVerticesSSE(sse, positions, 2, weights, bones.data(), static_cast<uint32_t>(bones.size()));

  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(generic[c], sse[c]) << c;
  EXPECT_EQ(generic[3], 42.0f) << "the generic routine leaves w alone";
  bool differs = false;
  for (int c = 0; c < 3; ++c) differs |= generic[4 + c] != sse[4 + c];
  EXPECT_TRUE(differs) << "the fourth influence counts only in the SSE routine";

  // Hand-computed x of the first vertex: 0.5 * (bone 0 + bone 2).
  float x = 0;
  for (int r = 0; r < 3; ++r) x += positions[r] * (0.5f * bones[0].m[r][0] + 0.5f * bones[2].m[r][0]);
  x += 0.5f * bones[0].m[3][0] + 0.5f * bones[2].m[3][0];
  EXPECT_NEAR(sse[0], x, 1e-5);
}

TEST(BaseDriverTable, SelectionSwitchesEveryTable) {
  // Holds only while no earlier code in the process has left another level selected.
  EXPECT_EQ(g_BaseDriverTable->copy, &BaseCopyGeneric);
  EXPECT_EQ(SkCurrentDriverTable().skinVertices, &SkinVerticesGeneric);
  SelectDriverLevel(kDriverLevelSse);
  EXPECT_EQ(g_BaseDriverTable->copy, &BaseCopySse);
  EXPECT_EQ(SkCurrentDriverTable().skinVertices, &SkinVerticesSSE);
  EXPECT_EQ(SkCurrentDriverLevel(), 1u);
  SelectDriverLevel(kDriverLevel3DNow);  // nothing of it on this target
  EXPECT_EQ(g_BaseDriverTable->copy, &BaseCopyGeneric);
  EXPECT_EQ(SkCurrentDriverTable().skinVertices, &SkinVerticesGeneric);
  SelectDriverLevel(kDriverLevelGeneric);
  EXPECT_EQ(g_BaseDriverTable.GetLevel(), 0u);
}

TEST(BaseDriverTable, SseCopyCopiesExactlyTheBytes) {
  std::vector<uint8_t> source(5000 + 64), target(5000 + 64);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 31 + 7);
  // The outer remainder keeps an aligned address in place: a remainder of 5 adds 11, and 0 adds 0
  // instead of 16. The 64 spare bytes cover this, the shift and the guard byte.
  const auto align = [](uint8_t* p) { return p + ((16 - reinterpret_cast<uintptr_t>(p) % 16) % 16); };
  for (uint32_t size : {0u, 1u, 15u, 16u, 127u, 128u, 129u, 1000u, 4999u}) {
    // A shift of 3 misaligns the target while the source stays aligned.
    for (uint32_t shift : {0u, 3u}) {
      std::fill(target.begin(), target.end(), 0xEE);
      uint8_t* dst = align(target.data()) + shift;
      const uint8_t* src = align(source.data());
      BaseCopySse(dst, src, size);
      EXPECT_EQ(0, std::memcmp(dst, src, size)) << size << "+" << shift;
      EXPECT_EQ(dst[size], 0xEE) << "wrote past the end";
    }
  }
}
