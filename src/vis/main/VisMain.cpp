#include "vis/main/VisMain.h"
#include "vis/base/VisSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "base/DbgProfiler.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdSpatialQuery.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogClock.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "mtl/MtlWaterParameters.h"
#include "script/ScriptMain.h"
#include "snd/SndMain.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/camera/VisCameraController.h"
#include "vis/base/VisContent.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisPostEffects.h"
#include "vis/base/VisManager.h"
#include "vis/sound/VisSound.h"
#include "vis/base/VisTime.h"
#include "vis/main/VisWorldBuild.h"
#include "vis/main/VisFigureTwins.h"
#include "vis/overlay/VisConstructionRallyPoint.h"
#include "vis/object/VisImpostor.h"
#include "vis/render/VisRenderGameOps.h"
#include "vis/render/VisFOW.h"
#include "vis/render/VisRenderState.h"
#include "dsp/DspBaseMain.h"
#include "dsp/drw/DrwNode.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisOcean.h"
#include "vis/view/VisTerrain.h"

namespace {

// The manager's overlay switches; a visual main runs with a manager (its
// constructor makes one), so `scratch` only takes the change of one gone
// early.
SVisOverlaySwitches& OverlayToEdit(SVisOverlaySwitches& scratch) {
  SVisSettings* settings = VisEditSettings();
  return settings ? settings->overlay : scratch;
}

void NoteCameraKind(const CVisCameraController* camera) {
  if (!camera) return;
  if (SVisSettings* settings = VisEditSettings()) settings->cameraKind = camera->GetKind();
}

void SetBit(uint32_t& flags, uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

// The user's settings (made on first use, as every engine service).
CConfig* Config() { return CConfig::Instance(); }

int32_t ConfigInt(const char* key, int32_t def) {
  CConfig* c = Config();
  return c ? c->GetInt("VisMain", key, def) : def;
}
uint32_t ConfigUInt(const char* key, uint32_t def) {
  CConfig* c = Config();
  return c ? c->GetUInt("VisMain", key, def) : def;
}
float ConfigFloat(const char* key, float def) {
  CConfig* c = Config();
  return c ? c->GetFloat("VisMain", key, def) : def;
}

// The visual random generator's seed: fixed, so that two runs of one game
// render alike.
constexpr uint32_t kVisualSeed = 0x56495331u;

}  // namespace

void CVisMain::SetDisplaySettings(IVisDisplaySettings* display) { CVisDisplaySettings::Install(display); }
IVisDisplaySettings* CVisMain::GetDisplaySettings() { return CVisDisplaySettings::Get(); }

CVisMain::CVisMain(CLogGameStart* game, CSndMain* sound, CLogCheckBattleAnalyser* analyser, CUIFontManager* fonts,
                   ProgressCallback progress)
    : m_game(game), m_sound(sound), m_analyser(analyser), m_progress(std::move(progress)), m_random(kVisualSeed) {
  if (!CVisTime::Instance())
    throw std::logic_error("CGUIGameWidget::InitGameWidgetControl() CVisTime is not initialized.");
  // 2-3: the manager (the pre-game's, or one of our own).
  CVisManager* manager = CVisManager::Instance();
  if (!manager) {
    manager = CVisManager::CreateInstance();
    m_ownsManager = 1;
  }
  CLogTypeBase* session = GetLogType();
  manager->Attach(this, this, session ? session->GetCmdSender() : nullptr);
  manager->SetFontManager(fonts);
  manager->ResetForNewWorld();
  // 4: the scene.
  SVisSceneSettings settings;
  for (int k = 0; k < 3; ++k) {
    settings.bounds[k] = viscontent::kSceneMin[k];
    settings.bounds[3 + k] = viscontent::kSceneMax[k];
  }
  settings.environmentMaps = settings.fogEnvironmentMap = settings.depthMap = 1;
  m_scene = std::make_unique<CVisScene>(settings);
  m_scene->SetRoomContext(manager, this);
  // 5-6.
  EditorModeSet(nullptr);
  CVisTime::Instance()->Reset();
  if (CGdMain* main = GetGdMain()) CVisTime::Instance()->SetDayTimeSource(&main->GetTriggerManager());
  // 7.
  if (CConfig* config = Config()) {
    config->AddListener(this, "CVisMain::CVisMain (config)");
    m_configListening = 1;
  }
  // 8: sky and wind with the render state.
  m_render = std::make_unique<CVisRenderState>(*this);
  if (CVisRenderGameOps* ops = m_render->GetOps()) {
    ops->SetImpostorDraw([this](CDspView* view, const SDspDrawParams& params) {
      // Only impostors enter the set.
      for (const std::unique_ptr<CDrwNode>& node : m_impostors)
        if (auto* impostor = dynamic_cast<CVisImpostor*>(node.get())) impostor->Render(view, params);
    });
  }
  // 9: the shared water looks, from their defaults and the file. A file
  // that cannot be read is logged; the defaults stay.
  {
    CMtlWaterParameters* water = CMtlWaterParameters::Instance();
    water->ResetToDefaults();
    try {
      water->Load(CMtlWaterParameters::kPath);
    } catch (const std::exception& e) {
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "VIS", "%s", e.what());
    }
    water->NotifyListeners();
  }
  // 10: the world sound layer.
  {
    SVisSoundContext context;
    context.sound = m_sound;
    context.game = GetGdMain();
    context.scene = m_scene.get();
    context.analyser = m_analyser;
    CLogTypeBase* session = GetLogType();
    CLogCmdSender* sender = session ? session->GetCmdSender() : nullptr;
    context.localPlayer = sender ? dynamic_cast<CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr;
    if (context.game) context.gameMode = context.game->GetGameSettings().GetGameMode();
    // Its plug-ins join the sound system only once loading has finished
    // (RegisterSoundPlugins): the load screen plays the menu's music alone.
    CreateVisSound(context);
  }
  // 11.
  if (CGdMain* main = GetGdMain()) main->GetIdAdministration().AddListener(this, "CVisMain::CVisMain");
  // 12.
  m_terrainDisplayMode = 0;
  ReadOptionsAtConstruction();
  // 13.
  VisInstallFigureTwins();
  InstallEffects();
  BuildWorld();
  m_interface = std::make_unique<CVisInterfaceServices>(*this);
  // The grid marker views exist only for an editor source.
  if (m_editorSource) m_interface->CreateGridMarkerViews();
  // 14.
  m_terrainAnisotropy = ConfigUInt("OptionTerrainTextureAnisotropy", 4);
  if (m_terrainView) m_terrainView->SetAnisotropy(m_terrainAnisotropy);
  // 15.
  SetFOWDisplayFlag(m_fowEnabled != 0, true);
  // 16.
  manager->PurgeUnusedResources();
  // 17.
  if (CScriptMain* script = ScriptGetMain()) {
    script->AddListener(this, "CVisMain::CVisMain (script)");
    m_scriptListening = 1;
  }
  // 18: the lighting configuration.
  ReloadLightingConfiguration();
  // 19.
  CreateScreenTargets();
}

