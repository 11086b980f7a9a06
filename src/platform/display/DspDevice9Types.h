#pragma once
// The values and records of our device interface, in the shape of Direct3D 9:
// the display core is written against these names, and every device behind
// the interface (the recorder, OpenGL) answers with them. The numbers are the
// ones the display core's tables and stored settings use, so they keep the
// Direct3D 9 values.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using DspResult = uint32_t;

// Results. Failures have the top bit set.
inline constexpr DspResult D3D_OK = 0;
inline constexpr DspResult D3DERR_WRONGTEXTUREFORMAT = 0x88760818;
inline constexpr DspResult D3DERR_DRIVERINTERNALERROR = 0x88760827;
inline constexpr DspResult D3DERR_NOTFOUND = 0x88760866;
inline constexpr DspResult D3DERR_MOREDATA = 0x88760867;
inline constexpr DspResult D3DERR_DEVICELOST = 0x88760868;
inline constexpr DspResult D3DERR_DEVICENOTRESET = 0x88760869;
inline constexpr DspResult D3DERR_NOTAVAILABLE = 0x8876086A;
inline constexpr DspResult D3DERR_OUTOFVIDEOMEMORY = 0x8876017C;
inline constexpr DspResult D3DERR_INVALIDCALL = 0x8876086C;
inline constexpr DspResult D3DERR_WASSTILLDRAWING = 0x8876021C;
inline constexpr DspResult E_OUTOFMEMORY = 0x8007000E;
inline constexpr DspResult E_FAIL = 0x80004005;

inline constexpr bool DspFailed(DspResult r) { return (r & 0x80000000u) != 0; }
inline constexpr bool DspSucceeded(DspResult r) { return !DspFailed(r); }
// The symbolic name of a result ("D3DERR_DEVICELOST"), "Unknown" for others.
const char* DspResultName(DspResult result);

// Device formats (D3DFORMAT values).
enum EDspD3DFormat : uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_A8 = 28,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_A2B10G10R10 = 31,
  D3DFMT_A8B8G8R8 = 32,
  D3DFMT_X8B8G8R8 = 33,
  D3DFMT_G16R16 = 34,
  D3DFMT_A2R10G10B10 = 35,
  D3DFMT_A16B16G16R16 = 36,
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_A4L4 = 52,
  D3DFMT_V8U8 = 60,
  D3DFMT_L6V5U5 = 61,
  D3DFMT_X8L8V8U8 = 62,
  D3DFMT_D32 = 71,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_D16 = 80,
  D3DFMT_L16 = 81,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
  D3DFMT_R32F = 114,
  D3DFMT_G16R16F = 112,
  D3DFMT_A16B16G16R16F = 113,
  D3DFMT_A32B32G32R32F = 116,
  // Four-character codes, first character in the low byte.
  D3DFMT_DXT1 = 0x31545844,
  D3DFMT_DXT2 = 0x32545844,
  D3DFMT_DXT3 = 0x33545844,
  D3DFMT_DXT4 = 0x34545844,
  D3DFMT_DXT5 = 0x35545844,
};

// Usage bits.
inline constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8;
inline constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;
inline constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;
inline constexpr uint32_t D3DUSAGE_QUERY_SRGBREAD = 0x10000;
inline constexpr uint32_t D3DUSAGE_QUERY_SRGBWRITE = 0x40000;

enum EDspD3DPool : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

inline constexpr uint32_t D3DLOCK_READONLY = 0x10;
inline constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800;
inline constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
inline constexpr uint32_t D3DLOCK_DISCARD = 0x2000;

enum EDspD3DResourceType : uint32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

enum EDspD3DDevType : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };
inline constexpr uint32_t D3DCREATE_PUREDEVICE = 0x10;
inline constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr uint32_t D3DCREATE_MULTITHREADED = 0x4;

// Stream frequencies: the geometry stream carries INDEXEDDATA | instances,
// each per-instance stream INSTANCEDATA | vertices-per-element step (1).
// Only indexed draws repeat; a plain value (1) turns instancing off.
inline constexpr uint32_t D3DSTREAMSOURCE_INDEXEDDATA = 1u << 30;
inline constexpr uint32_t D3DSTREAMSOURCE_INSTANCEDATA = 2u << 30;
inline constexpr uint32_t kDspStreamFrequencyCount = (1u << 30) - 1;
// A zero count, both flags at once or instance data on stream 0 is refused.
inline constexpr bool DspValidStreamFrequency(uint32_t stream, uint32_t value) {
  const uint32_t flags = value & ~kDspStreamFrequencyCount;
  if ((value & kDspStreamFrequencyCount) == 0) return false;
  if (flags == (D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA)) return false;
  return !(stream == 0 && flags == D3DSTREAMSOURCE_INSTANCEDATA);
}

