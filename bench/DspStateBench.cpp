// The render-state cache's commit of a typical draw (a blend change, three
// textures, twenty vertex registers) and a texture request by a name already
// loaded, over the recording device in its count-only mode.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dsp/DspRenderState.h"
#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"

#include "BenchDisplay.h"

namespace {

void BM_CommitTypicalDraw(benchmark::State& state) {
  CBenchDisplay display;
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  CDspRenderStateDX9* cache = CDspRenderStateDX9::Get();
  if (!display.Ok() || !textures || !cache) {
    state.SkipWithError("no device");
    return;
  }
  int32_t handles[3];
  for (int32_t& h : handles) h = textures->CreateTexture(kDspPfA8R8G8B8, 64, 64, 0, 2);
  float registers[20][4] = {};
  uint32_t frame = 0;
  for (auto _ : state) {
    // Alternate between two materials so that every group really changes.
    const uint32_t k = frame++ & 1;
    cache->SetBlendMode(k ? kDspBlendAlpha : kDspBlendAdd);
    for (uint32_t stage = 0; stage < 3; ++stage) cache->SetTexture(stage, handles[(stage + k) % 3]);
    registers[0][0] = static_cast<float>(k);
    cache->SetVertexConstants(10, registers[0], 20);
    cache->Commit();
  }
}
BENCHMARK(BM_CommitTypicalDraw);

void BM_LoadTextureByKnownName(benchmark::State& state) {
  CBenchDisplay display;
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  if (!display.Ok() || !textures) {
    state.SkipWithError("no device");
    return;
  }
  // A 4 x 4 24-bit BMP in a scratch folder, loaded once.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mb2_dsp_state_bench";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "bark.bmp").string();
  {
    std::string bmp = "BM";
    auto put = [&bmp](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(54 + 48, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(4, 4);
    put(4, 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    bmp.append(48, '\x40');
    std::ofstream(path, std::ios::binary) << bmp;
  }
  const int32_t first = textures->LoadTexture(path, 0, 0.0f);
  if (first < 0) {
    state.SkipWithError("not loaded");
    return;
  }
  for (auto _ : state) {
    const int32_t h = textures->LoadTexture("textures/Bark", 0, 0.0f);
    benchmark::DoNotOptimize(h);
    textures->ReleaseTexture(h);
  }
  textures->ReleaseTexture(first);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadTextureByKnownName);

}  // namespace