std::string CVisMain::GetDebugText() const {
  const CVisManager* manager = CVisManager::Instance();
  std::ostringstream out;
  out << "VIS MAIN DEBUG\nvisuals:" << (manager ? manager->GetVisualCount() : 0) << "\nimpostors:" << m_impostors.size()
      << "\nterrain mode:" << m_terrainDisplayMode << "\ndebug mode:" << m_debugMode;
  return out.str();
}

CVisMain::~CVisMain() {
  CVisManager* manager = CVisManager::Instance();
  // The interface's nodes (preview, way points, goto effects, grid markers)
  // stand in the scene and listen to the world: they go first.
  m_interface.reset();
  // 1-2: the impostors and every registered twin.
  m_impostors.clear();
  if (manager) manager->DeleteAllVisuals();
  VisDeleteReleasedRallyPoints();
  // 3: the sky (and the fog of war, which waits for its task).
  m_render.reset();
  // 4.
  if (CGdMain* main = GetGdMain()) main->GetIdAdministration().RemoveListener(this);
  // 6-7: the world sound layer, the terrain view and the ocean (which the
  // scene forgets first).
  DestroyVisSound();
  m_terrainView.reset();
  if (m_scene) m_scene->SetDefaultWater(nullptr);
  m_ocean.reset();
  // 10.
  if (m_ownsClock) CVisTime::DestroyInstance();
  // 12: the manager, when it is ours; otherwise it forgets us.
  if (manager) {
    manager->ClearFxNodes(false);
    manager->Detach(this);
    m_scene->SetRoomContext(nullptr, nullptr);
    if (m_ownsManager) CVisManager::DestroyInstance();
  }
  if (CVisTime* clock = CVisTime::Instance()) clock->SetDayTimeSource(nullptr);
  // 14.
  if (m_configListening && Config()) Config()->RemoveListener(this);
  if (m_scriptListening)
    if (CScriptMain* script = ScriptGetMain()) script->RemoveListener(this);
  UninstallEffects();
  // 15: the scene, after every node that was in it.
  m_scene.reset();
}

