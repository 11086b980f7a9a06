// The OpenGL device on llvmpipe, headless: a frame of the conformance scene
// at 1024 x 768, the link of a lit program pair with a cold and a warm
// shader cache, and PNG reading and writing at 1024 x 768. llvmpipe reads its
// thread count when it loads, so run the program once per count:
//   LP_NUM_THREADS=2 mb2_bench_GlDrawBench; LP_NUM_THREADS=8 mb2_bench_GlDrawBench

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/image/DspImageCodec.h"
#include "platform/display/IDspDirect3D9.h"
#include "platform/display/gl/GlDirect3D9.h"
#include "platform/window/Window.h"
#include "support/shaders/ShaderFamilies.h"

namespace {

// Handles nothing itself: every message gets the default treatment.
plat::LResult BenchProc(plat::CWindow* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

// One source serves both stages: MB_VERTEX or MB_PIXEL picks the half to compile. c[0] holds the
// scale in x and y and the offset in z and w; neither c nor C0 is declared here, so the device has
// to supply both.
constexpr const char* kBenchFamily = R"(
#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
void vs_main() {
  gl_Position = vec4(in_POSITION0.x * c[0].x + c[0].z, in_POSITION0.y * c[0].y + c[0].w, in_POSITION0.z, 1.0);
  C0 = in_COLOR0;
}
#endif
#ifdef MB_PIXEL
vec4 ps_main() { return C0; }
#endif
)";

// The layout must match kColourElements: three floats fill bytes 0 to 11, the colour sits at 12,
// and the stride is 16.
struct SVertex {
  float x, y, z;
  uint32_t color;
};

// One headless window and device for the whole program.
class CBenchGl {
 public:
  // Built at the first call and kept until the program ends. A failed start is kept too: Device()
  // then returns null on every later call, and the benchmarks that draw skip themselves.
  static CBenchGl& Get() {
    static CBenchGl gl;
    return gl;
  }
  IDspDevice9* Device() const { return m_device; }

 private:
  // Each step needs the one before it. Without a window m_d3d stays null, and without m_d3d the
  // device stays null, which is how callers learn of a failure. The zero passed to setenv leaves a
  // video driver chosen by the user in force.
  CBenchGl() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    plat::InitVideo();
    plat::RegisterWindowClass(u"GlBench", BenchProc, -1);
    m_window = plat::CWindow::Create(u"GlBench", u"bench", plat::WS_POPUP, 0, 0, 1024, 768, true);
    std::string reason;
    SDspGlOptions options;
    // Device messages go to stderr, apart from the results that the benchmark prints on stdout.
    options.log = [](const char* module, const char* text) { std::fprintf(stderr, "%s: %s\n", module, text); };
    m_d3d = m_window ? DspCreateGlDirect3D9(m_window->GetNativeHandle(), options, &reason) : nullptr;
    SDspPresentParameters9 p;
    // The same size as the window above and the divisors in the scene's c0; change them together.
    p.backBufferWidth = 1024;
    p.backBufferHeight = 768;
    p.backBufferFormat = D3DFMT_X8R8G8B8;
    if (m_d3d) m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window->GetNativeHandle(), 0, &p, &m_device);
  }
  plat::CWindow* m_window = nullptr;
  IDspDirect3D9* m_d3d = nullptr;
  IDspDevice9* m_device = nullptr;
};

constexpr SDspVertexElement9 kColourElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    kDspDeclEnd,
};

void BM_GlConformanceSceneFrame(benchmark::State& state) {
  IDspDevice9* d = CBenchGl::Get().Device();
  if (!d) {
    state.SkipWithError("OpenGL could not start");
    return;
  }
  IDspVertexDeclaration9* decl = nullptr;
  IDspVertexShader9* vs = nullptr;
  IDspPixelShader9* ps = nullptr;
  d->CreateVertexDeclaration(kColourElements, &decl);
  d->CreateVertexShader({"GlBenchColour", EDspShaderStage::Vertex, {}, kBenchFamily}, &vs);
  d->CreatePixelShader({"GlBenchColour", EDspShaderStage::Pixel, {}, kBenchFamily}, &ps);
  // Maps pixels to clip space with y pointing down: x 0, 512 and 1024 become -1, 0 and 1, while y
  // 0, 384 and 768 become 1, 0 and -1.
  const float c0[4] = {2.0f / 1024.0f, -2.0f / 768.0f, -1.0f, 1.0f};
  d->SetVertexShaderConstantF(0, c0, 1);
  d->SetRenderState(D3DRS_CULLMODE, 1);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, 5);
  d->SetRenderState(D3DRS_DESTBLEND, 6);
  std::vector<SVertex> triangles;
  uint32_t seed = 12345;
  // A linear congruential generator that wraps at 32 bits. The shift drops the low byte, whose
  // bits repeat soonest (the lowest merely alternates), and leaves values of 24 bits.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // 300 vertices make the 100 triangles drawn below. x runs from -40 to 1059 and y from -40 to
  // 799, so some triangles cross the picture's edges and are clipped. next() fills only the low 24
  // bits, so the colour's top byte, its alpha, is 0x40 for each vertex. Braced values are
  // evaluated left to right, which keeps the sequence the same on every run.
  for (int i = 0; i < 300; ++i) {
    triangles.push_back({static_cast<float>(next() % 1100) - 40.0f, static_cast<float>(next() % 840) - 40.0f, 0.5f,
                         next() | 0x40000000u});
  }
  for (auto _ : state) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);
    d->SetVertexDeclaration(decl);
    d->SetVertexShader(vs);
    d->SetPixelShader(ps);
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 100, triangles.data(), sizeof(SVertex));
    d->Present();
    // Waits until the drawing is done; without it the loop could time little more than the handing
    // over of commands.
    glFinish();
  }
  // The device outlives this function, so its bindings are cleared before the references are given
  // up.
  d->SetVertexShader(nullptr);
  d->SetPixelShader(nullptr);
  d->SetVertexDeclaration(nullptr);
  decl->Release();
  vs->Release();
  ps->Release();
  const char* threads = std::getenv("LP_NUM_THREADS");
  state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "(driver default)"));
}
BENCHMARK(BM_GlConformanceSceneFrame)->Unit(benchmark::kMillisecond);

