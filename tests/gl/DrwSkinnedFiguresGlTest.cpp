// Two skinned figures through the whole path on llvmpipe: a display resource
// read from a container, animated mesh-file nodes posed by a clip at t =
// 0.25, the masked-colour material in two player colours, the render list
// with a sun and a point light found in the scene's object index.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/GeoTransform.h"
#include "dsp/DrwResource.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspMeshFile.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwLightSource.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "platform/display/IDspDirect3D9.h"
#include "content/DrwResourceWriter.h"
#include "support/DspTestDisplay.h"
#include "support/DspTestDrwScene.h"
#include "support/DspTestImage.h"
#include "support/DspTestImages.h"
#include "content/DspTestMaterials.h"
#include "content/DspTestSkeletons.h"
#include "content/TempFolder.h"
#include "content/TestBytes.h"

// Named apart: the GL test files share one unity source.
namespace skinned_figures {

// A column 0.5 wide and deep, 2 high, in two segments: the lower one follows
// bone 0, the upper one bone 1 (which sits at y = 1). Four sides, each face
// with its own normal; texture v runs up the column.
STestSubMesh Column() {
  STestSubMesh mesh;
  CTestBytes geometry, skin;
  std::vector<uint16_t> indices;
  const float h = 0.25f;
  const float sides[4][4] = {{-h, -h, h, -h}, {h, -h, h, h}, {h, h, -h, h}, {-h, h, -h, -h}};  // x0 z0 x1 z1
  const float normals[4][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
  uint16_t vertex = 0;
  for (int segment = 0; segment < 2; ++segment) {
    for (int side = 0; side < 4; ++side) {
      for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner == 1 || corner == 2, top = corner >= 2;
        const float x = right ? sides[side][2] : sides[side][0], z = right ? sides[side][3] : sides[side][1];
        const float y = static_cast<float>(segment) + (top ? 1.0f : 0.0f);
        geometry.F32(x).F32(y).F32(z);
        for (float n : normals[side]) geometry.F32(n);
        geometry.F32(right ? 1.0f : 0.0f).F32(y * 0.5f);
        // One influence of weight 1; every index byte names the same palette entry.
        skin.U32(0x00FF0000).U8(uint8_t(segment)).U8(uint8_t(segment)).U8(uint8_t(segment)).U8(uint8_t(segment));
      }
      // Front faces wind clockwise as seen from outside.
      for (uint16_t i : {0, 3, 2, 0, 2, 1}) indices.push_back(static_cast<uint16_t>(vertex + i));
      vertex += 4;
    }
  }
  mesh.vertexCount = vertex;
  mesh.indices = indices;
  mesh.streams = {STestSubMeshStream{0x20801, 32, {}}, STestSubMeshStream{0xC, 8, {}}};
  mesh.streams[0].bytes.assign(geometry.Bytes().begin(), geometry.Bytes().end());
  mesh.streams[1].bytes.assign(skin.Bytes().begin(), skin.Bytes().end());
  const float box[6] = {-h, 0, -h, h, 2, h};
  std::copy(std::begin(box), std::end(box), mesh.box);
  return mesh;
}

// Diffuse: a warm grey with darker bands; specular: grey, its alpha 0 (the
// player colour) on the lower half of the texture and 255 above.
uint32_t DiffusePixel(uint32_t, uint32_t, uint32_t, uint32_t y, uint32_t) {
  return (y % 4 == 0) ? 0xFF806050 : 0xFFC0A890;
}
uint32_t SpecularPixel(uint32_t, uint32_t, uint32_t, uint32_t y, uint32_t) {
  return (y < 4 ? 0x00000000u : 0xFF000000u) | 0x606060;
}

std::string Model(const CTestTempFolder& folder) {
  STestMaterialRecord material;
  material.textures = {{kDspKeyDiffuse, folder / "figure_d.dds", 0.0f},
                       {kDspKeySpecular, folder / "figure_s.dds", 0.0f}};
  STestMeshBody body;
  const float box[6] = {-0.25f, 0, -0.25f, 0.25f, 2, 0.25f};
  std::copy(std::begin(box), std::end(box), body.box);
  body.parts.push_back({Column(), TestWriteMaterialRecord(material, kDspMtlDiffuseSpecularMaskedColor)});
  STestSkSkeleton skeleton;
  skeleton.bones = {{"root", -1}, {"upper", 0, TestSkTransform({1, 0, 0}, 0.0, {0, -1, 0})}};
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", TestWriteMeshBody(body));
  w.Add(0, "CDspJointMap", WriteTestJointMap({{0, 1}}));
  w.Add(0, "CSkSkeleton", TestWriteSkSkeleton(skeleton));
  return w.Build();
}

// The upper bone bends about z from 0 to 90 degrees over the clip.
std::unique_ptr<CSkAnimation> Bend() {
  STestSkClip clip;
  STestSkTrack r;
  r.kind = 1;
  r.hash = TestSkHash("upper");
  r.keys = {STestSkKey{0.0f, TestSkQuaternion({0, 0, 1}, 0.0)},
            STestSkKey{1.0f, TestSkQuaternion({0, 0, 1}, 1.5707963)}};
  clip.interpolation = 1;
  clip.tracks.push_back(r);
  const std::string bytes = TestWriteSkClip(clip);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto animation = std::make_unique<CSkAnimation>();
  animation->Load(in, "bend");
  return animation;
}

}  // namespace skinned_figures