CLogTypeBase* CVisMain::GetLogType() const { return m_game ? &m_game->GetSession() : nullptr; }

CGdMain* CVisMain::GetGdMain() const {
  CLogTypeBase* session = GetLogType();
  return session ? session->GetGdMain() : nullptr;
}

void CVisMain::RegisterSoundPlugins() {
  if (!m_sound) return;
  if (CVisSound* sound = GetVisSound()) sound->AddPluginsToSoundSystem();
}

void CVisMain::Update() {
  if (!m_game) return;
  CDbgProfileScope sample(kDbgProfVisUpdate);
  m_game->Tick();
  CLogTriggerBase& trigger = m_game->GetTrigger();
  float start = 0.0f, rate = 10.0f;
  trigger.GetTiming(start, rate);
  if (CVisTime* clock = CVisTime::Instance())
    clock->Update(trigger.GetClock().GetTime(), trigger.GetStep(), start, rate);
}

void CVisMain::PrepareFrame(CVisCameraController* camera) {
  NoteCameraKind(camera);
  UpdateFade();
  if (CVisManager* manager = CVisManager::Instance()) manager->ExpireFxNodes();
  // 10: the listener follows the camera while sound plays.
  if (camera && m_sound && m_sound->IsStarted())
    if (CVisSound* sound = GetVisSound()) {
      sound->UpdateListener(*camera);
      // Stored after the listener: the plug-ins read last frame's point.
      sound->UpdateAvatarPoint();
    }
  // The back buffer may have changed size since the last frame.
  CreateScreenTargets();
  if (m_render) m_render->PrepareFrame(camera);
}

void CVisMain::UpdateFade() {
  if (!m_fadeIn) return;
  constexpr float kFadeInSeconds = 1.0f;
  const CVisTime* clock = CVisTime::Instance();
  const float now = clock ? clock->GetTime() : 0.0f;
  if (m_fadeStart < 0.0f) m_fadeStart = now;
  m_fadeCover = std::clamp(1.0f - (now - m_fadeStart) / kFadeInSeconds, 0.0f, 1.0f);
  // Without a clock the picture is simply there.
  if (m_fadeCover <= 0.0f || !clock) {
    m_fadeCover = 0.0f;
    m_fadeIn = 0;
  }
}

void CVisMain::Render(CVisCameraController* camera, uint32_t /*flag*/) {
  RenderScene(camera);
  if (m_render) m_render->DrawDebugOverlay(camera);
}

void CVisMain::RenderScene(CVisCameraController* camera) {
  CDbgProfileScope sample(kDbgProfVisRender);
  NoteCameraKind(camera);
  // The frame's passes; without them the terrain alone through the view.
  if (m_render) m_render->Render(camera);
  else if (camera && camera->GetView() && m_terrainView) m_terrainView->DrawFrame(*camera->GetView());
}

// --- options ---

