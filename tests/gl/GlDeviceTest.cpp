// The OpenGL device against Direct3D 9's conventions, headless on llvmpipe:
// one test per convention on 64 x 64 targets, probes by formula.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/HwDatabase.h"
#include "base/XmlDomDocument.h"
#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/IDspDirect3D9.h"
#include "platform/display/gl/GlDirect3D9.h"
#include "support/DspTestDisplay.h"
#include "content/TempFolder.h"
#include "support/TestProcess.h"
#include "support/shaders/ShaderFamilies.h"

namespace {

// Positions in pixels (Direct3D screen space, pixel centres on integers),
// or in clip space with CLIP_SPACE.
constexpr const char* kScreenFamily = R"(
#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
in vec2 in_TEXCOORD0;
void vs_main() {
#ifdef CLIP_SPACE
  gl_Position = vec4(in_POSITION0.xyz, 1.0);
#else
  gl_Position = vec4(in_POSITION0.x * c[0].x + c[0].z, in_POSITION0.y * c[0].y + c[0].w, in_POSITION0.z, 1.0);
#endif
  C0 = in_COLOR0;
  T0 = vec4(in_TEXCOORD0, 0.0, 1.0);
}
#endif
#ifdef MB_PIXEL
#ifdef TEXTURED
uniform sampler2D s0;
#endif
vec4 ps_main() {
#ifdef TEXTURED
  return texture(s0, T0.xy);
#elif defined(CONSTANTS)
  return c[3] + c[12];
#else
  return C0;
#endif
}
#endif
)";

// Twenty-four bytes in the order kElements describes: position at 0, colour word at 12, texture
// coordinates at 16. The draws pass sizeof(SVertex) as the stride, so a new member or another
// order needs the same change in kElements.
struct SVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};

// The offsets are byte positions inside SVertex. The usage and its index pick the shader input by
// name, so usage COLOR with index 0 feeds in_COLOR0 and TEXCOORD 0 feeds in_TEXCOORD0.
constexpr SDspVertexElement9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    kDspDeclEnd,
};


// A device with the test family's programs and the screen transform set.
class CGlScene {
 public:
  // Both stages compile from the one source kScreenFamily; the defines choose the branches.
  // CLIP_SPACE belongs to the vertex list, TEXTURED and CONSTANTS to the pixel list, and with
  // neither of the latter the pixel program returns the vertex colour. The scene binds everything
  // at once, so a later scene on the same device takes over from an earlier one.
  explicit CGlScene(CTestGlDevice& gl, std::vector<std::string> pixelDefines = {},
                    std::vector<std::string> vertexDefines = {})
      : m_device(gl.Device()) {
    m_device->CreateVertexDeclaration(kElements, &m_declaration);
    m_device->CreateVertexShader({"GlTestScreen", EDspShaderStage::Vertex, std::move(vertexDefines), kScreenFamily},
                                 &m_vs);
    m_device->CreatePixelShader({"GlTestScreen", EDspShaderStage::Pixel, std::move(pixelDefines), kScreenFamily},
                                &m_ps);
    m_device->SetVertexDeclaration(m_declaration);
    m_device->SetVertexShader(m_vs);
    m_device->SetPixelShader(m_ps);
    // Culling is off from here on, so a test can draw either winding. A test about culling has to
    // set its own mode after building the scene, since this line would overwrite it.
    m_device->SetRenderState(D3DRS_CULLMODE, 1);
    SetTargetSize(64, 64);
  }
  // Gives back the three objects created in the constructor. Render states, constants and textures
  // set meanwhile stay on the device, which is why tests that share a device between blocks reset
  // them by hand.
  ~CGlScene() {
    DspSafeRelease(m_declaration);
    DspSafeRelease(m_vs);
    DspSafeRelease(m_ps);
  }
  // The transform assumes that the viewport has this size. After a change of viewport or target it
  // must be set again, or positions given in pixels land elsewhere.
  void SetTargetSize(uint32_t width, uint32_t height) {
    // The vertex program computes x * c0.x + c0.z and y * c0.y + c0.w. For a width of 64, x = 0
    // gives -1 and x = 63.5 gives 0.984375; y = 0 gives +1, the minus sign turning rows that count
    // downwards into clip y that points up. No half pixel is added here: placing pixel centres on
    // integers is left to the device under test.
    const float c0[4] = {2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height), -1.0f, 1.0f};
    m_device->SetVertexShaderConstantF(0, c0, 1);
  }
  // A rectangle in pixels; texture coordinates 0..1 across it.
  DspResult Quad(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f) {
    // Two triangles that share the diagonal from (x1, y0) to (x0, y1), both clockwise on a screen
    // whose y points down. Callers cover whole pixels by putting edges half-way between centres:
    // -0.5 to 63.5 covers pixels 0 to 63 with no centre on an edge.
    const SVertex v[6] = {{x0, y0, z, color, 0, 0}, {x1, y0, z, color, 1, 0}, {x0, y1, z, color, 0, 1},
                          {x1, y0, z, color, 1, 0}, {x1, y1, z, color, 1, 1}, {x0, y1, z, color, 0, 1}};
    // The count is in primitives, so 2 stands for the six vertices above. The vertices are read
    // straight from this array, without a vertex buffer.
    return m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SVertex));
  }
  // Depth is fixed at 0.5 and the texture coordinates are all zero, so this suits the programs
  // that output the vertex colour. The winding is the order of the arguments, which the culling
  // test relies on.
  DspResult Triangle(std::array<float, 2> a, std::array<float, 2> b, std::array<float, 2> c, uint32_t color) {
    const SVertex v[3] = {{a[0], a[1], 0.5f, color, 0, 0}, {b[0], b[1], 0.5f, color, 0, 0},
                          {c[0], c[1], 0.5f, color, 0, 0}};
    return m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SVertex));
  }

 private:
  // Borrowed from the CTestGlDevice and not released here. That object must outlive the scene, so
  // tests declare it first and the scene is destroyed before it.
  IDspDevice9* m_device;
  IDspVertexDeclaration9* m_declaration = nullptr;
  IDspVertexShader9* m_vs = nullptr;
  IDspPixelShader9* m_ps = nullptr;
};

// In the R, G, B, A byte order of the captures. Alpha is 255 although some tests draw with a lower
// one, because the back buffer has no alpha channel of its own to read.
constexpr std::array<uint8_t, 4> kBlack{0, 0, 0, 255};

// A managed A8R8G8B8 texture filled by a function of (x, y) giving 0xAARRGGBB.
template <class F>
IDspTexture9* MakeTexture(IDspDevice9* device, uint32_t width, uint32_t height, F texel) {
  // The caller owns the returned texture and must release it. A failed creation gives null, which
  // the tests check before they bind the texture.
  IDspTexture9* texture = nullptr;
  if (DspFailed(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) {
    return nullptr;
  }
  SDspLockedRect9 locked;
  texture->LockRect(0, &locked, nullptr, 0);
  for (uint32_t y = 0; y < height; ++y) {
    // The pitch is in bytes and may be larger than width * 4, so the row address is worked out on
    // a byte pointer first and only then cast to texels.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
    for (uint32_t x = 0; x < width; ++x) row[x] = texel(x, y);
  }
  texture->UnlockRect(0);
  return texture;
}

// Turns a Direct3D colour word into the byte order of a capture: 0xFF336699 becomes {0x33, 0x66,
// 0x99, 0xFF}. The casts drop the higher channels left after each shift.
std::array<uint8_t, 4> Rgba(uint32_t argb) {
  return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
          static_cast<uint8_t>(argb >> 24)};
}

}  // namespace

