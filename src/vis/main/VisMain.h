#pragma once
// The visual world of one running game: owns the scene, the terrain view and
// the screen targets, keeps the display's render settings in line with the
// "VisMain" options, creates the visual twins of the entities, and once a
// frame runs the game's due steps and then the visual clock. At most one
// exists; the in-game root widget creates it and deletes it before the game.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/FastRandom.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "script/ScriptMainListener.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisWorld.h"
#include "vis/camera/VisCameraShake.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CDrwNode;
class CDspView;
class CGdEntity;
class CGdFigure;
class CGdMain;
class CGdPlayerBase;
class CLogCheckBattleAnalyser;
class CLogGameStart;
class CLogTypeBase;
class CSndMain;
class CUIFontManager;
class CVisCameraController;
class CVisFigureBase;
class CVisInterfaceServices;
class CVisOcean;
class CVisRenderState;
class CVisScene;
class CVisSound;
class CVisTerrain;
struct SVisScreenshotRequest;

class CVisMain : public IVisWorld,
                 public CGdIdAdministrationListener,
                 public CConfigListener,
                 public CScriptMainListener {
 public:
  using ProgressCallback = std::function<void()>;

  // The game may be null (no session: nothing is updated). The sound system
  // and battle analyser go to the world sound layer; the font manager to the
  // visual manager for the overlays. The clock must exist.
  CVisMain(CLogGameStart* game, CSndMain* sound, CLogCheckBattleAnalyser* analyser, CUIFontManager* fonts,
           ProgressCallback progress = {});
  ~CVisMain() override;
  CVisMain(const CVisMain&) = delete;
  CVisMain& operator=(const CVisMain&) = delete;

  // The world sound layer's plug-ins to the sound system (loading has
  // finished); nothing without a sound system.
  void RegisterSoundPlugins();
  // The due simulation steps, then the visual clock. Without a game nothing.
  void Update();
  // Per-frame work before drawing: the camera kind, expired timed nodes.
  void PrepareFrame(CVisCameraController* camera);
  // Draws one frame for the controller's view, the debug overlay last; the
  // flag is not used.
  void Render(CVisCameraController* camera, uint32_t flag = 0);
  // The frame as the game widget asks for it each frame: with post effects
  // off, without the shader-model-2 path or with an effect of the chain
  // absent the world alone into the view; else the dialog blur behind a
  // covering dialog, the outline in outline mode, otherwise the depth of
  // field (VisMainPostEffects.cpp). The debug overlay comes after the chain,
  // onto the finished picture like the interface, so no glow or blur runs
  // over its text.
  void RenderFrame(CVisCameraController* camera, bool coveringDialog, bool shaderModel2 = true);
  // Each draws the whole frame of its chain into the back buffer.
  void RenderDepthOfField(CVisCameraController* camera);
  void RenderDialogBlur(CVisCameraController* camera);
  void RenderOutline(CVisCameraController* camera);
  // The full-screen quad at the back buffer's size.
  void SetScreenQuad();
  // The plain picture pass starts its time again.
  void ResetDofTime() { m_resetDofTime = 1; }
  // The display main's glow inside the chains, right after the world (it
  // still needs the display's glow feature); on by default. The materials'
  // alpha is the glow amount of each pixel.
  void SetChainGlow(bool on) { m_chainGlow = on ? 1 : 0; }
  // Lighting (src/vis/render): the weather's file onto the base file; the
  // light to the sky, terrain and fog of war; sun and moon for a day time.
  void ReloadLightingConfiguration();
  void ApplyLighting();
  void ResetTerrainAndLighting();
  void UpdateSunAndMoon(float dayTime);
  // Sky, lighting, fog of war, environment targets and passes; null in a
  // visual main being torn down.
  CVisRenderState* GetRenderState() const override { return m_render.get(); }

  // The session of the running game (null without a game).
  CLogTypeBase* GetLogType() const override;
  CLogGameStart* GetGame() const { return m_game; }
  CGdMain* GetGdMain() const override;
  CVisScene* GetScene() const override { return m_scene.get(); }
  CVisTerrain* GetTerrainView() const override { return m_terrainView.get(); }
  // Picking, the building preview and the marks of the interface; null in
  // a visual main being torn down.
  CVisInterfaceServices* GetInterfaceServices() const { return m_interface.get(); }
  // Every visual random draw takes this generator, seeded at construction.
  CFastRandom& GetRandom() override { return m_random; }
  // Fog-of-war reveal keys of portals and travel stones: one counter per
  // visual world from 1001, clear of the keys scripts use.
  uint32_t NextRevealKey() override { return m_nextRevealKey++; }
  CVisCameraShake& GetCameraShake() override { return m_cameraShake; }

  // Options.
  void OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) override;
  void ApplyOption(const std::string& key, const SConfigValue& value);
  void SetOption(const std::string& key, const std::string& value);
  void SetFog(bool enable, bool force);
  // Shows or hides the fog of war. A remembered call sets what the game
  // shows (the fog option at construction); the others (the game widget's
  // start and camera modes, cut-scenes) show or hide it only while that is
  // on, so they never bring back a fog the option switched off.
  void SetFOWDisplayFlag(bool flag, bool remember);
  bool IsFOWDisplayFlagSet() const override;
  // Off while a cut-scene runs: the fog of war is not brought up to the
  // local player's sight each frame then.
  void SetFogUpdate(bool on) { m_fogUpdate = on ? 1 : 0; }
  bool IsFogUpdateOn() const override { return m_fogUpdate != 0; }
  // Tiled pictures larger than the screen (VisScreenshot.cpp): nothing
  // without a camera, a name or a size. Size code 1 2048, 2 4096, 3 the
  // tile columns and rows times 1024, else 1024 on a side.
  void TakeScreenshot(const SVisScreenshotRequest& request);
  void TakeScreenshotSized(CVisCameraController* camera, const std::string& fileName, uint32_t width,
                           uint32_t height);
  void TakeScreenshotBySizeCode(CVisCameraController* camera, const std::string& fileName, uint32_t sizeCode,
                                uint32_t columns, uint32_t rows);
  void CycleTerrainDisplayMode();
  uint32_t GetTerrainDisplayMode() const { return m_terrainDisplayMode; }
  float GetMaxDistance() const override { return m_cullFilter[0]; }
  void SetMaxDistance(float distance) { m_cullFilter[0] = distance; }
  float GetMinScreenArea() const override { return m_cullFilter[1]; }
  float GetMinScreenAreaMinDistance() const override { return m_cullFilter[2]; }
  // The ocean's water level (0 without an ocean).
  float GetWaterLevel() const;
  // The sea of the map (null before the world is built and without a game).
  CVisOcean* GetOcean() const { return m_ocean.get(); }
  uint32_t GetTeamColor(uint32_t index) const;
  bool IsFOWEnabled() const override { return m_fowEnabled != 0; }
  bool IsDebugMode() const { return m_debugMode != 0; }
  // The text of the visual main's page of the developers' overlay: the
  // registered twins, the impostors and the terrain display mode.
  std::string GetDebugText() const;
  bool GetFlatShades() const override { return m_flatShades != 0; }
  bool GetAutoLighting() const override { return m_autoLighting != 0; }
  bool GetWaterDetail() const override { return m_waterDetail != 0; }
  // Extra ocean pass of terrain display modes 1 and 2.
  bool GetOceanExtraPass() const { return m_oceanExtraPass != 0; }
  size_t GetImpostorCount() const { return m_impostors.size(); }
  // Takes an impostor out of the set and deletes it (its entity went).
  void DeleteImpostor(const CDrwNode* impostor);

  // The screen-sized render targets at the back buffer's size; at a new size
  // (checked every frame) those that exist are made anew.
  void CreateScreenTargets();
  uint32_t GetScreenTargetCount() const { return m_screenTargetCount; }
  uint32_t GetScreenWidth() const { return m_screenWidth; }
  uint32_t GetScreenHeight() const { return m_screenHeight; }

  // The visual part of a savegame: byte 1, the fog-of-war state, the terrain
  // coverage state.
  void SaveState(CBaseStreamOutput& out, uint32_t mode);
  void LoadState(CBaseStreamInput& in);

  // Visual twins (world building).
  void BuildWorld();
  void CreateVisual(CGdEntity* entity);
  void OnEntityCreate(CGdEntity* entity) override;
  void OnTeamChanged(CGdEntity* entity, uint32_t oldTeam) override;
  void EditorModeSet(void* source);

  // The simulation's effect events (VisMainEffects.cpp): spell effects on
  // and between entities' visuals, impacts at a point, resists, spell buffs,
  // a player's avatar leaving the map, loot a script added and the
  // earthquake's shake of the camera. Events without an entity or its
  // visual, and empty effect names, do nothing.
  void OnPlayerLeavesMap(CGdPlayerBase* player) override;
  void OnLootChanged(CGdEntity* entity) override;
  void OnSpellHit(CGdEntity* source, CGdEntity* target, uint32_t spellId) override;
  void OnSpellStarted(CGdEntity* target, CGdEntity* source, uint32_t spellId) override;
  void OnSpellImpact(uint32_t spellId, float x, float y, float z) override;
  void OnEntityEffect(CGdEntity* source, CGdEntity* target, uint32_t spellId) override;
  void OnSpellOnFigure(CGdFigure* figure, CGdEntity* spell) override;
  void OnSpellCast(CGdEntity* caster, uint32_t spellId) override;
  void OnShakingEarth(float x, float y, float z, double strength) override;

  // Script requests: the overlays hide for cut scenes and digits for
  // dialogues; effects started and stopped under a script tag.
  void OnCutSceneBegin(const std::string& music) override;
  void OnCutSceneEnd() override;
  void OnStartEffect(const std::string& tag, const std::string& file, uint32_t atPosition) override;
  void OnStopEffect(const std::string& tag) override;
  void OnDialogBegin(const std::string& playerTag, const std::string& npcTag) override;
  void OnDialogRequestEnd(const std::string& playerTag, const std::string& npcTag) override;
  // A cut scene's camera take: its source tag chooses the depth of field's
  // subject (the camera track follows the take from there).
  void OnAddCameraTake(const std::string& take, const std::string& sourceTag, const std::string& targetTag) override;
  void OnFigureRenderOnlyUnhide() override;
  // Figures' visuals and fog-of-war circles at a script's request
  // (VisMainScript.cpp); unknown tags and entities without a visual do
  // nothing.
  void OnPlayOneTimeAnim(const SGdEntityRef& entity, const std::string& animation, uint32_t flag) override;
  void OnFigureFreeze(const std::string& tag) override;
  void OnFigureHideWeapons(const std::string& tag, uint32_t flag) override;
  void OnFigureRenderOnly(const std::vector<std::string>& tags, uint32_t keepNPCs) override;
  void OnFigureCopyEquipment(const std::string& sourceTag, const std::string& targetTag) override;
  void OnFOWDiscover(uint32_t area, float x, float y, float radius, float height, uint32_t value) override;
  void OnFOWCover(uint32_t area) override;
  // A script's fade-in: from the next frame the picture comes up from black
  // over a second of visual time.
  void OnFadeIn() override;
  // How much black lies over this frame's picture, 1 (all) to 0 (none);
  // each frame's preparation moves it on.
  float GetFadeCover() const { return m_fadeCover; }

  // Where the render settings go; the default keeps them in this object.
  static void SetDisplaySettings(IVisDisplaySettings* display);
  static IVisDisplaySettings* GetDisplaySettings();

 private:
  void ReadOptionsAtConstruction();
  CVisFigureBase* TaggedFigureVisual(const std::string& tag) const;
  struct SPostTargets;
  struct SPostTargetsDeleter {
    void operator()(SPostTargets* targets) const;
  };
  bool BeginPostChain(CVisCameraController* camera);
  void BindSceneTarget(CDspView* view, bool toScene);
  // The world's passes alone, without the debug overlay.
  void RenderScene(CVisCameraController* camera);
  // The chain the frame state asks for; false when none runs.
  bool RenderChain(CVisCameraController* camera, bool coveringDialog, bool shaderModel2);
  // Down-sample of screen target `source` (0 the scene, k the k-th post
  // target) copied to `down`, the blurs stepping `step` through targets 2
  // and 3, and the up-sample copied to `up`.
  void BlurPasses(uint32_t source, uint32_t down, uint32_t up, float step);
  void PostPass(uint32_t effect);
  // The effect layer's starters and switches for this visual world's life.
  void InstallEffects();
  void UninstallEffects();
  void StartEffectAtTag(const std::string& tag, const std::string& file);
  void ApplyKey(const std::string& key, float f, int32_t i, uint32_t u, SVisRenderSettings& s);

  CLogGameStart* m_game;
  CSndMain* m_sound;
  CLogCheckBattleAnalyser* m_analyser;
  ProgressCallback m_progress;
  void* m_editorSource = nullptr;
  uint32_t m_ownsClock = 0;
  uint32_t m_ownsManager = 0;
  CFastRandom m_random;
  uint32_t m_nextRevealKey = 1001;
  // The fade-in flag, the visual time the fade began (below 0: at the next
  // frame) and the cover it leaves on the current frame.
  uint32_t m_fadeIn = 0;
  float m_fadeStart = -1.0f;
  float m_fadeCover = 0.0f;
  void UpdateFade();
  CVisCameraShake m_cameraShake;

  std::unique_ptr<CVisScene> m_scene;
  std::unique_ptr<CVisTerrain> m_terrainView;
  std::unique_ptr<CVisOcean> m_ocean;
  std::unique_ptr<CVisRenderState> m_render;
  std::unique_ptr<CVisInterfaceServices> m_interface;
  // Impostors are not in the registry; the visual main owns them.
  std::vector<std::unique_ptr<CDrwNode>> m_impostors;

  std::unique_ptr<SPostTargets, SPostTargetsDeleter> m_post;
  uint8_t m_resetDofTime = 0;
  uint8_t m_chainGlow = 1;
  float m_dofTime = 0.0f;  // running time of the plain picture pass
  float m_cameraPosition[3] = {};
  float m_cutSceneFocal = 0.0f;
  float m_cullFilter[3] = {100.0f, 0.0005f, 50.0f};
  float m_selectionDistance = 120.0f;
  uint32_t m_fowEnabled = 1;
  uint8_t m_fogUpdate = 1;
  uint32_t m_debugMode = 0;
  uint32_t m_flatShades = 1;
  uint32_t m_autoLighting = 1;
  float m_sharpenFilter = 0.0f;
  uint32_t m_waterDetail = 1;
  uint32_t m_terrainDisplayMode = 0;
  uint32_t m_terrainAnisotropy = 4;
  uint32_t m_terrainTransition = 0;
  uint32_t m_oceanExtraPass = 0;
  uint32_t m_screenTargetCount = 0;
  uint32_t m_screenWidth = 0, m_screenHeight = 0;
  uint32_t m_configListening = 0;
  uint32_t m_scriptListening = 0;
  // Set when this visual world installed the figure effect starter.
  uint32_t m_ownsFigureEffects = 0;
};