// 32 bytes a vertex, with the normal at 12 and the texture coordinates at 24, as kLitElements
// states.
struct SLitVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
constexpr SDspVertexElement9 kLitElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    kDspDeclEnd,
};

// Compiles and links the built-in lit pair at its first draw. Cold: a define
// no earlier program had (this process's id in it, as Mesa's shader cache
// outlives the process), so no cache knows it; warm: the same pair again.
void LinkLitPair(benchmark::State& state, bool cold) {
  IDspDevice9* d = CBenchGl::Get().Device();
  if (!d) {
    state.SkipWithError("OpenGL could not start");
    return;
  }
  IDspVertexDeclaration9* decl = nullptr;
  d->CreateVertexDeclaration(kLitElements, &decl);
  d->SetVertexDeclaration(decl);
  const SLitVertex triangle[3] = {{0, 0, 0.5f, 0, 0, 1, 0, 0}, {1, 0, 0.5f, 0, 0, 1, 1, 0}, {0, 1, 0.5f, 0, 0, 1, 0, 1}};
  // Static, so that the count runs on when the benchmark is called again and no cold define
  // repeats within the process.
  static uint64_t salt = 0;
  for (auto _ : state) {
    // For process 4242 the cold defines end in 4242_1, 4242_2 and so on, the warm one always in
    // 4242_0, which the cold count never yields because it is raised before use. The first warm
    // draw of a process still compiles, as its id is new; later ones can find the pair. Both
    // stages get the same list.
    const std::vector<std::string> defines = {"SPECULAR", "FOG",
                                              "SALT=" + std::to_string(::getpid()) + "_" +
                                                  std::to_string(cold ? ++salt : uint64_t{0})};
    IDspVertexShader9* vs = nullptr;
    IDspPixelShader9* ps = nullptr;
    d->CreateVertexShader({"Lit", EDspShaderStage::Vertex, defines, kShaderFamilyLit.source}, &vs);
    d->CreatePixelShader({"Lit", EDspShaderStage::Pixel, defines, kShaderFamilyLit.source}, &ps);
    d->SetVertexShader(vs);
    d->SetPixelShader(ps);
    // Creating the shaders is not enough: the draw is what brings the link into the timed loop.
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SLitVertex));
    glFinish();
    // Unbound and released in each pass, so the next one has to ask for both shaders again, even
    // in the warm case.
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
  }
  d->SetVertexDeclaration(nullptr);
  decl->Release();
}
void BM_GlLinkLitPairCold(benchmark::State& state) { LinkLitPair(state, true); }
void BM_GlLinkLitPairWarm(benchmark::State& state) { LinkLitPair(state, false); }
// The fixed count bounds the number of new programs that a run adds to the shader cache.
BENCHMARK(BM_GlLinkLitPairCold)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GlLinkLitPairWarm)->Unit(benchmark::kMillisecond);

// Red and green are smooth ramps that just fill a byte (1023 / 4 and 767 / 3 are both 255). Blue
// is cut to its low eight bits, so it wraps: the last pixel gives 3065, stored as 249. That leaves
// the PNG coder less regular data than ramps alone.
SDspRgbaImage Picture() {
  SDspRgbaImage image{1024, 768, std::vector<uint8_t>(size_t{1024} * 768 * 4)};
  for (uint32_t y = 0; y < 768; ++y) {
    for (uint32_t x = 0; x < 1024; ++x) {
      uint8_t* p = &image.rgba[(size_t{y} * 1024 + x) * 4];
      p[0] = static_cast<uint8_t>(x / 4);
      p[1] = static_cast<uint8_t>(y / 3);
      p[2] = static_cast<uint8_t>((x * y) >> 8);
      p[3] = 255;
    }
  }
  return image;
}

void BM_PngWrite1024x768(benchmark::State& state) {
  // Made before the loop, so only the encoding is timed.
  const SDspRgbaImage image = Picture();
  std::vector<uint8_t> file;
  for (auto _ : state) {
    DspWritePng(image, file, nullptr);
    benchmark::DoNotOptimize(file.data());
  }
}
BENCHMARK(BM_PngWrite1024x768)->Unit(benchmark::kMillisecond);

void BM_PngRead1024x768(benchmark::State& state) {
  std::vector<uint8_t> file;
  // Encoded once outside the loop; the passes below time the decoding alone, into the same image.
  DspWritePng(Picture(), file, nullptr);
  SDspRgbaImage image;
  for (auto _ : state) {
    DspReadPng(file.data(), file.size(), image, nullptr);
    benchmark::DoNotOptimize(image.rgba.data());
  }
}
BENCHMARK(BM_PngRead1024x768)->Unit(benchmark::kMillisecond);

}  // namespace