TEST(GlDevice, AClearIsCapturedAsThePackedColourInEveryPixel) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  // The three channels differ (0x3F = 63, 0x7F = 127, 0xBF = 191), so a swap of red and blue shows
  // up, which a grey could not reveal.
  ASSERT_EQ(gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3F7FBF, 1.0f, 0), D3D_OK);
  EXPECT_TRUE(AllPixelsAre(gl.Capture(), {63, 127, 191, 255}));
  EXPECT_EQ(gl.Device()->TestCooperativeLevel(), D3D_OK);  // never lost
}

TEST(GlDevice, TheDisplayMainClearsAndCapturesAsOnTheRecorder) {
  CTestDisplay display(EDspDeviceKind::Gl);
  ASSERT_TRUE(display.CreateDevice(320, 240));
  MB2_SKIP_WITHOUT_GL(display);
  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  // The expected bytes are these values times 255 with the fraction cut off: 63.75 gives 63, 127.5
  // gives 127 and 191.25 gives 191. Rounding to nearest would give 64 and 128 for the first two,
  // and the comparison below has no tolerance.
  const float rgb[3] = {0.25f, 0.5f, 0.75f};
  display.Main().ClearColor(rgb, 1.0f);
  display.Main().EndFrame();
  EXPECT_TRUE(AllPixelsAre(display.Capture(), {63, 127, 191, 255}));
  const std::string log = display.LogText();
  // Ties the test to the llvmpipe rasteriser: on another OpenGL driver the description differs and
  // this check fails, with the log in the message.
  EXPECT_NE(log.find("Device description = llvmpipe"), std::string::npos) << log;
  // The adapter has ids of its own: the start-up check compares them with
  // those of the last start.
  const SDspAdapterInfo& info = display.Main().GetAdapterInfo(0);
  EXPECT_NE(info.vendorId, 0u);
  EXPECT_NE(info.deviceId, 0u);
  EXPECT_EQ(log.find("Device ID = 0x0\n"), std::string::npos) << log;
  // The dev folder's hardware database recommends all its settings for the
  // description this rasteriser reports.
  CXmlDomDocument hwdb;
  hwdb.Load(MB2_DATA_DIR "/base/data/hwdb.xml");
  CHwDatabase database;
  ParseHardwareDatabase(hwdb.GetRootElement(), database);
  SHwRating rating;
  rating.adapter.description = info.description;
  // Guards the comparison on the next line, which would hold as 0 == 0 if the database had yielded
  // no settings.
  EXPECT_FALSE(database.settings.empty());
  EXPECT_EQ(SelectHardwareSettings(database.settings, rating).size(), database.settings.size()) << info.description;
  EXPECT_NE(log.find("Engine color space is linear."), std::string::npos);
  EXPECT_NE(log.find("Vertex shader = 0x200; Pixel shader = 0x200."), std::string::npos);
}

TEST(GlDevice, CreationWithoutARequiredExtensionFailsNamingIt) {
  for (const char* extension : {"GL_ARB_clip_control", "GL_EXT_texture_compression_s3tc", "GL_EXT_texture_sRGB",
                                "GL_EXT_texture_sRGB_decode"}) {
    SCOPED_TRACE(extension);
    // The third argument names the extension this device has to do without. One device is made per
    // extension, so each refusal is seen on its own.
    CTestGlDevice gl(64, 64, {extension});
    // Two failures are told apart here. Without a Direct3D object OpenGL itself did not start, and
    // the test is skipped, or fails where OpenGL is required. With the object present, a device
    // that did not start is the wanted result, so the usual skip macro has no place in this test.
    if (!gl.D3D()) {
      if (DspTestGlRequired()) FAIL() << gl.Reason();
      GTEST_SKIP() << "OpenGL could not start: " << gl.Reason();
    }
    EXPECT_FALSE(gl.Started());
    EXPECT_EQ(gl.Reason(), "CreateDevice answered D3DERR_NOTAVAILABLE");
    EXPECT_EQ(DspGlMissingExtension(gl.D3D()), extension);
    ASSERT_FALSE(CTestGlDevice::Log().empty());
    // The refusal has to be the last entry in the log, and the name in it must match the list
    // above exactly.
    EXPECT_EQ(CTestGlDevice::Log().back(), std::string("Create Device: OpenGL lacks ") + extension + ".");
  }
}

TEST(GlDevice, FormatsWithoutAGlFormAreRefusedAndTheSrgbChecksPass) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDirect3D9* d3d = gl.D3D();
  // Asks about a texture of the given format and usage while the display runs X8R8G8B8. Usage 0 is
  // a plain sampled texture; the other values query one further ability each.
  auto check = [&](uint32_t usage, EDspD3DFormat format) {
    return d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, D3DRTYPE_TEXTURE, format);
  };
  for (EDspD3DFormat f : {D3DFMT_P8, D3DFMT_V8U8, D3DFMT_R8G8B8, D3DFMT_L6V5U5, D3DFMT_A4L4}) {
    EXPECT_EQ(check(0, f), D3DERR_NOTAVAILABLE) << f;
  }
  for (EDspD3DFormat f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    EXPECT_EQ(check(D3DUSAGE_QUERY_SRGBREAD, f), D3D_OK) << f;
  }
  EXPECT_EQ(check(D3DUSAGE_QUERY_SRGBWRITE, D3DFMT_A8R8G8B8), D3D_OK);
  EXPECT_EQ(check(D3DUSAGE_RENDERTARGET, D3DFMT_DXT1), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(check(D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8), D3D_OK);
  SDspCaps9 caps;
  gl.Device()->GetDeviceCaps(&caps);
  // The low half of a version word holds major and minor number, 0x200 for 2.0; the high half
  // marks the shader type and is masked off.
  EXPECT_EQ(caps.vertexShaderVersion & 0xFFFF, 0x200u);
  EXPECT_EQ(caps.pixelShaderVersion & 0xFFFF, 0x200u);
}

TEST(GlDevice, AColourWordElementReadsAsItsChannels) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  CGlScene scene(gl);
  gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Read in the wrong byte order, the word would come out as 0x99, 0x66, 0x33. The tolerance of 1
  // leaves room for rounding in interpolation, as the colour passes through the vertex and pixel
  // programs.
  ASSERT_EQ(scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFF336699), D3D_OK);
  EXPECT_TRUE(AllPixelsAre(gl.Capture(), {0x33, 0x66, 0x99, 255}, 1));
}

TEST(GlDevice, CullingCounterClockwiseDrawsOnlyTheClockwiseTriangle) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  CGlScene scene(gl);
  gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Set after the scene is built, because its constructor turns culling off.
  gl.Device()->SetRenderState(D3DRS_CULLMODE, 3);
  // On the screen (y down): left one clockwise, right one counter-clockwise.
  scene.Triangle({0, 0}, {30, 0}, {0, 30}, 0xFFFF0000);
  scene.Triangle({34, 0}, {34, 30}, {64, 0}, 0xFF00FF00);
  // Both triangles go into one capture: the red pixel proves that drawing works, so the black one
  // at (40, 5) means a culled triangle and not a failed draw. Both probes lie well inside their
  // triangles, for example 5 + 5 < 30 for the left one.
  const CTestImage image = gl.Capture();
  EXPECT_TRUE(PixelIs(image, 5, 5, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(image, 40, 5, kBlack));
  // And the other way round.
  gl.Device()->SetRenderState(D3DRS_CULLMODE, 2);
  // The same vertices as before, now under the opposite mode. The pixel was black in the last
  // capture, so green can only come from this draw.
  scene.Triangle({34, 0}, {34, 30}, {64, 0}, 0xFF00FF00);
  EXPECT_TRUE(PixelIs(gl.Capture(), 40, 5, {0, 255, 0, 255}));
}

