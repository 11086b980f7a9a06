/*
 * Opens a device frame and a colour scene on construction and closes them on destruction, so a
 * test can render a material at once. Renders take view and params; what they set is read back
 * from state or from the device's pixel program, so it must be read while the fixture lives.
 */
#pragma once
// The effect materials' test frame: one back-buffer view over the recorder,
// a folder with a texture file, the materials registered, a scene context.

#include <array>
#include <bit>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlRegister.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestImages.h"
#include "content/DspTestMaterials.h"
#include "support/DspTestRecordDisplay.h"
#include "content/TempFolder.h"


struct SMtlFixture {
  CTestRecordDisplay display;
  CDspView* view = nullptr;
  CDspRenderStateDX9* state = nullptr;
  CTestTempFolder folder;
  SDspDrawParams params;
  SVisSceneContext scene;
  explicit SMtlFixture(uint32_t pixelModel = 0x200) {
    // The shader versions are set before the display restarts and creates its device, so that both
    // start with the requested model.
    display.Recorder().SetShaderVersions(pixelModel, pixelModel);
    display.RestartDisplay();
    EXPECT_TRUE(display.CreateDevice(800, 600));
    MtlRegisterMaterials();
    bool reset = false;
    display.Main().BeginFrame(reset);
    view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
    state = CDspRenderStateDX9::Get();
    folder.WriteFile("map.dds", TestWriteDds(STestDdsSpec{}));
    params.opacity = 1.0f;
    // This points into the fixture itself, so a copy would still refer to the first fixture's
    // scene.
    params.scene = &scene;
  }
  ~SMtlFixture() {
    view->EndScene();
    display.Main().EndFrame();
  }
  std::string Map() const { return folder / "map.dds"; }
  std::unique_ptr<CDspMaterial> Read(uint16_t code, const STestMaterialRecord& record) {
    const std::string bytes = TestWriteMaterialRecord(record, code);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    return CDspMaterial::CreateFromStream(in);
  }
  // Joins the program's family and its defines in their order, leaving out those that begin with
  // MB_MODEL or REG_; empty when no pixel program is set.
  std::string PixelClass() const {
    const auto& p = display.Device()->GetState().pixelProgram;
    if (!p) return "";
    std::string name = p->family;
    for (const std::string& d : p->defines) {
      if (d.rfind("MB_MODEL", 0) != 0 && d.rfind("REG_", 0) != 0) name += " " + d;
    }
    return name;
  }
  std::array<float, 4> Pixel(uint32_t reg) const {
    return {state->pixelConstants[reg][0], state->pixelConstants[reg][1], state->pixelConstants[reg][2],
            state->pixelConstants[reg][3]};
  }
  std::array<float, 4> Vertex(uint32_t reg) const {
    return {state->vertexConstants[reg][0], state->vertexConstants[reg][1], state->vertexConstants[reg][2],
            state->vertexConstants[reg][3]};
  }
};

// Stores the float's bit pattern, not its rounded value: -0.5f becomes 0xBF000000.
inline SDspMaterialScalar MtlScalar(float v) { return {0, std::bit_cast<uint32_t>(v)}; }