void CVisMain::ReadOptionsAtConstruction() {
  SVisOverlaySwitches scratch;
  SVisOverlaySwitches& overlay = OverlayToEdit(scratch);
  SVisRenderSettings s = CVisDisplaySettings::Get()->GetRenderSettings();
  SetBit(s.flags, kVisFlagShadowMap, ConfigInt("OptionShadowMap", 1) != 0);
  s.shadowMapFilter = ConfigUInt("OptionShadowMapFilter", 0);
  SetBit(s.flags, kVisFlagLighting, ConfigInt("OptionLighting", 1) != 0);
  SetBit(s.flags, kVisFlagFog, ConfigInt("OptionFog", 1) != 0);
  SetBit(s.flags, kVisFlagShadowObjects, ConfigInt("OptionShadowObjects", 0) != 0);
  s.textureSizeBias = ConfigFloat("OptionTextureSizeBias", -1.0f);
  SetBit(s.flags, kVisFlagFOWDisplay, false);
  s.waterQuality = ConfigUInt("OptionWaterQuality", 2);
  SetBit(s.flags, kVisFlagAutoExposure, ConfigInt("OptionEnableAutoExposure", 1) != 0);
  s.flags |= kVisFlagGlow;
  SetBit(s.flags, kVisFlagSkyDome, ConfigInt("OptionEnableSkydome", 1) != 0);
  SetBit(s.flags, kVisFlagGrass, ConfigInt("OptionEnableGrass", 1) != 0);
  m_cullFilter[0] = ConfigFloat("FilterMaxDistance", 100.0f);
  // The key counts only beside the debug switch file.
  m_debugMode = VisDebugSwitchOn() && ConfigInt("debugmode", 0) != 0 ? 1 : 0;
  if (m_debugMode) {
    m_cullFilter[1] = ConfigFloat("FilterMinScreenArea", 0.0005f);
    m_cullFilter[2] = ConfigFloat("FilterMinScreenAreaMinDistance", 50.0f);
  }
  overlay.healthbars = ConfigInt("OptionRenderHealthbars", 1) != 0;
  overlay.donuts = ConfigInt("OptionRenderDonuts", 1) != 0;
  overlay.digits = ConfigInt("OptionRenderDigits", 0) != 0;
  overlay.figureDamageDigits = ConfigInt("OptionRenderFigureDamageDigits", 0) != 0;
  overlay.buildingDeliverDigits = ConfigInt("OptionRenderBuildingDeliverDigits", 0) != 0;
  m_autoLighting = ConfigInt("OptionAutoLighting", 1) != 0;
  m_flatShades = ConfigInt("OptionEnableFlatshades", 1) != 0;
  overlay.fxCache = m_debugMode ? (ConfigInt("OptionEnableFXCache", 1) != 0) : 1;
  m_fowEnabled = m_editorSource == nullptr;
  if (m_debugMode) m_fowEnabled = ConfigInt("OptionEnableFOW", 1) != 0 && m_editorSource == nullptr;
  CVisDisplaySettings::Get()->ApplyRenderSettings(s);
  CVisDisplaySettings::Get()->SetGamma(ConfigFloat("OptionGama", 1.0f));
}

void CVisMain::ApplyKey(const std::string& key, float f, int32_t i, uint32_t u, SVisRenderSettings& s) {
  SVisOverlaySwitches scratch;
  SVisOverlaySwitches& overlay = OverlayToEdit(scratch);
  if (key == "OptionShadowMap") SetBit(s.flags, kVisFlagShadowMap, i != 0);
  else if (key == "OptionShadowMapFilter") s.shadowMapFilter = u;
  else if (key == "OptionLighting") SetBit(s.flags, kVisFlagLighting, i != 0);
  else if (key == "OptionFog") SetBit(s.flags, kVisFlagFog, i != 0);
  else if (key == "OptionShadowObjects") SetBit(s.flags, kVisFlagShadowObjects, i != 0);
  else if (key == "OptionTextureSizeBias") s.textureSizeBias = f;
  else if (key == "OptionWaterQuality") s.waterQuality = u;
  else if (key == "OptionEnableAutoExposure") SetBit(s.flags, kVisFlagAutoExposure, i != 0);
  else if (key == "OptionEnableGlow") s.flags |= kVisFlagGlow;
  else if (key == "OptionEnableSkydome") SetBit(s.flags, kVisFlagSkyDome, i != 0);
  else if (key == "OptionEnableGrass") SetBit(s.flags, kVisFlagGrass, i != 0);
  else if (key == "FilterMaxDistance") m_cullFilter[0] = f;
  else if (key == "OptionRenderHealthbars") overlay.healthbars = i != 0;
  else if (key == "OptionRenderDonuts") overlay.donuts = i != 0;
  else if (key == "OptionRenderDigits") overlay.digits = i != 0;
  else if (key == "OptionRenderFigureDamageDigits") overlay.figureDamageDigits = i != 0;
  else if (key == "OptionRenderBuildingDeliverDigits") overlay.buildingDeliverDigits = i != 0;
  else if (key == "OptionEnableFlatshades") m_flatShades = i != 0;
  else if (key == "OptionAutoLighting") m_autoLighting = i != 0;
  else if (key == "OptionTerrainTextureAnisotropy") {
    m_terrainAnisotropy = u;
    if (m_terrainView) m_terrainView->SetAnisotropy(u);
  } else if (key == "ShowTerrainTransition") {
    m_terrainTransition = i != 0;
    if (m_terrainView) m_terrainView->SetTransition(i != 0);
  } else if (key == "OptionFOWInterval") {
    // Only a change reaches the view; a view made anew starts at its own
    // half second, so the value is not kept here.
    if (CVisFOW* fow = m_render ? m_render->GetFOW() : nullptr) fow->SetInterval(f);
  }
  else if (key == "OptionSharpenFilter") m_sharpenFilter = f;
  else if (key == "OptionGama") CVisDisplaySettings::Get()->SetGamma(f);
}