TEST(GlDevice, ViewportAndScissorRectangleCountFromTheTopRow) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  CGlScene scene(gl);
  IDspDevice9* d = gl.Device();
  {
    SCOPED_TRACE("viewport (0, 0, 64, 16)");
    // The clear comes before the small viewport is set, since a Direct3D clear without rectangles
    // fills the current viewport only. The other way round, the rows from 16 down would not be
    // cleared to black.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const SDspViewport9 viewport{0, 0, 64, 16, 0.0f, 1.0f};
    d->SetViewport(&viewport);
    // Clip space now spans 16 rows, so the transform must too: y = 15.5 gives 15.5 * -2 / 16 + 1 =
    // -0.9375, half a row before the viewport's lower border. With the scale for 64 rows the quad
    // would fill only a quarter of the viewport.
    scene.SetTargetSize(64, 16);
    scene.Quad(-0.5f, -0.5f, 63.5f, 15.5f, 0xFFFFFFFF);
    const CTestImage image = gl.Capture();
    // Rows 15 and 16 stand on either side of the border. A viewport counted from the bottom, as
    // OpenGL does, would fill rows 48 to 63 instead, and row 0 and row 63 would both fail.
    for (uint32_t y : {0u, 15u}) EXPECT_TRUE(PixelIs(image, 10, y, {255, 255, 255, 255})) << y;
    for (uint32_t y : {16u, 63u}) EXPECT_TRUE(PixelIs(image, 10, y, kBlack)) << y;
  }
  {
    SCOPED_TRACE("scissor (8, 8, 16, 16)");
    const SDspViewport9 full{0, 0, 64, 64, 0.0f, 1.0f};
    // The full viewport has to be back before the clear below, or the clear would leave white rows
    // or miss rows outside the small viewport.
    d->SetViewport(&full);
    scene.SetTargetSize(64, 64);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Left, top, right and bottom, with right and bottom excluded: columns and rows 8 to 15 pass,
    // which makes the 8 * 8 = 64 pixels counted at the end.
    const SDspRect9 scissor{8, 8, 16, 16};
    d->SetScissorRect(&scissor);
    d->SetRenderState(174 /* SCISSORTESTENABLE */, 1);
    scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF);
    const CTestImage image = gl.Capture();
    uint32_t drawn = 0;
    for (uint32_t y = 0; y < 64; ++y) {
      for (uint32_t x = 0; x < 64; ++x) {
        const bool inside = x >= 8 && x < 16 && y >= 8 && y < 16;
        if (image.At(x, y)[0] == 255) ++drawn;
        EXPECT_EQ(image.At(x, y)[0], inside ? 255 : 0) << x << ", " << y;
        // Stops at the first wrong pixel, so a misplaced rectangle does not print a message for
        // each of the pixels it gets wrong.
        if (HasFailure()) return;
      }
    }
    EXPECT_EQ(drawn, 64u);
  }
}

TEST(GlDevice, ARenderedTextureReadsBackWithClipTopInRowZero) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  CGlScene scene(gl, {}, {"CLIP_SPACE"});
  IDspDevice9* d = gl.Device();
  IDspTexture9* target = nullptr;
  ASSERT_EQ(d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  IDspSurface9* surface = nullptr;
  target->GetSurfaceLevel(0, &surface);
  // From here on the clear and the draws go to the texture's surface, and the captures name that
  // surface to read it instead of the back buffer.
  ASSERT_EQ(d->SetRenderTarget(0, surface), D3D_OK);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // The upper half of clip space (y from 0 to 1) in red.
  const SVertex v[6] = {{-1, 1, 0.5f, 0xFFFF0000, 0, 0}, {1, 1, 0.5f, 0xFFFF0000, 0, 0},
                        {-1, 0, 0.5f, 0xFFFF0000, 0, 0}, {1, 1, 0.5f, 0xFFFF0000, 0, 0},
                        {1, 0, 0.5f, 0xFFFF0000, 0, 0},  {-1, 0, 0.5f, 0xFFFF0000, 0, 0}};
  // Row r has its centre at clip y = 1 - 2r / 64. Row 0 lies at 1, exactly on the upper edge, and
  // is drawn; row 31 lies at 0.03125, inside; row 32 lies at 0, exactly on the lower edge, and is
  // not. The probes below check these borders, so they catch a flipped image as well as a shift by
  // one row.
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SVertex));
  const CTestImage image = gl.Capture(surface);
  EXPECT_TRUE(PixelIs(image, 10, 0, {255, 0, 0, 255}));  // the upper edge draws its row
  EXPECT_TRUE(PixelIs(image, 10, 31, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(image, 10, 32, {0, 0, 0, 255}));
  EXPECT_TRUE(PixelIs(image, 10, 63, {0, 0, 0, 255}));
  // A quad over all of clip space has its edges through pixel centres: as in
  // Direct3D 9 it covers every pixel, the top row and left column included.
  const SVertex all[6] = {{-1, 1, 0.5f, 0xFF00FF00, 0, 0}, {1, 1, 0.5f, 0xFF00FF00, 0, 0},
                          {-1, -1, 0.5f, 0xFF00FF00, 0, 0}, {1, 1, 0.5f, 0xFF00FF00, 0, 0},
                          {1, -1, 0.5f, 0xFF00FF00, 0, 0}, {-1, -1, 0.5f, 0xFF00FF00, 0, 0}};
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, all, sizeof(SVertex));
  // Every pixel must be green, including the rows that were red or black after the first draw. A
  // gap in the top row or left column would still show the older colour.
  EXPECT_TRUE(AllPixelsAre(gl.Capture(surface), {0, 255, 0, 255}));
  surface->Release();
  target->Release();
}

TEST(GlDevice, StretchRectHalvesExactlyWithPointAndAveragesWithLinear) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  // A pattern with every texel different, put into a render target.
  auto texel = [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 4u) << 16 | (y * 4u) << 8 | ((x * 7 + y * 3) & 0xFF); };
  IDspSurface9* source = nullptr;
  IDspSurface9* staging = nullptr;
  ASSERT_EQ(d->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, 0, 0, false, &source), D3D_OK);
  // The render target is created as not lockable, so the pattern is written into a system memory
  // surface first and then copied over with UpdateSurface.
  ASSERT_EQ(d->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging), D3D_OK);
  SDspLockedRect9 locked;
  staging->LockRect(&locked, nullptr, 0);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] = texel(x, y);
    }
  }
  staging->UnlockRect();
  ASSERT_EQ(d->UpdateSurface(staging, nullptr, source, nullptr), D3D_OK);
  for (EDspD3DTextureFilter filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    SCOPED_TRACE(filter);
    IDspSurface9* half = nullptr;
    // A fresh target for each filter, so the second pass cannot succeed on pixels left by the
    // first.
    ASSERT_EQ(d->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, 0, 0, false, &half), D3D_OK);
    ASSERT_EQ(d->StretchRect(source, nullptr, half, nullptr, filter), D3D_OK);
    const CTestImage image = gl.Capture(half);
    for (uint32_t y = 0; y < 32; ++y) {
      for (uint32_t x = 0; x < 32; ++x) {
        std::array<uint8_t, 4> expected{};
        if (filter == D3DTEXF_POINT) {
          // The centre of target pixel x maps to source position 2 * (x + 0.5) = 2x + 1, the
          // border between texels 2x and 2x + 1, and the upper one is expected. Pixel 3 maps to
          // 7.0 and takes texel 7. The same holds for rows.
          expected = Rgba(texel(2 * x + 1, 2 * y + 1));
        } else {
          for (int c = 0; c < 4; ++c) {
            int sum = 0;
            // Bit 0 of k steps in x and bit 1 in y, which visits the 2 x 2 block (0,0), (1,0),
            // (0,1), (1,1) that a linear filter weighs equally at its shared corner.
            for (uint32_t k = 0; k < 4; ++k) sum += Rgba(texel(2 * x + (k & 1), 2 * y + (k >> 1)))[c];
            // Adding 2 before the division by 4 rounds to nearest. In the first pixel red is 0, 4,
            // 0, 4, so (8 + 2) / 4 = 2.
            expected[c] = static_cast<uint8_t>((sum + 2) / 4);
          }
        }
        // Point sampling copies texels and must match exactly; the filtered average may round
        // either way by one.
        ASSERT_TRUE(PixelIs(image, x, y, expected, filter == D3DTEXF_POINT ? 0 : 1));
      }
    }
    half->Release();
  }
  staging->Release();
  source->Release();
}

