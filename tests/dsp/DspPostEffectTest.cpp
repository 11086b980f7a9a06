/*
 * Checks how effect text is parsed, how a parsed effect drives a recording device, and how the
 * display main loads the nine effect files. Good and malformed texts come from one set of standard
 * effects, which a test can edit in memory and write back to text for CDspPostEffect::Parse.
 * Drawing needs a fixed order: device, frame, view scene, programs, technique, then Begin,
 * BeginPass, draw, EndPass and End. The loading test swaps the global message box and works in a
 * temporary folder, so that relative paths such as shader/BW.fx resolve there.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/DbgLogger.h"
#include "content/DspPostEffectFiles.h"
#include "content/TempFolder.h"
#include "dsp/DspTexture.h"
#include "platform/display/DspPixelFormat.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspPostEffect.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "platform/MessageBox.h"
#include "platform/display/DspRecordDevice.h"
#include "platform/display/IDspDirect3D9.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// Turns a failed parse into its message. An empty result means Parse accepted the text, so a case
// that expects an error then fails on the missing "fx: " prefix. Exceptions not derived from
// std::runtime_error pass through and fail the test.
std::string PostEffectError(const std::string& text) {
  try {
    CDspPostEffect::Parse(text, "fx");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// The standard blur with one change made by `edit`.
std::string EditedBlur(const std::function<void(STestPostEffect&)>& edit) {
  // Index 3 is the horizontal blur. The local copy keeps one edit from leaking into the next case.
  // The edits rely on its layout: parameter 0 is the texture g_Horztexture with its stage in
  // attribute 1, and parameter 1 is the float pixelWidth with register and value in attributes 1
  // and 2.
  STestPostEffect effect = TestStandardPostEffects()[3].second;
  edit(effect);
  return TestWritePostEffect(effect);
}

// Every box is answered the way that would end the game after a failed
// assertion (as a headless run or a closed box does).
class CCancellingBoxes final : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string& caption, plat::EMessageBoxButtons buttons,
                               plat::EMessageBoxIcon) override {
    shown.push_back(caption + ": " + text);
    // The parameter hides the member of the same name, so this-> is needed to reach the vector.
    this->buttons.push_back(buttons);
    return buttons == plat::EMessageBoxButtons::Ok ? plat::EMessageBoxAnswer::Ok : plat::EMessageBoxAnswer::Cancel;
  }
  // Filled in step with the vector below: entry i of both belongs to the same box.
  std::vector<std::string> shown;
  std::vector<plat::EMessageBoxButtons> buttons;
};

}  // namespace

TEST(DspPostEffect, TheNineFilesHaveTheTechniquesAndParametersTheProgramSets) {
  struct Row {
    const char* file;
    const char* technique;
    std::vector<const char*> textures, floats, bools;
  };
  // The order is part of the check, since row i is compared with file i. Other tests here pick the
  // horizontal blur by its position, 3.
  const Row rows[] = {
      {"shader/dof.fx", "RenderNoLight1", {"g_texture", "g_depthtex"}, {"gTime"}, {}},
      {"shader/DownFilter.fx", "DownSample", {"g_texture"}, {}, {}},
      {"shader/UpFilter.fx", "UpSample", {"g_UPtexture"}, {}, {}},
      {"shader/HBlur.fx", "HorzTech", {"g_Horztexture"}, {"pixelWidth"}, {}},
      {"shader/VBlur.fx", "VertTech", {"g_Verttexture"}, {"pixelWidth"}, {}},
      {"shader/DOFCombine.fx",
       "DOFtech",
       {"g_Original", "g_DSblurred", "g_depthtex", "g_depthtex1"},
       {"Avatar_FocalDist", "NPC_FocalDist", "CutScene_fd"},
       {"flag", "CS_flag"}},
      {"shader/BW.fx", "RenderBlackWhite", {"g_DSblurred"}, {}, {}},
      {"shader/EdgeDetect.fx", "EdgeTech", {"g_normaltex"}, {}, {}},
      {"shader/EdgeDetectCombine.fx", "EdgeTechCombine", {"g_DepthAll", "g_Original", "g_DSblurred"}, {}, {}},
  };
  const auto files = TestStandardPostEffectFiles();
  // Fatal on a mismatch, because the loop indexes rows by the position in files and would run past
  // the array if there were more files than rows.
  ASSERT_EQ(files.size(), std::size(rows));
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(rows[i].file);
    EXPECT_EQ(files[i].first, rows[i].file);
    const auto effect = CDspPostEffect::Parse(files[i].second, files[i].first);
    EXPECT_EQ(effect->GetTechniqueByName(rows[i].technique), 0);
    // Differs from the first row's technique in the case of one letter, so a comparison that
    // ignored case would return 0 for shader/dof.fx instead of -1.
    EXPECT_EQ(effect->GetTechniqueByName("renderNoLight1"), -1);  // exact names
    // A missing parameter is reported by the EXPECT_GE and then answered as Float, which avoids
    // indexing with -1. A non-fatal check is needed because the lambda returns a value, which the
    // ASSERT macros do not allow.
    const auto kindOf = [&](const char* name) {
      const int32_t p = effect->GetParameterByName(name);
      EXPECT_GE(p, 0) << name;
      return p < 0 ? CDspPostEffect::EParameterKind::Float : effect->GetParameters()[static_cast<size_t>(p)].kind;
    };
    for (const char* t : rows[i].textures) EXPECT_EQ(kindOf(t), CDspPostEffect::EParameterKind::Texture) << t;
    for (const char* f : rows[i].floats) EXPECT_EQ(kindOf(f), CDspPostEffect::EParameterKind::Float) << f;
    for (const char* b : rows[i].bools) EXPECT_EQ(kindOf(b), CDspPostEffect::EParameterKind::Bool) << b;
  }
}

TEST(DspPostEffect, MalformedFilesEndTheReadWithTheirReason) {
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  // The explicit reference return type matters: without it the lambda would return a copy of the
  // pass and the edits below would be lost.
  const auto pass = [](STestPostEffect& e) -> STestPostEffectPass& { return e.techniques[0].passes[0]; };
  // One defect per case, mostly just past a limit: stages 16 and -1 fall outside 0 to 15, and
  // register 256 is one past 255. Registers are shared between kinds, so a Bool on register 2
  // collides with the float pixelWidth. The nul case passes its length because a plain literal
  // would end at the nul: 12 + 1 + 13 characters plus the literal's terminator make 27.
  const Case cases[] = {
      {"empty", "", "not XML"},
      {"other root", "<Effect/>", "not <PostEffect>"},
      {"no technique", "<PostEffect><Texture Name=\"a\" Stage=\"0\"/></PostEffect>", "no technique"},
      {"cut in a UTF-8 name", "<PostEffect><Texture N\xF0", "not XML"},
      {"nul byte", std::string("<PostEffect>\0</PostEffect>", 27), "not a text file"},
      {"unknown element", EditedBlur([](STestPostEffect& e) { e.parameters.push_back({"Matrix", {}}); }),
       "unknown element <Matrix>"},
      {"unknown attribute",
       EditedBlur([](STestPostEffect& e) { e.parameters[0].attributes.push_back({"Size", "2"}); }),
       "unknown attribute \"Size\""},
      {"stage 16", EditedBlur([](STestPostEffect& e) { e.parameters[0].attributes[1].second = "16"; }),
       "\"Stage\" out of range"},
      {"negative stage", EditedBlur([](STestPostEffect& e) { e.parameters[0].attributes[1].second = "-1"; }),
       "\"Stage\" out of range"},
      {"the view's register", EditedBlur([](STestPostEffect& e) { e.parameters[1].attributes[1].second = "1"; }),
       "\"Register\" out of range"},
      {"register 256", EditedBlur([](STestPostEffect& e) { e.parameters[1].attributes[1].second = "256"; }),
       "\"Register\" out of range"},
      {"value no number", EditedBlur([](STestPostEffect& e) { e.parameters[1].attributes[2].second = "1.0f"; }),
       "\"Value\" is no number"},
      {"name twice", EditedBlur([](STestPostEffect& e) { e.parameters[1].attributes[0].second = "g_Horztexture"; }),
       "parameter \"g_Horztexture\" twice"},
      {"register twice",
       EditedBlur([](STestPostEffect& e) { e.parameters.push_back({"Bool", {{"Name", "b"}, {"Register", "2"}}}); }),
       "register 2 twice"},
      {"technique twice", EditedBlur([](STestPostEffect& e) { e.techniques.push_back(e.techniques[0]); }),
       "technique \"HorzTech\" twice"},
      {"no pass", EditedBlur([](STestPostEffect& e) { e.techniques[0].passes.clear(); }), "without passes"},
      {"no pixel program", EditedBlur([&](STestPostEffect& e) { pass(e).pixelProgram = "  \n"; }),
       "<PixelProgram> is empty"},
      {"blend mode 784", EditedBlur([&](STestPostEffect& e) { pass(e).states[0].attributes[0].second = "784"; }),
       "\"Mode\" out of range"},
      {"state twice", EditedBlur([&](STestPostEffect& e) { pass(e).states.push_back(pass(e).states[1]); }),
       "<Depth> twice"},
      {"two filter codes",
       EditedBlur([&](STestPostEffect& e) { pass(e).states.back().attributes[1].second = "0x603 0x603"; }),
       "\"Filter\" needs three codes"},
      {"address code 0x506",
       EditedBlur([&](STestPostEffect& e) { pass(e).states.back().attributes[2].second = "0x502 0x502 0x506"; }),
       "\"Address\" out of range"},
      {"alpha reference 2",
       EditedBlur([&](STestPostEffect& e) { pass(e).states[3].attributes[1].second = "2"; }), "outside 0 to 1"},
      {"long program", EditedBlur([&](STestPostEffect& e) { pass(e).pixelProgram.assign(70000, 'x'); }),
       "longer than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = PostEffectError(c.text);
    // rfind with start position 0 can match only at the beginning, so this tests that the name
    // given to Parse leads the message.
    EXPECT_EQ(error.rfind("fx: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // One byte over the limit. Spaces alone would not be XML either, so the exact message also shows
  // that the size is checked before the content.
  EXPECT_EQ(PostEffectError(std::string(CDspPostEffect::kMaxFileBytes + 1, ' ')), "fx: longer than 1 MiB");
}

// Draws twice inside one pass and compares the device state recorded with the two draws, then
// looks at the cache to see what End put back.
TEST(DspPostEffect, APassSetsItsProgramsStatesAndParametersAndEndGivesTheStatesBack) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CDspBaseMainDX9& main = display.Main();
  bool reset = false;
  ASSERT_TRUE(main.BeginFrame(reset));
  CDspView* view = main.CreateView("main", nullptr, 0);
  // The recorder refuses draws outside a scene, so the scene has to be open before the effect is
  // used.
  ASSERT_TRUE(view->BeginScene(kDspPassColor));

  auto effect = CDspPostEffect::Parse(TestStandardPostEffectFiles()[3].second, "HBlur");
  ASSERT_TRUE(effect->CreatePrograms());
  CDspRendertargetTexture target(64, 64, kDspPfX8R8G8B8, 0x480);
  EXPECT_TRUE(effect->SetTexture("g_Horztexture", target.GetHandle()));
  EXPECT_TRUE(effect->SetFloat("pixelWidth", 1.0f / 1280.0f));
  // Setters check the kind as well as the name: pixelWidth exists, but not as a Bool.
  EXPECT_FALSE(effect->SetBool("pixelWidth", true));  // a float
  EXPECT_FALSE(effect->SetFloat("nothing", 1.0f));
  EXPECT_FALSE(effect->Begin(nullptr));  // no technique yet
  ASSERT_TRUE(effect->SetTechnique(effect->GetTechniqueByName("HorzTech")));

  CDspRenderStateDX9& cache = *CDspRenderStateDX9::Get();
  // Remembered before Begin, as the pass changes the depth state (the draw below has D3DRS_ZENABLE
  // at 0) and End has to bring this value back.
  const uint32_t depthBefore = cache.depthComparison;
  uint32_t passes = 0;
  ASSERT_TRUE(effect->Begin(&passes));
  EXPECT_EQ(passes, 1u);
  // The technique has one pass, so index 1 is just out of range; the refusal must not keep
  // BeginPass(0) from working.
  EXPECT_FALSE(effect->BeginPass(1));
  ASSERT_TRUE(effect->BeginPass(0));
  // A strip of two triangles over the 800 x 600 target, with 7 floats or 28 bytes per vertex: x,
  // y, z, w, one zero field, then u and v. Corners sit at -0.5 and 799.5 because Direct3D 9 puts
  // pixel centres on whole coordinates, and the half-pixel shift lines texels up with pixels.
  const float quad[4][7] = {{799.5f, -0.5f, 0, 1, 0, 1, 0}, {799.5f, 599.5f, 0, 1, 0, 1, 1},
                            {-0.5f, -0.5f, 0, 1, 0, 0, 0}, {-0.5f, 599.5f, 0, 1, 0, 0, 1}};
  // Counted relative to this point, so draws recorded earlier in the frame do not disturb the
  // indices below.
  const size_t before = display.Device()->GetDraws().size();
  main.GetDevice()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 28);
  // Changed while the pass is open. CommitChanges carries the new value to the device for the
  // second draw, while the recorded first draw must keep 1/1280.
  effect->SetFloat("pixelWidth", 0.5f);
  effect->CommitChanges();
  main.GetDevice()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 28);
  effect->EndPass();
  effect->End();

  const auto& draws = display.Device()->GetDraws();
  ASSERT_EQ(draws.size(), before + 2);
  const SDspRecordDraw& d = draws[before];
  ASSERT_TRUE(d.state.pixelProgram.has_value());
  EXPECT_EQ(d.state.pixelProgram->family, "HorzTech");
  EXPECT_EQ(d.state.pixelProgram->source, TestStandardPostEffects()[3].second.techniques[0].passes[0].pixelProgram);
  // A single float fills the four components of its register, here register 2.
  EXPECT_EQ(d.GetPixelConstant(2), (std::array<float, 4>{1.0f / 1280, 1.0f / 1280, 1.0f / 1280, 1.0f / 1280}));
  EXPECT_EQ(draws[before + 1].GetPixelConstant(2), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_NE(d.GetTexture(0), 0u);
  EXPECT_EQ(d.GetRenderState(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(d.GetRenderState(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(d.GetSamplerState(0, D3DSAMP_ADDRESSU), 3u);   // clamp
  EXPECT_EQ(d.GetSamplerState(0, D3DSAMP_MINFILTER), 2u);  // linear
  // The states are the cache's again; the value set stays in the effect.
  EXPECT_EQ(cache.depthComparison, depthBefore);
  EXPECT_EQ(cache.stages[0].texture, -1);
  EXPECT_EQ(effect->GetParameters()[1].value, 0.5f);

  // The effect is released while its device exists, then scene and frame close in the reverse
  // order of their opening.
  effect.reset();
  view->EndScene();
  main.EndFrame();
}

TEST(DspPostEffect, TheDisplayMainLoadsTheNineFromTheWorkingFolderAndLeavesOutABadOne) {
  CTestTempFolder work;
  // Declared after the folder it points into, so it is destroyed before that folder is.
  CTestWorkingFolder cwd(work.Path());
  TestStagePostEffects(work.Path());
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CDspBaseMainDX9& main = display.Main();
  CCancellingBoxes boxes;
  plat::IPlatMessageBox* before = &plat::GetMessageBox();
  plat::SetMessageBox(&boxes);

  // The undamaged set comes first: no box may appear, and technique index 0 is expected for each
  // effect.
  main.LoadPostEffects();
  EXPECT_TRUE(boxes.shown.empty());
  for (uint32_t i = 0; i < kDspPostEffectCount; ++i) {
    const auto e = static_cast<EDspPostEffect>(i);
    ASSERT_NE(main.GetPostEffect(e), nullptr) << i;
    EXPECT_EQ(main.GetPostEffectTechnique(e), 0) << i;
  }
  EXPECT_EQ(main.GetPostEffectTimeParameter(),
            main.GetPostEffect(EDspPostEffect::DepthOfField)->GetParameterByName("gTime"));
  // The result depends on the parameter's name: the combine effect has g_depthtex1, the black and
  // white one does not.
  EXPECT_TRUE(main.SetPostEffectTexture(EDspPostEffect::DepthOfFieldCombine, 3, "g_depthtex1"));
  EXPECT_FALSE(main.SetPostEffectTexture(EDspPostEffect::BlackWhite, 3, "g_depthtex1"));

  // A missing file and a malformed one: each logged, one box names both, the
  // game goes on (an assertion answered this way ended the process), and
  // only they are absent.
  std::filesystem::remove(work / "shader/HBlur.fx");
  work.WriteFile("shader/BW.fx", "<PostEffect><Technique Name=\"RenderBlackWhite\"/></PostEffect>");
  // A device reset loads the files again, which is how the damage above takes effect. Failures are
  // listed in the order of the standard files, so the blur (3) comes before black and white (6).
  main.ResetDevice();
  // Fatal, because the next lines read entry 0 of both vectors.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.buttons[0], plat::EMessageBoxButtons::Ok);
  EXPECT_EQ(boxes.shown[0],
            "Error!: Post effects not loaded; the game runs without them.\n"
            "Stream exception: Could not open file for read (shader/HBlur.fx)\n"
            "shader/BW.fx: line 1, <Technique>: a technique without passes");
  EXPECT_EQ(main.GetPostEffect(EDspPostEffect::HorizontalBlur), nullptr);
  EXPECT_EQ(main.GetPostEffectTechnique(EDspPostEffect::HorizontalBlur), -1);
  EXPECT_EQ(main.GetPostEffect(EDspPostEffect::BlackWhite), nullptr);
  EXPECT_NE(main.GetPostEffect(EDspPostEffect::VerticalBlur), nullptr);
  EXPECT_EQ(display.CountLogLines("Post effect not loaded: shader/BW.fx: line 1, <Technique>: a technique without passes"),
            1u)
      << display.LogText();
  EXPECT_EQ(display.CountLogLines("Post effect not loaded: Stream exception: Could not open file for read (shader/HBlur.fx)"), 1u)
      << display.LogText();
  EXPECT_EQ(display.CountLogLines("Assertment failed"), 0u) << display.LogText();

  // The next reset loads them again: logged again, no second box.
  main.ResetDevice();
  // The box count stays at 1 although both files failed again, while the log count for the missing
  // file rises from 1 to 2.
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(display.CountLogLines("Post effect not loaded: Stream exception: Could not open file for read (shader/HBlur.fx)"), 2u);
  // The installed box object is local to this test, so the former one is put back before it is
  // destroyed.
  plat::SetMessageBox(before);
}
