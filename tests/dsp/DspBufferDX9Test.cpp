/*
 * Exercises the DX9 buffer and shader managers and the format tables against a device that records
 * its calls. The fixture creates a display and a device for each of its tests, and the managers
 * are then reached through their static Get. A test asks a manager for a handle and compares the
 * entry behind it with the device's call counts, live resources or bound state. Message boxes are
 * collected as well, which tells a quiet refusal from a reported device failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dsp/DspFrameStats.h"
#include "dsp/DspVertexFormat.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBufferDX9.h"
#include "dsp/dx9/DspShadersDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"

namespace {

class DspBufferDX9 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.CreateDevice(1024, 768)); }
  CDspBufferDX9& Buffers() { return *CDspBufferDX9::Get(); }
  CDspShadersDX9& Shaders() { return *CDspShadersDX9::Get(); }
  // The id tells a remade buffer from a kept one where a pointer could not, since a new object may
  // land on the old address. An entry without a buffer gives 0; the handle must name an existing
  // entry.
  uint32_t IdOf(int32_t handle) {
    IDspVertexBuffer9* b = Buffers().GetVertexEntry(handle)->buffer;
    return b ? b->GetId() : 0;
  }

  CTestRecordDisplay display;
};

}  // namespace

TEST_F(DspBufferDX9, DynamicBuffersLockWithDiscardOrWithoutOverwriteByTheirUsage) {
  struct Case {
    uint32_t usage;
    bool discard;
    bool freshMemory;
  };
  // Usage 0x1 gets new memory on the second lock although no discard is asked for. 0x11 keeps its
  // memory until the caller asks for a discard, and 0x0 keeps it too.
  for (const Case& c : {Case{0x1, false, true}, Case{0x11, false, false}, Case{0x11, true, true},
                        Case{0x0, false, false}}) {
    SCOPED_TRACE(c.usage);
    int32_t handle = -1;
    ASSERT_TRUE(Buffers().CreateVertexBuffer(256, 0, c.usage, 16, handle));
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_TRUE(Buffers().LockVertexBuffer(handle, first, 0, 0, false));
    EXPECT_FALSE(Buffers().LockVertexBuffer(handle, second, 0, 0, false));  // locked already
    Buffers().UnlockVertexBuffer(handle);
    ASSERT_TRUE(Buffers().LockVertexBuffer(handle, second, 0, 0, c.discard));
    Buffers().UnlockVertexBuffer(handle);
    // A discarding lock returns another block of memory, so comparing the two pointers shows how
    // the second lock was made.
    EXPECT_EQ(first != second, c.freshMemory);
    Buffers().ReleaseVertexBuffer(handle);
  }
  void* data = nullptr;
  EXPECT_FALSE(Buffers().LockVertexBuffer(4999, data, 0, 0, false));  // above the highest handle
}

TEST_F(DspBufferDX9, CreationRefusesEmptyOversizedAndStrideless) {
  // The display already owns device resources, its shared dynamic mesh among them, so the counts
  // are compared with a baseline and not with zero.
  const uint32_t before = display.Device()->CountLiveResources();
  const uint64_t indexCreations = display.Device()->CountCalls(EDspRecordOp::CreateIndexBuffer);
  // Starts at 7 so that the -1 below can only come from the failed call.
  int32_t handle = 7;
  EXPECT_FALSE(Buffers().CreateIndexBuffer(0, false, 0, handle));
  EXPECT_EQ(handle, -1);
  EXPECT_FALSE(Buffers().CreateVertexBuffer(64, 0, 0, 0, handle));  // stride 0
  // This size and the next lie just above 2^31 bytes: 2^31 + 32 here, then 2^30 + 1 indices of 2
  // bytes, which make 2^31 + 2. The first is a whole number of 32-byte vertices, so the size alone
  // is the reason to refuse it. The uint64_t operand keeps the shift and the sum from overflowing
  // an int.
  EXPECT_FALSE(Buffers().CreateVertexBuffer((uint64_t{1} << 31) + 32, 0, 0, 32, handle));
  EXPECT_FALSE(Buffers().CreateIndexBuffer((uint64_t{1} << 30) + 1, false, 0, handle));
  EXPECT_EQ(display.Device()->CountLiveResources(), before);
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::CreateIndexBuffer), indexCreations);
  // Bad arguments are turned down without a message box, unlike the device failure that follows.
  EXPECT_TRUE(display.Boxes().empty());

  // A failing device call is reported and answered with false.
  display.Recorder().FailResourceCreation(1);
  EXPECT_FALSE(Buffers().CreateVertexBuffer(64, 0, 0, 16, handle));
  ASSERT_EQ(display.Boxes().size(), 1u);
  EXPECT_EQ(display.Boxes()[0], "Fatal DX9 Error: (D3DERR_OUTOFVIDEOMEMORY) 'Failed to create vertex buffer'\n");

  // The failure was ordered for a single creation, so this one succeeds. 300 indices make 300 / 3
  // = 100 triangles and, at 4 bytes each, 1200 bytes.
  ASSERT_TRUE(Buffers().CreateIndexBuffer(300, true, 0, handle));
  EXPECT_EQ(Buffers().GetIndexEntry(handle)->triangleCount, 100u);
  EXPECT_EQ(Buffers().GetIndexEntry(handle)->byteSize, 1200u);
}

TEST_F(DspBufferDX9, TheFiveThousandFirstBufferFailsAndIsReleased) {
  // The display's shared dynamic mesh holds one vertex buffer already.
  std::vector<int32_t> handles(CDspBufferDX9::kCapacity - 1);
  for (int32_t& h : handles) ASSERT_TRUE(Buffers().CreateVertexBuffer(16, 0, 0, 16, h));
  // Live resources are compared and not creation calls, so the manager may make the device buffer
  // first and release it when no handle is free.
  const uint32_t live = display.Device()->CountLiveResources();
  int32_t extra = 0;
  EXPECT_FALSE(Buffers().CreateVertexBuffer(16, 0, 0, 16, extra));
  EXPECT_EQ(extra, -1);
  EXPECT_EQ(display.Device()->CountLiveResources(), live);
  Buffers().ReleaseVertexBuffer(handles[17]);
  EXPECT_TRUE(Buffers().CreateVertexBuffer(16, 0, 0, 16, extra));
  // The freed slot is the only one open, so the new buffer can get no other handle.
  EXPECT_EQ(extra, handles[17]);
}

TEST_F(DspBufferDX9, AcrossAResetManagedBuffersStayAndDefaultPoolOnesAreMadeAgain) {
  int32_t managed = -1, pooled = -1, system = -1, indices = -1;
  ASSERT_TRUE(Buffers().CreateVertexBuffer(64, 0, 0x2, 16, managed));
  // 27 is 0x1 | 0x2 | 0x8 | 0x10. Bit 0x8 puts the buffer in the default pool even though 0x2, the
  // managed buffer's only bit, is set as well. Direct3D 9 fails a Reset while default pool
  // resources are alive, so such buffers have to be released before it and created again after it.
  ASSERT_TRUE(Buffers().CreateVertexBuffer(64, 0, 27, 16, pooled));
  ASSERT_TRUE(Buffers().CreateVertexBuffer(64, 0, 0x4, 16, system));
  ASSERT_TRUE(Buffers().CreateIndexBuffer(30, false, 27, indices));
  void* data = nullptr;
  ASSERT_TRUE(Buffers().LockVertexBuffer(pooled, data, 0, 0, false));  // a lock does not survive a reset
  const uint32_t managedId = IdOf(managed), pooledId = IdOf(pooled), systemId = IdOf(system);
  const uint32_t indexId = Buffers().GetIndexEntry(indices)->buffer->GetId();

  display.Main().ResetDevice();
  ASSERT_TRUE(display.Main().IsDeviceValid());
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::Reset), 1u);
  EXPECT_EQ(IdOf(managed), managedId);
  EXPECT_NE(IdOf(pooled), pooledId);
  // The system memory buffer comes back as a new object too; of the four, the managed one alone
  // keeps its own.
  EXPECT_NE(IdOf(system), systemId);
  EXPECT_NE(Buffers().GetIndexEntry(indices)->buffer->GetId(), indexId);
  // The entry keeps its handle and its description, 64 / 16 = 4 vertices, but not the lock taken
  // before the reset. Had the flag stayed set, the lock below would be refused as a second one.
  EXPECT_FALSE(Buffers().GetVertexEntry(pooled)->locked);
  EXPECT_EQ(Buffers().GetVertexEntry(pooled)->vertexCount, 4u);
  EXPECT_TRUE(Buffers().LockVertexBuffer(pooled, data, 0, 0, false));
  EXPECT_TRUE(display.Boxes().empty());
}

TEST(DspFormats, EngineCodesMapToDeviceFormatsBothWays) {
  struct Case {
    uint32_t code;
    EDspD3DFormat format;
    uint32_t bits;
  };
  // DXT5 is block-compressed and reports 0 bits, the same answer code 0 gets below, so 0 bits
  // alone does not mean an unknown code.
  for (const Case& c : {Case{0x01, D3DFMT_A8R8G8B8, 32}, Case{0x02, D3DFMT_X8R8G8B8, 32}, Case{0x0B, D3DFMT_DXT5, 0},
                        Case{0x16, D3DFMT_R8G8B8, 24}, Case{0x1F, D3DFMT_A16B16G16R16F, 64},
                        Case{0x20, D3DFMT_A32B32G32R32F, 128}, Case{0x21, D3DFMT_D16, 16},
                        Case{0x25, D3DFMT_D32, 32}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(DspPixelFormatToD3D(c.code), c.format);
    EXPECT_EQ(DspPixelFormatBits(c.code), c.bits);
    EXPECT_EQ(DspPixelFormatFromD3D(c.format), c.code);
  }
  EXPECT_EQ(DspPixelFormatToD3D(0x26), D3DFMT_UNKNOWN);
  EXPECT_EQ(DspPixelFormatBits(0), 0u);
  EXPECT_EQ(DspPixelFormatFromD3D(D3DFMT_INDEX16), 0u);
  // The round trip over the whole range from 1 to 0x25 also shows that no two codes share a device
  // format.
  for (uint32_t code = 1; code <= 0x25; ++code) EXPECT_EQ(DspPixelFormatFromD3D(DspPixelFormatToD3D(code)), code);

  // Bit 0x4 wins when 0x8 is set with it. With neither of them, as in 0x3, the pool is the managed
  // one.
  EXPECT_EQ(DspTranslatePool(0x4 | 0x8), static_cast<uint32_t>(D3DPOOL_SYSTEMMEM));
  EXPECT_EQ(DspTranslatePool(0x8), static_cast<uint32_t>(D3DPOOL_DEFAULT));
  EXPECT_EQ(DspTranslatePool(0x3), static_cast<uint32_t>(D3DPOOL_MANAGED));
  EXPECT_EQ(DspTranslateUsage(27), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  EXPECT_EQ(DspTranslateUsage(0x60), D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP);
  // Faces 4 and 5, the two Z faces in Direct3D's numbering, trade places. An index beyond the six
  // faces falls back to 0.
  EXPECT_EQ(DspTranslateCubeFace(4), 5u);
  EXPECT_EQ(DspTranslateCubeFace(5), 4u);
  EXPECT_EQ(DspTranslateCubeFace(9), 0u);
}

TEST_F(DspBufferDX9, DeclarationsAreCopiedWholeAndCachedByTheirStreams) {
  // A list longer than 20 elements keeps its end element.
  std::vector<SDspVertexElement9> elements;
  // Each element is one 4-byte float, so the offsets run from 0 to 116 without gaps. With the end
  // element added, 31 entries are expected back.
  for (uint16_t i = 0; i < 30; ++i) {
    elements.push_back({0, static_cast<uint16_t>(4 * i), D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD,
                        static_cast<uint8_t>(i)});
  }
  elements.push_back(kDspDeclEnd);
  int32_t handle = -1;
  ASSERT_TRUE(Shaders().CreateVertexDeclaration(elements.data(), handle));
  EXPECT_EQ(*Shaders().GetDeclarationElements(handle), elements);
  // Without an end element within 101, nothing is created.
  std::vector<SDspVertexElement9> endless(120, elements[0]);
  // The vector holds 120 elements so that a search through 101 of them stays inside it.
  EXPECT_FALSE(Shaders().CreateVertexDeclaration(endless.data(), handle));
  EXPECT_EQ(handle, -1);

  const uint32_t wanted[4] = {0x20801, 0xC, 0xFFFF, 0xFFFF};  // past the count: not part of the key
  const uint32_t formats[4] = {0x20801, 0xC, 0x1, 0x2};
  int32_t a = -1, b = -1, c = -1;
  ASSERT_TRUE(display.Main().GetVertexDeclaration(wanted, formats, 2, a));
  const uint32_t otherWanted[4] = {0x20801, 0xC, 0, 0};
  const uint32_t otherFormats[4] = {0x20801, 0xC, 0, 0};
  // The first two entries of each array match those above, so the cached declaration is returned
  // although the rest differ.
  ASSERT_TRUE(display.Main().GetVertexDeclaration(otherWanted, otherFormats, 2, b));
  EXPECT_EQ(a, b);
  // The same arrays with a count of 1 make another key, so a second declaration is built.
  ASSERT_TRUE(display.Main().GetVertexDeclaration(wanted, formats, 1, c));
  EXPECT_NE(a, c);
  // The three calls are the 30-element list, a and c. The endless list was refused before reaching
  // the device, and b came from the cache.
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::CreateVertexDeclaration), 3u);
  // The arrays hold four entries, so a count of 5 has to be refused before a fifth is read.
  EXPECT_FALSE(display.Main().GetVertexDeclaration(wanted, formats, 5, c));

  EXPECT_TRUE(Shaders().SetVertexDeclaration(display.Device(), a));
  EXPECT_TRUE(Shaders().SetVertexDeclaration(display.Device(), a));  // bound already: not sent again
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::SetVertexDeclaration), 1u);
  EXPECT_EQ(display.Device()->GetState().declaration, *Shaders().GetDeclarationElements(a));
}

TEST_F(DspBufferDX9, ShadersAreBoundOnlyWhenTheHandleChanges) {
  const uint32_t held = SDspFrameStats::Get()->shaders;  // the post effects' programs
  int32_t vs = -1, ps = -1;
  ASSERT_TRUE(Shaders().CreateVertexShader(vs, {"Standard", EDspShaderStage::Vertex, {"SKINNED"}, {}}));
  ASSERT_TRUE(Shaders().CreatePixelShader(ps, {"Standard", EDspShaderStage::Pixel, {}, {}}));
  EXPECT_FALSE(Shaders().BindVertexShader(ps));  // a pixel shader is no vertex shader
  EXPECT_TRUE(Shaders().BindVertexShader(vs));
  EXPECT_TRUE(Shaders().BindVertexShader(vs));
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::SetVertexShader), 1u);
  // Dropping the remembered handle makes the next bind of the same shader go to the device again,
  // as it must whenever the device's state may have changed without the manager.
  Shaders().ForgetBindings();
  EXPECT_TRUE(Shaders().BindVertexShader(vs));
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::SetVertexShader), 2u);
  ASSERT_TRUE(display.Device()->GetState().vertexProgram.has_value());
  EXPECT_EQ(display.Device()->GetState().vertexProgram->defines, std::vector<std::string>{"SKINNED"});
  EXPECT_EQ(SDspFrameStats::Get()->shaders, held + 2u);
  Shaders().ReleaseShader(vs);
  EXPECT_EQ(SDspFrameStats::Get()->shaders, held + 1u);

  // A program record the device cannot make is reported.
  EXPECT_FALSE(Shaders().CreatePixelShader(ps, {"", EDspShaderStage::Pixel, {}, {}}));
  EXPECT_EQ(display.Boxes().size(), 1u);

  // A wrapper is valid only if the stage in its record fits its own kind. The pixel record suits
  // this one and makes the vertex wrapper below invalid.
  CDspPixelShaderDX9 wrapper(display.Device(), {"Shadow", EDspShaderStage::Pixel, {"MASKED"}, {}});
  ASSERT_TRUE(wrapper.IsValid());
  wrapper.Set(display.Device());
  EXPECT_EQ(display.Device()->GetState().pixelProgram->family, "Shadow");
  CDspVertexShaderDX9 broken(display.Device(), {"Shadow", EDspShaderStage::Pixel, {}, {}});
  EXPECT_FALSE(broken.IsValid());
  broken.Set(display.Device());  // leaves the device as it was
  // These are still the two calls from the binds above, so Set on the invalid wrapper sent
  // nothing.
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::SetVertexShader), 2u);
}