TEST(GlDevice, AScreenQuadAtMinusHalfSamplesEveryTexelExactly) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  CGlScene scene(gl, {"TEXTURED"});
  auto texel = [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 4u) << 16 | (y * 4u) << 8 | ((x ^ y) * 4u); };
  IDspTexture9* texture = MakeTexture(gl.Device(), 64, 64, texel);
  ASSERT_NE(texture, nullptr);
  gl.Device()->SetTexture(0, texture);
  // Across this quad pixel p gets the coordinate (p + 0.5) / 64, the centre of texel p, so each
  // pixel must return exactly its own texel. Pixel 0 reads 0.0078125. Were the image shifted by
  // half a pixel, the samples would sit on texel borders and the comparison without tolerance
  // would fail.
  ASSERT_EQ(scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF), D3D_OK);
  const CTestImage image = gl.Capture();
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) ASSERT_TRUE(PixelIs(image, x, y, Rgba(texel(x, y))));
  }
  // Unbound before the release, so the device is not left with a texture that the test has given
  // up.
  gl.Device()->SetTexture(0, nullptr);
  texture->Release();
}

TEST(GlDevice, SrgbWritesEncodeAndSrgbReadsDecodeOnlyWhenAsked) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  {
    SCOPED_TRACE("write 0.5");
    CGlScene scene(gl);
    d->SetRenderState(D3DRS_SRGBWRITEENABLE, 1);
    scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFF808080);  // 128/255: linear 0.502
    const uint8_t encoded = gl.Capture().At(5, 5)[0];
    // Encoding linear 0.502 gives about 187.8 of 255, so a result is accepted whether it was cut
    // or rounded. Without encoding the pixel would stay at 128.
    EXPECT_TRUE(encoded == 187 || encoded == 188) << int{encoded};
    d->SetRenderState(D3DRS_SRGBWRITEENABLE, 0);
  }
  IDspTexture9* texture = MakeTexture(d, 4, 4, [](uint32_t, uint32_t) { return 0xFF808080u; });
  ASSERT_NE(texture, nullptr);
  CGlScene scene(gl, {"TEXTURED"});
  d->SetTexture(0, texture);
  // Decoding is asked for first and then switched off on the same texture, so the second pass
  // shows that the sampler state is followed again and the first choice does not stick. Decoding
  // 128 gives about 55; unchanged it stays 128.
  for (uint32_t srgb : {1u, 0u}) {
    SCOPED_TRACE(srgb);
    d->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, srgb);
    scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF);
    EXPECT_TRUE(PixelIs(gl.Capture(), 5, 5, srgb ? std::array<uint8_t, 4>{55, 55, 55, 255}
                                                 : std::array<uint8_t, 4>{128, 128, 128, 255}));
  }
  d->SetTexture(0, nullptr);
  texture->Release();
}

TEST(GlDevice, CompressedTexturesUploadAndSample) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  CGlScene scene(gl, {"TEXTURED"});
  struct Case {
    EDspD3DFormat format;
    std::vector<uint8_t> block;  // one 4 x 4 block
    uint32_t srgb;
    std::array<uint8_t, 4> expected;
  };
  // A DXT1 block is 8 bytes: two 5:6:5 end points, low byte first, then two index bits per texel.
  // DXT5 puts 8 bytes of alpha in the same manner before the colour half. Equal end points select
  // DXT1's mode with a transparent index 3, but index 0 still means the first end point, so the
  // red stays opaque.
  const Case cases[] = {
      // Both end points pure red (5:6:5 0xF800), every index 0.
      {D3DFMT_DXT1, {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, 0, {255, 0, 0, 255}},
      // Alpha 255, colour white: decodes to white whether sRGB or not.
      {D3DFMT_DXT5, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 1, {255, 255, 255, 255}},
      // Mid grey (5:6:5 0x8410 = 132, 130, 132) read through sRGB: about 0.23 linear.
      {D3DFMT_DXT5, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0}, 1, {60, 58, 60, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    IDspTexture9* texture = nullptr;
    ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    SDspLockedRect9 locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A 4 x 4 texture is a single block, 8 bytes for DXT1 and 16 for DXT5, so one copy fills the
    // level and the pitch does not matter.
    std::memcpy(locked.bits, c.block.data(), c.block.size());
    texture->UnlockRect(0);
    d->SetTexture(0, texture);
    d->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, c.srgb);
    scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF);
    EXPECT_TRUE(PixelIs(gl.Capture(), 5, 5, c.expected, 2));
    d->SetTexture(0, nullptr);
    texture->Release();
  }
}

TEST(GlDevice, AlphaTestClipPlaneAndDepthComparisonFollowTheirStates) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  CGlScene scene(gl);
  {
    SCOPED_TRACE("alpha test GREATEREQUAL 0.5");
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    d->SetRenderState(D3DRS_ALPHAFUNC, 7);
    // The reference is in byte units. The first quad's alpha 0x66 = 102 is below 128 and is
    // rejected; the second's 0x99 = 153 passes.
    d->SetRenderState(D3DRS_ALPHAREF, 128);
    scene.Quad(-0.5f, -0.5f, 31.5f, 63.5f, 0x66FF0000);  // alpha 0.4
    scene.Quad(31.5f, -0.5f, 63.5f, 63.5f, 0x9900FF00);  // alpha 0.6
    const CTestImage image = gl.Capture();
    EXPECT_TRUE(PixelIs(image, 10, 10, kBlack));
    EXPECT_TRUE(PixelIs(image, 50, 10, {0, 255, 0, 255}));  // X8R8G8B8: alpha reads as 255
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  }
  {
    SCOPED_TRACE("clip plane 0 keeps clip x >= 0");
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // A point is kept when its product with the plane is not negative, here simply clip x. Pixel
    // 10 has x = 10 * 2 / 64 - 1 = -0.6875 and is cut; pixel 50 has 0.5625 and stays.
    const float plane[4] = {1, 0, 0, 0};
    d->SetClipPlane(0, plane);
    d->SetRenderState(152 /* CLIPPLANEENABLE */, 1);
    scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF);
    const CTestImage image = gl.Capture();
    EXPECT_TRUE(PixelIs(image, 10, 10, kBlack));
    EXPECT_TRUE(PixelIs(image, 50, 10, {255, 255, 255, 255}));
    d->SetRenderState(152, 0);
  }
  {
    SCOPED_TRACE("depth GREATER draws only the farther quad");
    IDspSurface9* depth = nullptr;
    ASSERT_EQ(d->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, 0, 0, true, &depth), D3D_OK);
    d->SetDepthStencilSurface(depth);
    // Depth is cleared to 0 because the comparison is GREATER: after the usual 1.0 nothing could
    // pass. The first quad passes with 0.7 > 0 and stores its depth, then the second fails with
    // 0.3 > 0.7, so blue remains.
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
    d->SetRenderState(D3DRS_ZENABLE, 1);
    d->SetRenderState(D3DRS_ZFUNC, 5);
    scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFF0000FF, 0.7f);  // far, first
    scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFF0000, 0.3f);  // near, second
    EXPECT_TRUE(AllPixelsAre(gl.Capture(), {0, 0, 255, 255}));
    d->SetDepthStencilSurface(nullptr);
    depth->Release();
  }
}