void CVisMain::ApplyOption(const std::string& key, const SConfigValue& value) {
  SVisRenderSettings s = CVisDisplaySettings::Get()->GetRenderSettings();
  ApplyKey(key, value.floatValue, value.intValue, value.uintValue, s);
  CVisDisplaySettings::Get()->ApplyRenderSettings(s);
  if (m_terrainView) m_terrainView->SetGrassFlag((CVisDisplaySettings::Get()->GetRenderSettings().flags & kVisFlagGrass) != 0);
  if (key == "OptionTextureSizeBias") CVisDisplaySettings::Get()->ReloadAllTextures();
}

void CVisMain::SetOption(const std::string& key, const std::string& value) {
  // Floats for the float keys, integers for the others, as atof and atoi read
  // them (a text that is no number gives 0).
  SConfigValue v;
  v.floatValue = static_cast<float>(std::atof(value.c_str()));
  v.intValue = std::atoi(value.c_str());
  v.uintValue = static_cast<uint32_t>(v.intValue);
  v.stringValue = value;
  ApplyOption(key, v);
}

void CVisMain::OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) {
  if (section == "VisMain") ApplyOption(key, value);
}

void CVisMain::SetFog(bool enable, bool force) {
  if (enable && ConfigInt("OptionFog", 1) == 0 && !force) return;
  SVisRenderSettings s = CVisDisplaySettings::Get()->GetRenderSettings();
  SetBit(s.flags, kVisFlagFog, enable);
  CVisDisplaySettings::Get()->ApplyRenderSettings(s);
}

void CVisMain::SetFOWDisplayFlag(bool flag, bool remember) {
  if (!m_render || !m_render->SetFOWShown(flag, remember)) return;
  // Also before the fog-of-war view exists (it takes the remembered state).
  SVisRenderSettings s = CVisDisplaySettings::Get()->GetRenderSettings();
  SetBit(s.flags, kVisFlagFOWDisplay, flag);
  CVisDisplaySettings::Get()->ApplyRenderSettings(s);
}

bool CVisMain::IsFOWDisplayFlagSet() const { return (CVisDisplaySettings::Get()->GetRenderSettings().flags & kVisFlagFOWDisplay) != 0; }

void CVisMain::CycleTerrainDisplayMode() {
  m_terrainDisplayMode = (m_terrainDisplayMode + 1) % 3;
  if (m_terrainView) m_terrainView->SetDisplayMode(m_terrainDisplayMode);
  m_oceanExtraPass = m_terrainDisplayMode != 0 ? 1 : 0;
  if (m_ocean) m_ocean->SetExtraPass(m_oceanExtraPass != 0);
}

float CVisMain::GetWaterLevel() const { return m_ocean ? m_ocean->GetWaterLevel() : 0.0f; }

