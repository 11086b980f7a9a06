/*
 * Exercises the pixel format helpers and a Direct3D 9 style device that keeps its surfaces in
 * memory and records its calls. The helper tests need no device; the others share a fixture that
 * creates a recorder and a small device and checks at the end that the device is gone. A test
 * drives the device through its public interface, then reads results back through the recorder as
 * pixels, draw snapshots, call counts or live resource counts. Objects are reference counted, so
 * what a test creates or fetches it also releases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"

namespace {

// A recorder and a 16 x 8 windowed device on it.
class DspRecordDevice : public ::testing::Test {
 protected:
  // The fields of p not set here keep their defaults. The back buffer is kept small so that tests
  // can name single pixels. If creation fails, the fatal check stops the test body from running
  // with a null device.
  void SetUp() override {
    d3d = CDspRecordDirect3D9::Create();
    SDspPresentParameters9 p;
    p.backBufferWidth = 16;
    p.backBufferHeight = 8;
    p.backBufferFormat = D3DFMT_A8R8G8B8;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
    // The same device again, as its concrete recording type, which offers the read-back and log
    // functions that the interface lacks.
    record = d3d->GetDevice();
  }
  // The recorder reports null once the last reference to the device is gone, so a device reference
  // left behind by a test shows up here. The recorder itself is released last, as it is still
  // asked about the device.
  void TearDown() override {
    DspSafeRelease(device);
    EXPECT_EQ(d3d->GetDevice(), nullptr);
    d3d->Release();
  }
  // Rows follow each other without padding, 16 pixels wide: (7, 7) is index 7 * 16 + 7 = 119.
  // Valid only while the back buffer keeps the width chosen in SetUp, so not after a reset to
  // another size.
  uint32_t Pixel(uint32_t x, uint32_t y) const { return record->ReadBackBufferPixels()[y * 16 + x]; }

  CDspRecordDirect3D9* d3d = nullptr;
  // Holds the reference that TearDown gives up.
  IDspDevice9* device = nullptr;
  // Borrowed from the recorder and not released; it dies with the device.
  CDspRecordDevice* record = nullptr;
};

}  // namespace

TEST(DspPixelFormat, PitchesAndLevelSizesFollowTheFormat) {
  struct Case {
    EDspD3DFormat format;
    uint32_t width, height;
    uint32_t pitch, rows;
    uint64_t levelSize;
  };
  // Block formats count 4 x 4 blocks, rounded up. DXT1 at 5 x 7 is 2 x 2 blocks of 8 bytes: pitch
  // 16, 2 rows, 32 bytes. DXT3 at 9 x 2 is 3 blocks of 16 bytes: pitch 48. Plain formats are not
  // padded, so five 24-bit pixels take 15 bytes. An unknown format has pitch and size 0 but still
  // reports its rows.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 3, 2, 12, 2, 24},    {D3DFMT_R8G8B8, 5, 1, 15, 1, 15},
      {D3DFMT_R5G6B5, 7, 3, 14, 3, 42},      {D3DFMT_L8, 5, 5, 5, 5, 25},
      {D3DFMT_DXT1, 5, 7, 16, 2, 32},        {D3DFMT_DXT1, 1, 1, 8, 1, 8},
      {D3DFMT_DXT5, 4, 4, 16, 1, 16},        {D3DFMT_DXT3, 9, 2, 48, 1, 48},
      {D3DFMT_A32B32G32R32F, 2, 2, 32, 2, 64}, {D3DFMT_D16, 4, 4, 8, 4, 32},
      {D3DFMT_INDEX32, 6, 1, 24, 1, 24},     {D3DFMT_UNKNOWN, 4, 4, 0, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(DspFormatPitch(c.format, c.width), c.pitch);
    EXPECT_EQ(DspFormatRowCount(c.format, c.height), c.rows);
    EXPECT_EQ(DspFormatLevelSize(c.format, c.width, c.height), c.levelSize);
  }
  // The last argument is the depth: 4 * 4 pixels * 4 bytes * 3 slices = 192.
  EXPECT_EQ(DspFormatLevelSize(D3DFMT_A8R8G8B8, 4, 4, 3), 192u);
  // The largest side decides, depth included: 256 halves down to 1 in 9 levels, and depth 32 gives
  // 6 levels even with width and height 1.
  EXPECT_EQ(DspFullMipCount(256, 64), 9u);
  EXPECT_EQ(DspFullMipCount(1, 1, 32), 6u);
  // Halving rounds down, 5 to 2, and stops at 1. Level 40 needs care because a plain 32-bit shift
  // by 40 is undefined in C++.
  EXPECT_EQ(DspMipExtent(5, 1), 2u);
  EXPECT_EQ(DspMipExtent(5, 40), 1u);
}

TEST(DspPixelFormat, DxtBlocksDecodeColoursAndAlpha) {
  // Red and blue end points; indices 0, 1, 2, 3 in the first row.
  const uint8_t colours[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
  uint32_t px[16];
  DspDecodeDxtBlock(D3DFMT_DXT1, colours, px);
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[1], 0xFF0000FFu);
  EXPECT_EQ(px[2], 0xFFAA0055u);  // two thirds red
  EXPECT_EQ(px[3], 0xFF5500AAu);
  // The first pixel of the second row, whose index byte is 0, so it takes the first end point
  // again.
  EXPECT_EQ(px[4], 0xFFFF0000u);
  // End points in the other order: three colours and transparent black.
  const uint8_t punch[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
  DspDecodeDxtBlock(D3DFMT_DXT1, punch, px);
  EXPECT_EQ(px[2], 0xFF7F007Fu);
  EXPECT_EQ(px[3], 0x00000000u);

  // Alpha is four bits per pixel, low nibble first: 0x0F and 0xF0 give 15, 0, 0, 15, and 15 widens
  // to 255. The colour block follows at byte 8.
  uint8_t dxt3[16] = {0x0F, 0xF0};
  std::memcpy(dxt3 + 8, colours, 8);
  DspDecodeDxtBlock(D3DFMT_DXT3, dxt3, px);
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[1] >> 24, 0u);
  EXPECT_EQ(px[2] >> 24, 0u);
  EXPECT_EQ(px[3] >> 24, 0xFFu);

  // Alpha 200 and 100, indices 0, 1, 2, 7 (eight-step ramp) in the first pixels.
  uint8_t dxt5[16] = {200, 100, 0x88, 0x0E, 0, 0, 0, 0};
  std::memcpy(dxt5 + 8, colours, 8);
  DspDecodeDxtBlock(D3DFMT_DXT5, dxt5, px);
  EXPECT_EQ(px[0] >> 24, 200u);
  EXPECT_EQ(px[1] >> 24, 100u);
  EXPECT_EQ(px[2] >> 24, (6 * 200 + 100) / 7u);
  EXPECT_EQ(px[3] >> 24, (200 + 6 * 100) / 7u);
  // The six-step ramp ends with 0 and 255.
  dxt5[0] = 10;
  dxt5[1] = 20;
  dxt5[2] = 0x06 | (0x07 << 3);
  dxt5[3] = 0;
  DspDecodeDxtBlock(D3DFMT_DXT5, dxt5, px);
  EXPECT_EQ(px[0] >> 24, 0u);
  EXPECT_EQ(px[1] >> 24, 255u);

  std::vector<uint32_t> image;
  // Two blocks for a 6 x 2 image: the second block supplies only its first two columns and both
  // blocks only two rows. Pixel 3 is the last of the red block and pixel 4 the first of the blue
  // one.
  const uint8_t two[16] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0, 0, 0, 0};
  ASSERT_TRUE(DspDecodeDxt(D3DFMT_DXT1, two, 6, 2, image));
  EXPECT_EQ(image.size(), 12u);
  EXPECT_EQ(image[3], 0xFFFF0000u);
  EXPECT_EQ(image[4], 0xFF0000FFu);
  // An uncompressed format is refused rather than copied through.
  EXPECT_FALSE(DspDecodeDxt(D3DFMT_A8R8G8B8, two, 1, 1, image));
}

TEST_F(DspRecordDevice, LocksAreRealAndDiscardGivesFreshMemory) {
  IDspTexture9* texture = nullptr;
  // Level count 0 asks for the full chain: 8, 4, 2 and 1 make 4 levels.
  ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  SDspLockedRect9 locked;
  // Left, top, right, bottom. Block formats can be locked only on 4-pixel borders, which the left
  // edge 2 violates.
  const SDspRect9 block{4, 4, 8, 8}, unaligned{2, 0, 6, 4};
  ASSERT_EQ(texture->LockRect(0, &locked, &block, 0), D3D_OK);
  // The pitch is that of the whole level, 2 blocks * 8 bytes, even though just one block is
  // locked.
  EXPECT_EQ(locked.pitch, 16);
  SDspLockedRect9 again;
  // A level can be locked once at a time, and an unlock needs a lock before it.
  EXPECT_EQ(texture->LockRect(0, &again, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->LockRect(0, &again, &unaligned, 0), D3DERR_INVALIDCALL);
  // Levels run from 0 to 3, so 4 is one past the end.
  EXPECT_EQ(texture->LockRect(4, &again, nullptr, 0), D3DERR_INVALIDCALL);
  texture->Release();

  IDspVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &buffer), D3D_OK);
  void* a = nullptr;
  void* b = nullptr;
  // Offset and size 0 lock the whole buffer, so all 64 bytes may be written.
  ASSERT_EQ(buffer->Lock(0, 0, &a, 0), D3D_OK);
  std::memset(a, 7, 64);
  buffer->Unlock();
  // D3DLOCK_NOOVERWRITE must return the same memory, since earlier contents stay in use: the
  // pointer is 16 bytes further on and the 7 written before is still there.
  ASSERT_EQ(buffer->Lock(16, 16, &b, D3DLOCK_NOOVERWRITE), D3D_OK);
  EXPECT_EQ(b, static_cast<char*>(a) + 16);
  EXPECT_EQ(*static_cast<uint8_t*>(b), 7);
  buffer->Unlock();
  ASSERT_EQ(buffer->Lock(0, 0, &b, D3DLOCK_DISCARD), D3D_OK);
  EXPECT_NE(b, a);
  buffer->Unlock();
  // 60 + 8 = 68 passes the 64 bytes; the failed call also nulls the pointer, so the old address in
  // b cannot be mistaken for a lock.
  EXPECT_EQ(buffer->Lock(60, 8, &b, 0), D3DERR_INVALIDCALL);  // past the end
  EXPECT_EQ(b, nullptr);

  // Default-pool objects must be gone before a reset.
  SDspPresentParameters9 p = record->GetPresentParameters();
  // The refused reset leaves the device in the not-reset state until a later reset succeeds, which
  // it does once the buffer is released.
  EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  buffer->Release();
  EXPECT_EQ(device->Reset(&p), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(DspRecordDevice, ClearsWriteTheViewportAndCopiesMoveMemory) {
  // Covers the left half of the 16 x 8 back buffer. A clear without rectangles stops at the
  // viewport, so column 8 keeps its 0.
  const SDspViewport9 left{0, 0, 8, 8, 0.0f, 1.0f};
  device->SetViewport(&left);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  EXPECT_EQ(Pixel(7, 7), 0xFF102030u);
  EXPECT_EQ(Pixel(8, 0), 0u);
  // Right and bottom are exclusive: columns 1 and 2 of row 1 are written, row 2 is not.
  const SDspRect9 rect{1, 1, 3, 2};
  device->Clear(1, &rect, D3DCLEAR_TARGET, 0x80FFFFFF, 1.0f, 0);
  EXPECT_EQ(Pixel(2, 1), 0x80FFFFFFu);
  EXPECT_EQ(Pixel(2, 2), 0xFF102030u);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);  // no depth surface

  IDspSurface9* depth = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(16, 8, D3DFMT_D16, 0, 0, true, &depth), D3D_OK);
  device->SetDepthStencilSurface(depth);
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
  const std::vector<uint8_t> z = record->ReadSurface(depth);
  // Two little-endian bytes per pixel. 0.5 * 65535 = 32767.5, which rounds up to 32768.
  EXPECT_EQ(z[0] | (z[1] << 8), 32768);
  EXPECT_EQ(z[8 * 2] | (z[8 * 2 + 1] << 8), 0);  // outside the viewport

  // Back buffer -> render target (scaled by nearest pixel) -> system memory.
  IDspSurface9* back = nullptr;
  IDspSurface9* target = nullptr;
  IDspSurface9* copy = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, 0, &back), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(8, 4, D3DFMT_A8R8G8B8, 0, 0, false, &target), D3D_OK);
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
  // The 16 x 8 source halves in both directions. Target pixel 1 takes source (3, 1), just right of
  // the small rectangle, and pixel 4 takes (9, 1), which lies outside the cleared viewport.
  EXPECT_EQ(device->StretchRect(back, nullptr, target, nullptr, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_EQ(device->GetRenderTargetData(back, copy), D3DERR_INVALIDCALL);  // sizes differ
  EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
  const std::vector<uint8_t> bytes = record->ReadSurface(copy);
  // Each target pixel takes the source pixel under its centre: (0, 0) <- (1, 1).
  uint32_t row[8];
  std::memcpy(row, bytes.data(), sizeof row);
  EXPECT_EQ(row[0], 0x80FFFFFFu);
  EXPECT_EQ(row[1], 0xFF102030u);
  EXPECT_EQ(row[4], 0u);
  // UpdateSurface goes from system memory to the default pool; the opposite direction is refused.
  EXPECT_EQ(device->UpdateSurface(copy, nullptr, target, nullptr), D3D_OK);
  EXPECT_EQ(device->UpdateSurface(target, nullptr, copy, nullptr), D3DERR_INVALIDCALL);
  // Gives up the test's own references, including the one that GetBackBuffer handed out.
  for (IDspSurface9* s : {back, target, copy, depth}) s->Release();
}

TEST_F(DspRecordDevice, DrawsKeepTheirStateAndCountOnlyModeKeepsNumbers) {
  IDspVertexShader9* vs = nullptr;
  ASSERT_EQ(device->CreateVertexShader({"Standard", EDspShaderStage::Vertex, {"FOG"}, {}}, &vs), D3D_OK);
  IDspTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  IDspVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  const float c3[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  device->SetVertexShader(vs);
  // Two registers from 3 on: c3 gets 1 to 4 and c4 gets 5 to 8.
  device->SetVertexShaderConstantF(3, c3, 2);
  device->SetTexture(2, texture);
  device->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetRenderState(D3DRS_CULLMODE, 2);
  device->SetStreamSource(0, vb, 32, 32);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // outside a scene
  device->BeginScene();
  EXPECT_EQ(device->Present(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);  // no indices
  // Changed after the first accepted draw, to show that a recorded draw holds a copy of the state
  // and not a view of the current one.
  device->SetRenderState(D3DRS_CULLMODE, 1);
  device->SetTexture(2, nullptr);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 3, 2), D3D_OK);
  device->EndScene();

  // The two refused draws leave no entry in the draw list.
  ASSERT_EQ(record->GetDraws().size(), 2u);
  const SDspRecordDraw& first = record->GetDraws()[0];
  EXPECT_EQ(first.state.vertexProgram->family, "Standard");
  EXPECT_EQ(first.GetVertexConstant(4), (std::array<float, 4>{5, 6, 7, 8}));
  // A constant that was not set has no value, which is distinct from a zero one.
  EXPECT_FALSE(first.GetPixelConstant(0).has_value());
  EXPECT_EQ(first.GetTexture(2), texture->GetId());
  EXPECT_EQ(first.GetSamplerState(2, D3DSAMP_MINFILTER), static_cast<uint32_t>(D3DTEXF_LINEAR));
  EXPECT_EQ(first.GetRenderState(D3DRS_CULLMODE), 2u);
  EXPECT_EQ(first.state.streams.at(0), (SDspRecordStream{vb->GetId(), 32, 32, 1}));
  const SDspRecordDraw& second = record->GetDraws()[1];
  EXPECT_EQ(second.GetTexture(2), 0u);
  EXPECT_EQ(second.GetRenderState(D3DRS_CULLMODE), 1u);
  EXPECT_EQ(second.primitiveCount, 2u);

  // Gives the back buffer a colour other than 0, so that a copy which did move pixels would show
  // in the target.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  IDspSurface9* back = nullptr;
  IDspSurface9* target = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, 0, &back), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(8, 4, D3DFMT_A8R8G8B8, 0, 0, false, &target), D3D_OK);
  record->ClearLog();
  d3d->SetCountOnly(true);
  device->BeginScene();
  for (int i = 0; i < 10; ++i) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  device->EndScene();
  // Copies are checked and counted but move no pixels.
  EXPECT_EQ(device->StretchRect(back, nullptr, target, nullptr, D3DTEXF_LINEAR), D3D_OK);
  // Copying a surface onto itself is refused, yet the call still counts, which makes 2 with the
  // one before.
  EXPECT_EQ(device->StretchRect(back, nullptr, back, nullptr, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);
  EXPECT_EQ(record->CountCalls(EDspRecordOp::StretchRect), 2u);
  for (uint8_t b : record->ReadSurface(target)) ASSERT_EQ(b, 0);
  EXPECT_TRUE(record->GetCalls().empty());
  EXPECT_TRUE(record->GetDraws().empty());
  // 3 calls before the log was cleared, one of them refused for lack of a scene, plus 10 in
  // count-only mode. Counts thus survive ClearLog, and the indexed draw is counted separately.
  EXPECT_EQ(record->CountCalls(EDspRecordOp::DrawPrimitive), 13u);
  back->Release();
  target->Release();
  // The element type is spelled out because the three pointer types differ and could not be
  // deduced as one.
  for (IDspUnknown9* o : std::initializer_list<IDspUnknown9*>{vs, texture, vb}) o->Release();
}

TEST_F(DspRecordDevice, InjectionsFailTheChosenCallsOnly) {
  // Counts creations from here on: the second fails, and the third works again without any further
  // call.
  d3d->FailResourceCreation(2);
  IDspSurface9* a = nullptr;
  IDspSurface9* b = nullptr;
  IDspSurface9* c = nullptr;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &a), D3D_OK);
  EXPECT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &b),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &c), D3D_OK);
  a->Release();
  c->Release();

  // The failure is tied to the pair of usage and format: DXT3 with the same usage and DXT5 without
  // it still succeed.
  d3d->FailCheckDeviceFormat(D3DUSAGE_QUERY_SRGBREAD, D3DFMT_DXT5);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE,
                                   D3DFMT_DXT5),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE,
                                   D3DFMT_DXT3),
            D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5), D3D_OK);

  // A lost device moves in steps. Reset fails while it is lost, MakeResettable changes the answer
  // to not-reset, and after that a reset works.
  d3d->LoseDevice();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(), D3DERR_DEVICELOST);
  SDspPresentParameters9 p = record->GetPresentParameters();
  EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
  d3d->MakeResettable();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  p.backBufferWidth = 32;
  EXPECT_EQ(device->Reset(&p), D3D_OK);
  // The reset took the new width: 32 * 8 pixels instead of 16 * 8.
  EXPECT_EQ(record->ReadBackBufferPixels().size(), 32u * 8u);

  d3d->RefuseDeviceCreation();
  IDspDevice9* second = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &second), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(second, nullptr);
  SDspAdapterIdentifier9 id;
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_EQ(id.description, "Recording device");
  EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
  SDspCaps9 caps;
  device->GetDeviceCaps(&caps);
  // The low 16 bits hold the shader version, major then minor, so 0x200 is 2.0.
  EXPECT_EQ(caps.pixelShaderVersion & 0xFFFF, 0x200u);
  EXPECT_EQ(caps.maxTextureBlendStages, 8u);
  EXPECT_STREQ(DspResultName(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
  EXPECT_STREQ(DspResultName(0x1234), "Unknown");
}

TEST_F(DspRecordDevice, CubeAndVolumeTexturesLockTheirFacesAndSlices) {
  // Compared at the end, so an object of this test that outlives its release is noticed.
  const uint32_t before = record->CountLiveResources();
  IDspVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateVolumeTexture(4, 4, 4, 0, 0, D3DFMT_L8, D3DPOOL_MANAGED, &volume), D3D_OK);
  // Depth shrinks along with width and height: 4, 2, 1 are three levels, and level 1 is 2 deep.
  EXPECT_EQ(volume->GetLevelCount(), 3u);
  SDspVolumeDesc9 desc;
  ASSERT_EQ(volume->GetLevelDesc(1, &desc), D3D_OK);
  EXPECT_EQ(desc.depth, 2u);
  SDspLockedBox9 whole, part;
  ASSERT_EQ(volume->LockBox(0, &whole, nullptr, 0), D3D_OK);
  EXPECT_EQ(whole.rowPitch, 4);
  EXPECT_EQ(whole.slicePitch, 16);
  // Slice 2, row 3, column 1, at one byte per pixel: offset 2 * 16 + 3 * 4 + 1 = 45.
  static_cast<uint8_t*>(whole.bits)[2 * 16 + 3 * 4 + 1] = 9;
  EXPECT_EQ(volume->LockBox(0, &part, nullptr, 0), D3DERR_INVALIDCALL);
  volume->UnlockBox(0);
  // Left, top, right, bottom, front, back: exactly the one pixel written above, so the returned
  // pointer must address the 9 itself.
  const SDspBox9 box{1, 3, 2, 4, 2, 3};
  ASSERT_EQ(volume->LockBox(0, &part, &box, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<uint8_t*>(part.bits), 9);
  volume->UnlockBox(0);
  // Back 5 exceeds the depth of 4.
  const SDspBox9 outside{0, 0, 4, 4, 0, 5};
  EXPECT_EQ(volume->LockBox(0, &part, &outside, 0), D3DERR_INVALIDCALL);
  volume->Release();

  IDspCubeTexture9* staging = nullptr;
  IDspCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging), D3D_OK);
  ASSERT_EQ(device->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube), D3D_OK);
  SDspLockedRect9 locked;
  ASSERT_EQ(staging->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, 0), D3D_OK);
  // Written before the next lock, which reuses the same variable and replaces its pointer.
  static_cast<uint32_t*>(locked.bits)[0] = 0xFF00FF00;
  // Faces lock apart.
  EXPECT_EQ(staging->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, &locked, nullptr, 0), D3D_OK);
  staging->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0);
  staging->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
  // Brings the system memory faces to the default-pool cube, after both face locks are released.
  EXPECT_EQ(device->UpdateTexture(staging, cube), D3D_OK);
  IDspSurface9* face = nullptr;
  ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &face), D3D_OK);
  const std::vector<uint8_t> bytes = record->ReadSurface(face);
  // In memory the pixel 0xFF00FF00 is 00 FF 00 FF: byte 1 is green and byte 3 alpha.
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(cube->GetCubeMapSurface(static_cast<EDspD3DCubeFace>(6), 0, &face), D3DERR_INVALIDCALL);
  face->Release();
  staging->Release();
  cube->Release();
  EXPECT_EQ(record->CountLiveResources(), before);
}