// A zero factor is a factor like any other: after an additive draw, a
// multiply (destination colour, zero) and a keep (zero, one) blend by their
// own factors.
TEST(GlDevice, BlendFactorsOfZeroReplaceTheFactorsOfTheDrawBefore) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  CGlScene scene(gl);
  struct SCase {
    const char* name;
    uint32_t source, destination, clear, color;
    std::array<uint8_t, 4> expected;
  };
  // Multiply gives 128 * 128 / 255, about 64, for each channel. Keep gives the clear colour back
  // whatever is drawn; its white quad would show at once if the source were still added.
  const SCase cases[] = {
      {"multiply", 9, 1, 0xFF808080, 0xFF808080, {64, 64, 64, 255}},
      {"keep", 1, 2, 0xFF204060, 0xFFFFFFFF, {0x20, 0x40, 0x60, 255}},
  };
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, c.clear, 1.0f, 0);
    // Every case starts from an additive draw, so that the factors set next have to replace ones
    // that are in use. Drawing black adds nothing to the colour and leaves the cleared value for
    // the second draw.
    d->SetRenderState(D3DRS_SRCBLEND, 2);
    d->SetRenderState(D3DRS_DESTBLEND, 2);
    scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFF000000);  // adds nothing
    d->SetRenderState(D3DRS_SRCBLEND, c.source);
    d->SetRenderState(D3DRS_DESTBLEND, c.destination);
    scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, c.color);
    const auto pixel = gl.Capture().At(32, 32);
    // Only the three colour channels are compared, within one level for rounding.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], c.expected[i], 1) << i;
  }
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

TEST(GlDevice, ConstantsWrittenBeforeAnEarlierDrawStillReachTheProgram) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  CGlScene scene(gl, {"CONSTANTS"});
  const float c3[4] = {0.2f, 0.0f, 0.0f, 1.0f};
  const float zero[4] = {0, 0, 0, 0};
  // The program returns c[3] + c[12], two registers written by separate calls with a gap between
  // them. The first draw shows c[3] alone: 0.2 * 255 = 51.
  d->SetPixelShaderConstantF(3, c3, 1);
  d->SetPixelShaderConstantF(12, zero, 1);
  scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF);
  EXPECT_TRUE(PixelIs(gl.Capture(), 5, 5, {51, 0, 0, 255}, 1));
  // Only c12 changes: c3 must still be there.
  const float c12[4] = {0.0f, 0.4f, 0.0f, 0.0f};
  // The second draw must show both, 51 from the old c[3] and 0.4 * 255 = 102 from the new c[12].
  // If only the registers changed since the last draw were present, red would drop to 0.
  d->SetPixelShaderConstantF(12, c12, 1);
  scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF);
  EXPECT_TRUE(PixelIs(gl.Capture(), 5, 5, {51, 102, 0, 255}, 1));
}

TEST(GlDevice, TheGammaRampReachesTheWindowOnlyNeverACapture) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
  SDspGammaRamp9 ramp;
  for (int i = 0; i < 256; ++i) {
    // Maps the byte through a gamma of 2.2 onto the ramp's 16-bit range. The 0.5 rounds to nearest
    // in the cast below; at i = 255 the sum is 65535.5, which is cut to 65535 and still fits.
    const double v = std::pow(i / 255.0, 1.0 / 2.2) * 65535.0 + 0.5;
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(v);
  }
  d->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
  // Has to be called before Present, so that the image shown is kept for DspGlPresentedImage to
  // return.
  DspGlKeepPresentedImage(d, true);
  ASSERT_EQ(d->Present(), D3D_OK);
  uint32_t width = 0, height = 0;
  const std::vector<uint8_t>& window = DspGlPresentedImage(d, &width, &height);
  ASSERT_EQ(window.size(), size_t{width} * height * 4);
  ASSERT_GT(width, 0u);
  // For the cleared value 64 this gives 136, far enough from 64 that a ramp which was not applied
  // cannot pass the tolerance of 1.
  const int expected = static_cast<int>(std::lround(std::pow(64 / 255.0, 1.0 / 2.2) * 255.0));
  EXPECT_NEAR(window[0], expected, 1);
  // Byte 2 of the last pixel, its blue channel, while the line above took red of the first pixel.
  // Together they cover two channels and two opposite corners.
  EXPECT_NEAR(window[(size_t{height} * width - 1) * 4 + 2], expected, 1);
  // Captured after Present: the ramp must change only what was shown, and the back buffer must
  // still hold the bytes that were cleared.
  EXPECT_TRUE(AllPixelsAre(gl.Capture(), {64, 64, 64, 255}));
}

// A ramp that rounds every byte back to itself (the default one, and the
// options' gamma 1.0) shows the picture's own bytes, its top row at the top.
TEST(GlDevice, ARampThatKeepsEveryByteShowsThePictureAsItIs) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  SDspGammaRamp9 gammaOne;
  constexpr double kHalfPi = 1.5707963267948966;
  for (int i = 0; i < 256; ++i) {
    const double x = (i + 0.5) / 256.0 * kHalfPi;
    // The arc tangent undoes the tangent, so the entry is x scaled to 16 bits. For i = 128 that is
    // 128.5 / 256 * 65535, stored as 32895, and 32895 / 257 = 127.996 rounds back to 128. Entries
    // are thus not exact multiples of 257, unlike a ramp built as i * 257.
    gammaOne.red[i] = gammaOne.green[i] = gammaOne.blue[i] =
        static_cast<uint16_t>(std::atan(std::tan(x)) / kHalfPi * 65535.0 + 0.5);
  }
  DspGlKeepPresentedImage(d, true);
  // The first pass leaves the device's own ramp untouched and the second sets the one above. The
  // order matters, as nothing here puts the default ramp back.
  for (const bool options : {false, true}) {
    if (options) d->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &gammaOne);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF1F80C1, 1.0f, 0);
    const SDspRect9 top{0, 0, 64, 8};
    // The first 8 rows get another colour, so an image shown upside down fails at both corners.
    // The clear colour has alpha 0, yet the shown pixel must be opaque.
    d->Clear(1, &top, D3DCLEAR_TARGET, 0x00FE0102, 1.0f, 0);
    ASSERT_EQ(d->Present(), D3D_OK);
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t>& window = DspGlPresentedImage(d, &width, &height);
    ASSERT_EQ(window.size(), size_t{width} * height * 4);
    // Ensures that the last row lies below the coloured band, so that the last pixel has the
    // colour of the first clear.
    ASSERT_GT(height, 8u);
    const size_t last = (size_t{height} * width - 1) * 4;
    EXPECT_EQ(std::vector<uint8_t>(window.begin(), window.begin() + 4), (std::vector<uint8_t>{0xFE, 0x01, 0x02, 255}))
        << (options ? "gamma 1.0" : "default ramp");
    EXPECT_EQ(std::vector<uint8_t>(window.begin() + static_cast<std::ptrdiff_t>(last),
                                   window.begin() + static_cast<std::ptrdiff_t>(last) + 4),
              (std::vector<uint8_t>{0x1F, 0x80, 0xC1, 255}))
        << (options ? "gamma 1.0" : "default ramp");
  }
}