uint32_t CVisMain::GetTeamColor(uint32_t index) const {
  const CVisManager* manager = CVisManager::Instance();
  return manager ? manager->GetTeamColor(index, true) : CVisManager::kUnsetColor;
}

void CVisMain::CreateScreenTargets() {
  // Scene target, five post-effect targets, two depth targets at the back
  // buffer's size. The device's targets come with the render passes; a
  // window resize or a new display mode makes those that exist anew.
  uint32_t width = 0, height = 0;
  CVisDisplaySettings::Get()->GetBackBufferSize(width, height);
  if (m_screenTargetCount == 8 && width == m_screenWidth && height == m_screenHeight) return;
  m_screenWidth = width;
  m_screenHeight = height;
  m_screenTargetCount = 8;
  if (m_render) m_render->ResizeScreenTargets(width, height);
}

// --- savegame ---

void CVisMain::SaveState(CBaseStreamOutput& out, uint32_t /*mode*/) {
  StreamWrite<uint8_t>(out, 1);
  if (m_render) {
    m_render->SaveFOW(out);
    m_render->SaveCoverage(out);
  }
}

void CVisMain::LoadState(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) throw std::runtime_error("CVisMain::LoadState: unknown version " + std::to_string(version));
  if (m_render) {
    m_render->LoadFOW(in, version);
    m_render->LoadCoverage(in);
  }
  if (CVisSound* sound = GetVisSound()) sound->ResumeMusicPlugins();
}

void CVisMain::EditorModeSet(void* source) {
  m_editorSource = source;
  if (source && !CVisTime::Instance()) {
    CVisTime::CreateInstance(1);
    m_ownsClock = 1;
  }
}

// --- script requests ---

void CVisMain::OnCutSceneBegin(const std::string& /*music*/) {
  SVisOverlaySwitches scratch;
  SVisOverlaySwitches& overlay = OverlayToEdit(scratch);
  overlay.healthbars = 0;
  overlay.donuts = 0;
  overlay.digits = 0;
}

void CVisMain::OnCutSceneEnd() {
  SVisOverlaySwitches scratch;
  SVisOverlaySwitches& overlay = OverlayToEdit(scratch);
  overlay.healthbars = ConfigInt("OptionRenderHealthbars", 1) != 0;
  overlay.donuts = ConfigInt("OptionRenderDonuts", 1) != 0;
  overlay.digits = ConfigInt("OptionRenderDigits", 0) != 0;
  if (CVisSound* sound = GetVisSound()) sound->ResumeMusicPlugins();
}

void CVisMain::OnStartEffect(const std::string& tag, const std::string& file, uint32_t atPosition) {
  if (file.empty()) return;
  // At the tagged entity's place: a node of its own (VisMainEffects.cpp);
  // on its visual: the manager remembers the endless ones under the tag.
  if (atPosition) StartEffectAtTag(tag, file);
  else if (CVisManager* manager = CVisManager::Instance()) manager->AddNamedEffect(tag, file);
}

void CVisMain::OnStopEffect(const std::string& tag) {
  if (CVisManager* manager = CVisManager::Instance()) manager->RemoveNamedEffects(tag);
}

void CVisMain::OnDialogBegin(const std::string& /*playerTag*/, const std::string& /*npcTag*/) {
  SVisOverlaySwitches scratch;
  SVisOverlaySwitches& overlay = OverlayToEdit(scratch);
  overlay.digits = 0;
}

void CVisMain::OnDialogRequestEnd(const std::string& /*playerTag*/, const std::string& /*npcTag*/) {
  SVisOverlaySwitches scratch;
  SVisOverlaySwitches& overlay = OverlayToEdit(scratch);
  overlay.digits = 1;
}

void CVisMain::OnAddCameraTake(const std::string& /*take*/, const std::string& sourceTag,
                               const std::string& /*targetTag*/) {
  if (SVisSettings* settings = VisEditSettingsOf(GetScene())) VisSetFocusFromTakeSource(settings->focus, sourceTag.c_str());
}

void CVisMain::OnFigureRenderOnlyUnhide() {
  if (const CVisManager* manager = CVisManager::Instance())
    for (const auto& [ref, visual] : manager->GetVisuals()) visual->AddFlags(1);
}