inline constexpr uint32_t D3DCLEAR_TARGET = 0x1;
inline constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;
inline constexpr uint32_t D3DCLEAR_STENCIL = 0x4;

enum EDspD3DSwapEffect : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
inline constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
inline constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 1;
inline constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
inline constexpr uint32_t D3DSGR_NO_CALIBRATION = 0;
inline constexpr uint32_t D3DCURSOR_IMMEDIATE_UPDATE = 1;
inline constexpr uint32_t D3DBACKBUFFER_TYPE_MONO = 0;

enum EDspD3DTextureFilter : uint32_t { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3 };

enum EDspD3DPrimitiveType : uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum EDspD3DCubeFace : uint32_t {
  D3DCUBEMAP_FACE_POSITIVE_X = 0,
  D3DCUBEMAP_FACE_NEGATIVE_X = 1,
  D3DCUBEMAP_FACE_POSITIVE_Y = 2,
  D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
  D3DCUBEMAP_FACE_POSITIVE_Z = 4,
  D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Vertex declarations.
enum EDspD3DDeclType : uint8_t {
  D3DDECLTYPE_FLOAT1 = 0,
  D3DDECLTYPE_FLOAT2 = 1,
  D3DDECLTYPE_FLOAT3 = 2,
  D3DDECLTYPE_FLOAT4 = 3,
  D3DDECLTYPE_D3DCOLOR = 4,
  D3DDECLTYPE_UBYTE4 = 5,
  D3DDECLTYPE_SHORT2 = 6,
  D3DDECLTYPE_SHORT4 = 7,
  D3DDECLTYPE_UBYTE4N = 8,
  D3DDECLTYPE_SHORT2N = 9,
  D3DDECLTYPE_SHORT4N = 10,
  D3DDECLTYPE_UNUSED = 17,
};
enum EDspD3DDeclUsage : uint8_t {
  D3DDECLUSAGE_POSITION = 0,
  D3DDECLUSAGE_BLENDWEIGHT = 1,
  D3DDECLUSAGE_BLENDINDICES = 2,
  D3DDECLUSAGE_NORMAL = 3,
  D3DDECLUSAGE_PSIZE = 4,
  D3DDECLUSAGE_TEXCOORD = 5,
  D3DDECLUSAGE_TANGENT = 6,
  D3DDECLUSAGE_BINORMAL = 7,
  D3DDECLUSAGE_POSITIONT = 9,
  D3DDECLUSAGE_COLOR = 10,
  D3DDECLUSAGE_FOG = 11,
  D3DDECLUSAGE_DEPTH = 12,
};
inline constexpr uint8_t D3DDECLMETHOD_DEFAULT = 0;

struct SDspVertexElement9 {
  uint16_t stream = 0;
  uint16_t offset = 0;
  uint8_t type = D3DDECLTYPE_UNUSED;
  uint8_t method = 0;
  uint8_t usage = 0;
  uint8_t usageIndex = 0;
  bool operator==(const SDspVertexElement9&) const = default;
};
// The element that ends every declaration.
inline constexpr SDspVertexElement9 kDspDeclEnd{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
inline bool IsDeclEnd(const SDspVertexElement9& e) { return e.stream == 0xFF && e.type == D3DDECLTYPE_UNUSED; }

struct SDspRect9 {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct SDspBox9 {
  uint32_t left = 0, top = 0, right = 0, bottom = 0, front = 0, back = 0;
};
struct SDspLockedRect9 {
  int32_t pitch = 0;
  void* bits = nullptr;
};
struct SDspLockedBox9 {
  int32_t rowPitch = 0;
  int32_t slicePitch = 0;
  void* bits = nullptr;
};
struct SDspSurfaceDesc9 {
  EDspD3DFormat format = D3DFMT_UNKNOWN;
  EDspD3DResourceType type = D3DRTYPE_SURFACE;
  uint32_t usage = 0;
  EDspD3DPool pool = D3DPOOL_DEFAULT;
  uint32_t width = 0, height = 0;
};
struct SDspVolumeDesc9 {
  EDspD3DFormat format = D3DFMT_UNKNOWN;
  uint32_t usage = 0;
  EDspD3DPool pool = D3DPOOL_DEFAULT;
  uint32_t width = 0, height = 0, depth = 0;
};
struct SDspBufferDesc9 {
  EDspD3DFormat format = D3DFMT_UNKNOWN;  // index buffers: INDEX16 or INDEX32
  uint32_t usage = 0;
  EDspD3DPool pool = D3DPOOL_DEFAULT;
  uint32_t size = 0;
};
struct SDspViewport9 {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
  bool operator==(const SDspViewport9&) const = default;
};
struct SDspGammaRamp9 {
  uint16_t red[256] = {};
  uint16_t green[256] = {};
  uint16_t blue[256] = {};
};

// A display mode as the device enumerates it.
struct SDspD3DDisplayMode {
  uint32_t width = 0, height = 0, refreshRate = 0;
  EDspD3DFormat format = D3DFMT_UNKNOWN;
};

struct SDspAdapterIdentifier9 {
  std::string driver;       // the driver's file name
  std::string description;  // the adapter's name
  std::string deviceName;
  uint64_t driverVersion = 0;  // four 16-bit parts, product in the top word
  uint32_t vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
};

// The capabilities the display core reads.
struct SDspCaps9 {
  uint32_t vertexShaderVersion = 0xFFFE0200;  // low 16 bits: 0xMMmm
  uint32_t pixelShaderVersion = 0xFFFF0200;
  uint32_t maxTextureBlendStages = 8;
  uint32_t maxSimultaneousTextures = 8;
  uint32_t maxTextureWidth = 4096, maxTextureHeight = 4096;
  uint32_t maxVolumeExtent = 256;
  uint32_t maxVertexShaderConst = 256;
  uint32_t maxStreams = 16;
  uint32_t maxPrimitiveCount = 0xFFFFF;
};

struct SDspPresentParameters9 {
  uint32_t backBufferWidth = 0, backBufferHeight = 0;
  EDspD3DFormat backBufferFormat = D3DFMT_UNKNOWN;
  uint32_t backBufferCount = 1;
  uint32_t multiSampleType = 0, multiSampleQuality = 0;
  EDspD3DSwapEffect swapEffect = D3DSWAPEFFECT_DISCARD;
  void* deviceWindow = nullptr;  // the host's window object
  bool windowed = true;
  bool enableAutoDepthStencil = false;
  EDspD3DFormat autoDepthStencilFormat = D3DFMT_UNKNOWN;
  uint32_t flags = 0;
  uint32_t fullScreenRefreshRateInHz = 0;
  uint32_t presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
};

// Render and sampler state numbers the back end sets (D3DRENDERSTATETYPE and
// D3DSAMPLERSTATETYPE values); the recorder keeps any number it is given.
inline constexpr uint32_t D3DRS_ZENABLE = 7;
inline constexpr uint32_t D3DRS_FILLMODE = 8;
inline constexpr uint32_t D3DRS_ZWRITEENABLE = 14;
inline constexpr uint32_t D3DRS_ALPHATESTENABLE = 15;
inline constexpr uint32_t D3DRS_SRCBLEND = 19;
inline constexpr uint32_t D3DRS_DESTBLEND = 20;
inline constexpr uint32_t D3DRS_CULLMODE = 22;
inline constexpr uint32_t D3DRS_ZFUNC = 23;
inline constexpr uint32_t D3DRS_ALPHAREF = 24;
inline constexpr uint32_t D3DRS_ALPHAFUNC = 25;
inline constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
inline constexpr uint32_t D3DRS_COLORWRITEENABLE = 168;
inline constexpr uint32_t D3DRS_BLENDOP = 171;
inline constexpr uint32_t D3DRS_SRGBWRITEENABLE = 194;
inline constexpr uint32_t D3DSAMP_ADDRESSU = 1;
inline constexpr uint32_t D3DSAMP_ADDRESSV = 2;
inline constexpr uint32_t D3DSAMP_ADDRESSW = 3;
inline constexpr uint32_t D3DSAMP_MAGFILTER = 5;
inline constexpr uint32_t D3DSAMP_MINFILTER = 6;
inline constexpr uint32_t D3DSAMP_MIPFILTER = 7;
inline constexpr uint32_t D3DSAMP_SRGBTEXTURE = 11;

// A shader object is made from a program record, not from tokens: the shader
// family's name (logs, and what tests count draws by), the stage, the feature
// keys the variant is compiled with and the family's source, handed over by
// the layer that defines the material; that layer keeps the text alive as
// long as the program. Each device builds its own program from it and knows
// no family of its own.
enum class EDspShaderStage : uint32_t { Vertex = 0, Pixel = 1 };
struct SDspProgramDesc {
  std::string family;
  EDspShaderStage stage = EDspShaderStage::Vertex;
  std::vector<std::string> defines;
  std::string_view source;
  bool operator==(const SDspProgramDesc&) const = default;
};