TEST(GlDevice, ProgramsThatDoNotBuildAreLoggedAndTheirDrawsSkipped) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  CGlScene scene(gl);
  IDspPixelShader9* broken = nullptr;
  // The program uses a name that is not declared, so it cannot compile. The defines have no effect
  // on it; they are there to appear in the log, one plain and one with a value.
  d->CreatePixelShader({"GlTestBroken",
                        EDspShaderStage::Pixel,
                        {"FOG", "LEVEL=2"},
                        "#ifdef MB_PIXEL\nvec4 ps_main() { return undefined; }\n#endif\n"},
                       &broken);
  d->SetPixelShader(broken);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // The draw reports success although its program is unusable, and the capture must still show
  // only the clear. The scene's vertex program stays bound and is sound, so the pixel program
  // alone is the cause.
  EXPECT_EQ(scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF), D3D_OK);
  EXPECT_TRUE(AllPixelsAre(gl.Capture(), kBlack));
  ASSERT_FALSE(CTestGlDevice::Log().empty());
  // Searching backwards from position 0 makes this a test of the beginning only. The compiler's
  // own message may follow and differs between drivers.
  EXPECT_EQ(CTestGlDevice::Log().back().rfind("Display: Shader GlTestBroken (pixel, FOG, LEVEL=2) does not compile", 0),
            0u)
      << CTestGlDevice::Log().back();
  d->SetPixelShader(nullptr);
  broken->Release();
}

namespace {

// A scene of 100 blended triangles in many colours on a 128 x 128 target.
CTestImage DrawTriangleScene(CTestGlDevice& gl) {
  CGlScene scene(gl);
  // Replaces the 64 x 64 transform set by the constructor. The caller's device has to be 128 x 128
  // to match.
  scene.SetTargetSize(128, 128);
  gl.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  gl.Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  gl.Device()->SetRenderState(D3DRS_SRCBLEND, 5);
  gl.Device()->SetRenderState(D3DRS_DESTBLEND, 6);
  // A fixed seed and a generator written out here give the same triangles in every run and with
  // every standard library, which the golden image and the byte comparison both need. The 32-bit
  // product wraps, which is well defined for unsigned values.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < 100; ++i) {
    auto point = [&] {
      // Coordinates run from -6.0 to 133.9 in tenths of a pixel, so some triangles cross the
      // borders of the target and most corners fall between pixel centres.
      return std::array<float, 2>{static_cast<float>(next() % 1400) / 10.0f - 6.0f,
                                  static_cast<float>(next() % 1400) / 10.0f - 6.0f};
    };
    // Separate declarators are evaluated from left to right. Passing three point() calls straight
    // to Triangle would leave their order to the compiler, and the scene could change with it.
    const auto a = point(), b = point(), c = point();
    // next() yields 24 bits, so its top byte is zero and the alpha becomes exactly 0x40, about a
    // quarter. With blending, the result depends on the order of the triangles.
    scene.Triangle(a, b, c, next() | 0x40000000u);
  }
  gl.Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  return gl.Capture();
}

// The scene's capture drawn by a fresh run of this test program (the hidden
// test below) whose llvmpipe runs `threads` threads, read when the driver
// loads. A forked child would share the driver that earlier tests of this
// process loaded, half set up, and find no GL context.
std::vector<uint8_t> DrawSceneInChild(const char* threads) {
  std::error_code error;
  // The path of the running program, as Linux gives it through /proc. An empty result stands for
  // every failure in this function, and the caller need not tell them apart.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return {};
  CTestTempFolder folder;
  const std::string out = folder / "scene.rgba";
  // The filter names the hidden test in full, and a test with the DISABLED_ prefix runs only with
  // the extra flag. Renaming the test means changing this string too, or the child would run
  // nothing and leave no file.
  CTestProcess child({self, "--gtest_also_run_disabled_tests", "--gtest_filter=GlDevice.DISABLED_DrawsTheTriangleSceneForAParent"},
                     folder.Path(), {std::string("LP_NUM_THREADS=") + threads, "MB2_GL_SCENE_OUT=" + out},
                     folder / "child.log");
  if (child.Wait(std::chrono::seconds(300)) != 0) return {};
  // If OpenGL did not start, the child exits normally but writes no file. The stream then fails to
  // open and the vector comes out empty, as for the other failures.
  std::ifstream in(out, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Run by DrawSceneInChild in a process of its own: writes the scene's capture
// to the file MB2_GL_SCENE_OUT names (nothing when OpenGL does not start).
TEST(GlDevice, DISABLED_DrawsTheTriangleSceneForAParent) {
  // Without the variable the test was started by hand and has nowhere to write, so it skips and
  // names the test that uses it.
  const char* out = std::getenv("MB2_GL_SCENE_OUT");
  if (!out) GTEST_SKIP() << "run by GlDevice.TheSameSceneIsByteEqualWithAnyThreadCountAndAcrossRuns";
  CTestGlDevice gl(128, 128);
  // A plain return lets the child end with success and no file. Whether that is a skip or a
  // failure is decided by the parent.
  if (!gl.Started()) return;
  const std::vector<uint8_t> bytes = DrawTriangleScene(gl).Rgba();
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the process ends and the parent reads it.
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

TEST(GlDevice, TheSameSceneIsByteEqualWithAnyThreadCountAndAcrossRuns) {
  // Each drawing starts OpenGL in a process of its own.
  const std::vector<uint8_t> reference = DrawSceneInChild("0");
  // An empty reference cannot be compared with anything: two failed children would count as equal.
  if (reference.empty()) {
    if (DspTestGlRequired()) FAIL() << "OpenGL could not start in the drawing process";
    GTEST_SKIP() << "OpenGL could not start in the drawing process";
  }
  ASSERT_EQ(reference.size(), size_t{128} * 128 * 4);
  // The last entry repeats the reference's own setting, which covers the difference between two
  // runs; the others cover the thread count.
  for (const char* threads : {"1", "8", "0"}) {
    SCOPED_TRACE(threads);
    // Compared as one boolean, so a mismatch does not print two lists of 65536 bytes. A child that
    // fails returns an empty vector and counts as a difference.
    EXPECT_TRUE(DrawSceneInChild(threads) == reference);
  }
}

TEST(GlDevice, TheBuiltInFamiliesComeFromTheSourceTree) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  IDspVertexDeclaration9* declaration = nullptr;
  IDspVertexShader9* vs = nullptr;
  IDspPixelShader9* ps = nullptr;
  d->CreateVertexDeclaration(kElements, &declaration);
  d->CreateVertexShader({"Flat", EDspShaderStage::Vertex, {}, kShaderFamilyFlat.source}, &vs);
  d->CreatePixelShader({"Flat", EDspShaderStage::Pixel, {}, kShaderFamilyFlat.source}, &ps);
  d->SetVertexDeclaration(declaration);
  d->SetVertexShader(vs);
  d->SetPixelShader(ps);
  d->SetRenderState(D3DRS_CULLMODE, 1);
  // The positions are already in clip space and the test sets no shader constants, so the picture
  // is right only if the Flat family passes position and colour through unchanged.
  const SVertex all[6] = {{-1, 1, 0.5f, 0xFF123456, 0, 0}, {1, 1, 0.5f, 0xFF123456, 0, 0},
                          {-1, -1, 0.5f, 0xFF123456, 0, 0}, {1, 1, 0.5f, 0xFF123456, 0, 0},
                          {1, -1, 0.5f, 0xFF123456, 0, 0}, {-1, -1, 0.5f, 0xFF123456, 0, 0}};
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, all, sizeof(SVertex));
  EXPECT_TRUE(AllPixelsAre(gl.Capture(), {0x12, 0x34, 0x56, 255}));
  // The lit pair with every feature key builds (the keys are macros: they
  // must not collide with the prelude's names).
  IDspVertexShader9* litVs = nullptr;
  IDspPixelShader9* litPs = nullptr;
  d->CreateVertexShader({"Lit", EDspShaderStage::Vertex, {"SPECULAR", "FOG"}, kShaderFamilyLit.source}, &litVs);
  d->CreatePixelShader({"Lit", EDspShaderStage::Pixel, {"SPECULAR", "FOG"}, kShaderFamilyLit.source}, &litPs);
  d->SetVertexShader(litVs);
  d->SetPixelShader(litPs);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, all, sizeof(SVertex));
  // Checked after the draw, as a program that does not build may be reported only when it is used.
  // The log must be empty for the Flat pair as well. The message reads front() only when the check
  // fails, that is, when there is an entry.
  EXPECT_TRUE(CTestGlDevice::Log().empty()) << CTestGlDevice::Log().front();
  d->SetVertexShader(nullptr);
  d->SetPixelShader(nullptr);
  d->SetVertexDeclaration(nullptr);
  declaration->Release();
  vs->Release();
  ps->Release();
  litVs->Release();
  litPs->Release();
}