TEST(DrwSkinnedFigures, TwoPlayerColoursPosedAndLitMatchTheGoldenImage) {
  using namespace skinned_figures;
  CTestDisplay display(EDspDeviceKind::Gl, 256, 256);
  ASSERT_TRUE(display.CreateDevice(256, 256));
  MB2_SKIP_WITHOUT_GL(display);
  CTestTempFolder folder;
  STestDdsSpec diffuse, specular;
  diffuse.width = diffuse.height = specular.width = specular.height = 8;
  diffuse.pixels = DiffusePixel;
  specular.pixels = SpecularPixel;
  folder.WriteFile("figure_d.dds", TestWriteDds(diffuse));
  folder.WriteFile("figure_s.dds", TestWriteDds(specular));
  folder.WriteFile("figure.drs", Model(folder));
  auto resource = std::make_unique<CDrwResource>(folder / "figure.drs", 0);
  ASSERT_NE(resource->GetMeshFile(), nullptr);
  ASSERT_EQ(resource->GetMeshFile()->GetPairs().size(), 1u);
  ASSERT_NE(resource->GetSkeleton(), nullptr);

  CTestDrwScene scene;
  // Sun from the upper left front; sky and ground ambient.
  const float sun[12] = {-0.4f, 0.6f, -0.69282f, 0.8f, 0.75f, 0.7f, 0.2f, 0.22f, 0.3f, 0.08f, 0.07f, 0.05f};
  std::copy(std::begin(sun), std::end(sun), scene.directional);
  SDspPointLight glow;
  const float colour[3] = {1.0f, 0.5f, 0.2f}, position[3] = {0.0f, 0.6f, -0.9f};
  std::copy(std::begin(colour), std::end(colour), glow.color);
  std::copy(std::begin(position), std::end(position), glow.position);
  glow.range = 2.5f;
  glow.intensity = 1.5f;
  CDrwLightSourcePoint light(glow, &scene, nullptr);

  const auto clip = Bend();
  SSkAnimNode leaf{kSkNodeSampler, clip.get(), nullptr, nullptr, nullptr, 0.25f};
  float red[4], blue[4];
  CMtlDiffuseSpecularMaskedColorRuntimeData::PlayerMaskColor(0xD02020, 0.3f, red);
  CMtlDiffuseSpecularMaskedColorRuntimeData::PlayerMaskColor(0x2040E0, 0.3f, blue);
  CMtlDiffuseSpecularMaskedColorRuntimeData redData(red), blueData(blue);
  CDrwAnimatedMeshFileNode left(resource.get(), &scene, nullptr), right(resource.get(), &scene, nullptr);
  CGeoTransform at;
  at.translation = {-0.7f, 0, 0};
  left.SetLocalTransform(at);
  at.translation = {0.7f, 0, 0};
  right.SetLocalTransform(at);
  left.SetMaterialData(&redData);
  right.SetMaterialData(&blueData);
  left.GetPose()->SetAnimation(&leaf);
  right.GetPose()->SetAnimation(&leaf);

  bool reset = false;
  ASSERT_TRUE(display.Main().BeginFrame(reset));
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  ASSERT_TRUE(view->BeginScene(kDspPassColor));
  CGeoTransform camera;
  camera.translation = {0, 1.2f, -4.5f};
  view->SetPerspectiveCamera(camera, 1.6f, -1.0f);
  const float background[3] = {0.1f, 0.12f, 0.15f};
  display.Main().ClearColor(background, 1.0f);
  display.Main().ClearDepth();
  CDrwRenderList list(view);
  list.Begin(&scene, kDspPassColor);
  for (CDrwNode* n : {static_cast<CDrwNode*>(&left), static_cast<CDrwNode*>(&right)}) {
    n->UpdateTree(view, 1);
    n->UpdateWorldTransform();
    list.AddNode(n);
  }
  list.Finish(1000.0f);
  ASSERT_EQ(list.GetKeys().GetCount(), 2u);
  EXPECT_EQ(list.GetDrawParams(0).pointLightCount, 1u);
  list.RenderAll();
  view->EndScene();
  display.Main().EndFrame();
  left.GetPose()->SetAnimation(nullptr);
  right.GetPose()->SetAnimation(nullptr);

  SDspAdapterIdentifier9 id;
  display.Main().GetDirect3D()->GetAdapterIdentifier(0, 0, &id);
  MB2_EXPECT_GOLDEN(display.Capture(), "gl", "SkinnedFigures", id.description);
}