TEST(GlDevice, TheTriangleSceneMatchesItsGoldenImage) {
  // The size has to be the one DrawTriangleScene sets its transform for.
  CTestGlDevice gl(128, 128);
  MB2_SKIP_WITHOUT_GL(gl);
  MB2_EXPECT_GOLDEN(DrawTriangleScene(gl), "gl", "TriangleScene", gl.Renderer());
}

TEST(GlDevice, ModesListTheCommonSizesTheDesktopAndTheWindowAtARealRefreshRate) {
  // An unusual size on purpose: a 200 x 150 entry can hardly come from a list of common sizes, so
  // finding it shows that the window's own size was added.
  CTestGlDevice gl(200, 150);
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDirect3D9* d3d = gl.D3D();
  SDspD3DDisplayMode desktop;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
  for (EDspD3DFormat format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    SCOPED_TRACE(format);
    // Collected over the whole list and checked after the loop, so the order of the modes does not
    // matter and one mode may satisfy several conditions.
    bool window = false, desktopListed = false, vga = false;
    for (uint32_t i = 0; i < d3d->GetAdapterModeCount(0, format); ++i) {
      SDspD3DDisplayMode m;
      ASSERT_EQ(d3d->EnumAdapterModes(0, format, i, &m), D3D_OK);
      EXPECT_NE(m.refreshRate, 0u);
      EXPECT_EQ(m.format, format);
      window |= m.width == 200 && m.height == 150;
      desktopListed |= m.width == desktop.width && m.height == desktop.height;
      vga |= m.width == 640 && m.height == 480;
    }
    EXPECT_TRUE(window);
    EXPECT_TRUE(desktopListed);
    EXPECT_TRUE(vga);
  }
  // A format with alpha is not offered as a display mode, so the list for it is empty.
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
}

TEST(GlDevice, DepthBiasIsADepthDifferenceWhateverTheDepthFormat) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  CGlScene scene(gl);
  struct Format {
    EDspD3DFormat format;
    double step;  // the smallest depth difference at the depth drawn
    float depth;  // a depth stored exactly
  };
  // Each depth is a value its format holds without rounding: 16384 of 65535 steps, 4194304 of
  // 16777215, and 0.5 for D32. The D32 step is the spacing of 32-bit floats from 0.5 up to 1, so
  // it fits that depth only. Changing a depth means checking its step again.
  const Format formats[] = {{D3DFMT_D16, 1.0 / 65535.0, 16384.0f / 65535.0f},
                            {D3DFMT_D24S8, 1.0 / 16777215.0, 4194304.0f / 16777215.0f},
                            {D3DFMT_D32, 1.0 / 16777216.0, 0.5f}};
  for (const Format& f : formats) {
    IDspSurface9* depth = nullptr;
    ASSERT_EQ(d->CreateDepthStencilSurface(64, 64, f.format, 0, 0, true, &depth), D3D_OK);
    d->SetDepthStencilSurface(depth);
    d->SetRenderState(D3DRS_ZENABLE, 1);
    // Steps of bias: four towards the viewer win a LESS test against the same
    // depth, a quarter of one or four away do not.
    for (const auto& [steps, drawn] : {std::pair{-4.0, true}, std::pair{-0.25, false}, std::pair{4.0, false}}) {
      SCOPED_TRACE(std::to_string(f.format) + ", " + std::to_string(steps) + " steps");
      d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      // The first quad is drawn without bias and with a comparison that lets it through, so that
      // the buffer holds f.depth exactly before the biased quad is compared with it.
      d->SetRenderState(D3DRS_ZFUNC, 8);
      d->SetRenderState(195 /* DEPTHBIAS */, 0);
      scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFF0000FF, f.depth);
      d->SetRenderState(D3DRS_ZFUNC, 2);
      // Render states are 32-bit words, so the float is handed over by its bits and not converted
      // to an integer. For D16, four steps are 4 / 65535, which takes 16384 to 16380; a quarter of
      // a step rounds back to 16384 and the LESS test fails on equality.
      d->SetRenderState(195, std::bit_cast<uint32_t>(static_cast<float>(steps * f.step)));
      scene.Quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFF0000, f.depth);
      EXPECT_TRUE(PixelIs(gl.Capture(), 20, 20, drawn ? std::array<uint8_t, 4>{255, 0, 0, 255}
                                                      : std::array<uint8_t, 4>{0, 0, 255, 255}));
    }
    // Put back before the next format, so no bias is left on the device while its buffer is
    // exchanged.
    d->SetRenderState(195, 0);
    d->SetDepthStencilSurface(nullptr);
    depth->Release();
  }
}

TEST(GlDevice, TheCursorImageHotSpotVisibilityAndPositionGoToTheWindowLayer) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  IDspTexture9* texture = MakeTexture(d, 32, 32, [](uint32_t x, uint32_t y) { return 0x80000000u | (x << 8) | y; });
  ASSERT_NE(texture, nullptr);
  IDspSurface9* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  // Valid columns are 0 to 31, so 32 is just outside. The refused call must hand nothing on, which
  // the count of three below confirms.
  EXPECT_EQ(d->SetCursorProperties(32, 0, level), D3DERR_INVALIDCALL);  // hot spot outside
  ASSERT_EQ(d->SetCursorProperties(3, 5, level), D3D_OK);
  d->ShowCursor(false);
  d->SetCursorPosition(100, 200, 0);
  const std::vector<SDspGlCursor>& handed = CTestGlDevice::Cursors();
  // One entry for each accepted call, in order: the image, the visibility and the position.
  ASSERT_EQ(handed.size(), 3u);
  EXPECT_EQ(handed[0].width, 32u);
  EXPECT_EQ(handed[0].hotSpotX, 3u);
  EXPECT_EQ(handed[0].hotSpotY, 5u);
  ASSERT_EQ(handed[0].argb.size(), 32u * 32u);
  // Row 7, column 9 of the image, which the fill function made 0x80000907. Swapped axes would give
  // 0x80000709, and the alpha of 0x80 shows that it is passed on as well.
  EXPECT_EQ(handed[0].argb[7 * 32 + 9], 0x80000000u | (9u << 8) | 7u);
  // The cursor counts as visible once an image is set, before any call of ShowCursor.
  EXPECT_TRUE(handed[0].visible);
  EXPECT_FALSE(handed[1].visible);
  EXPECT_EQ(handed[2].x, 100);
  EXPECT_EQ(handed[2].y, 200);
  level->Release();
  texture->Release();
}

namespace {

// A triangle list from stream 0 moved by a per-instance offset and coloured
// by a per-instance colour from stream 1.
constexpr const char* kInstanceFamily = R"(
#ifdef MB_VERTEX
in vec4 in_POSITION0;
in vec4 in_TEXCOORD1;
in vec4 in_COLOR0;
void vs_main() {
  vec2 p = in_POSITION0.xy + in_TEXCOORD1.xy;
  gl_Position = vec4(p.x * c[0].x + c[0].z, p.y * c[0].y + c[0].w, in_POSITION0.z, 1.0);
  C0 = in_COLOR0;
}
#endif
#ifdef MB_PIXEL
vec4 ps_main() { return C0; }
#endif
)";

// One element of stream 1, 12 bytes: the offset at 0 and the colour at 8, as kTwoStreams declares
// them.
struct SInstance {
  float dx, dy;
  uint32_t color;
};

template <class T>
IDspVertexBuffer9* MakeVertexBuffer(IDspDevice9* d, const std::vector<T>& data) {
  // Returns null if the buffer cannot be created; otherwise the caller owns it. The size is in
  // bytes, the element count times sizeof(T).
  IDspVertexBuffer9* buffer = nullptr;
  const auto size = static_cast<uint32_t>(data.size() * sizeof(T));
  if (DspFailed(d->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer))) return nullptr;
  void* bytes = nullptr;
  buffer->Lock(0, size, &bytes, 0);
  std::memcpy(bytes, data.data(), size);
  buffer->Unlock();
  return buffer;
}

}  // namespace

TEST(GlDevice, AnInstancedDrawGivesThePictureOfOnePlainDrawPerInstance) {
  CTestGlDevice gl;
  MB2_SKIP_WITHOUT_GL(gl);
  IDspDevice9* d = gl.Device();
  constexpr SDspVertexElement9 kTwoStreams[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
      {1, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
      {1, 8, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
      kDspDeclEnd,
  };
  IDspVertexDeclaration9* declaration = nullptr;
  IDspVertexShader9* vs = nullptr;
  IDspPixelShader9* ps = nullptr;
  ASSERT_EQ(d->CreateVertexDeclaration(kTwoStreams, &declaration), D3D_OK);
  d->CreateVertexShader({"GlTestInstance", EDspShaderStage::Vertex, {}, kInstanceFamily}, &vs);
  d->CreatePixelShader({"GlTestInstance", EDspShaderStage::Pixel, {}, kInstanceFamily}, &ps);
  d->SetVertexDeclaration(declaration);
  d->SetVertexShader(vs);
  d->SetPixelShader(ps);
  d->SetRenderState(D3DRS_CULLMODE, 1);
  // The same pixel transform as CGlScene sets, repeated here because this test uses its own
  // programs and declaration.
  const float c0[4] = {2.0f / 64.0f, -2.0f / 64.0f, -1.0f, 1.0f};
  d->SetVertexShaderConstantF(0, c0, 1);

  // Two triangles of a 10-pixel square, indexed, after one unused vertex so
  // the base vertex counts too.
  const std::vector<float> corners = {99, 99, 0.5f, 0, 0, 0.5f, 10, 0, 0.5f, 0, 10, 0.5f, 10, 10, 0.5f};
  const std::vector<uint16_t> quad = {0, 1, 2, 1, 3, 2};
  const std::vector<SInstance> instances = {{2, 3, 0xFFFF0000}, {30, 5, 0xFF00FF00}, {12, 40, 0xFF0000FF},
                                            {45, 45, 0xFFFFFF00}, {20, 20, 0xFF00FFFF}};
  IDspVertexBuffer9* geometry = MakeVertexBuffer(d, corners);
  IDspVertexBuffer9* perInstance = MakeVertexBuffer(d, instances);
  IDspIndexBuffer9* indices = nullptr;
  d->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices);
  void* bytes = nullptr;
  indices->Lock(0, 12, &bytes, 0);
  std::memcpy(bytes, quad.data(), 12);
  indices->Unlock();
  ASSERT_TRUE(geometry && perInstance && indices);
  d->SetStreamSource(0, geometry, 0, 12);
  d->SetIndices(indices);

  // One plain draw per instance, stream 1 repeating the instance for every
  // vertex.
  std::vector<SInstance> repeated;
  // Five copies match the five vertices of the geometry, the unused one included, so that base
  // vertex 1 plus index 0 to 3 always reads a copy of the same instance.
  for (const SInstance& instance : instances) repeated.insert(repeated.end(), 5, instance);
  IDspVertexBuffer9* perVertex = MakeVertexBuffer(d, repeated);
  ASSERT_TRUE(perVertex);
  auto drawPlain = [&] {
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    for (uint32_t i = 0; i < instances.size(); ++i) {
      // The offset skips whole instances: for i = 2 it is 2 * 5 * 12 = 120 bytes, the start of the
      // third group. The base vertex then adds one element within that group.
      d->SetStreamSource(1, perVertex, i * 5 * sizeof(SInstance), sizeof(SInstance));
      EXPECT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3D_OK);
    }
    return gl.Capture();
  };
  const CTestImage plain = drawPlain();
  // These probes make sure that the reference picture itself is right: the fourth square covers 45
  // to 54 and the first starts at (2, 3). Two empty pictures would otherwise compare as equal.
  EXPECT_TRUE(PixelIs(plain, 46, 46, {255, 255, 0, 255}));
  EXPECT_TRUE(PixelIs(plain, 3, 4, {255, 0, 0, 255}));

  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  d->SetStreamSource(1, perInstance, 0, sizeof(SInstance));
  // Stream 0 carries the number of instances, five, and stream 1 advances by one element per
  // instance. The base vertex must act on stream 0 only; if it moved stream 1 too, the first
  // square would take the second one's place and colour.
  ASSERT_EQ(d->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 5), D3D_OK);
  ASSERT_EQ(d->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
  ASSERT_EQ(d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(gl.Capture().CountDifferent(plain, 0), 0u);

  // Back to plain frequencies, the attributes step per vertex again.
  d->SetStreamSourceFreq(0, 1);
  d->SetStreamSourceFreq(1, 1);
  EXPECT_EQ(drawPlain().CountDifferent(plain, 0), 0u);

  // Refused frequencies leave the device as it was.
  for (auto [stream, value] : {std::pair<uint32_t, uint32_t>{0, 0}, {1, D3DSTREAMSOURCE_INSTANCEDATA},
                               {0, D3DSTREAMSOURCE_INSTANCEDATA | 1},
                               {1, D3DSTREAMSOURCE_INSTANCEDATA | D3DSTREAMSOURCE_INDEXEDDATA | 1}}) {
    // The refused values are a count of zero, instance data with a step of zero, instance data on
    // stream 0, and both flags at once.
    SCOPED_TRACE(value);
    EXPECT_EQ(d->SetStreamSourceFreq(stream, value), D3DERR_INVALIDCALL);
  }
  DspSafeRelease(indices);
  DspSafeRelease(perVertex);
  DspSafeRelease(perInstance);
  DspSafeRelease(geometry);
  DspSafeRelease(declaration);
  DspSafeRelease(vs);
  DspSafeRelease(ps);
}
