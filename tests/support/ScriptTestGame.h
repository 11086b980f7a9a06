/*
 * Runs one CGdMain at a time inside a temporary folder and gives tests short calls to fill, step,
 * save and reload it. The helpers reach the game through Main(), which makes it the current one,
 * because entities are spawned without naming a game. A usual test writes scripts with MapWriter,
 * spawns tagged entities, loads the scripts through Script() and then steps.
 * CRecordingScriptListener stands apart from this: it turns script broadcasts into text lines that
 * a test compares in order.
 */
#pragma once
// A new game whose script runtime is the game's own, plugged in through the
// plug-in record, in a temporary folder that is the game folder, the working
// folder and the documents folder at once. It makes tagged figures and
// players with campaign variables, writes map scripts and steps the game.
// Header only: the shared test kit does not link the script runtime.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdRPGRecord.h"
#include "rpg/RPGScriptData.h"
#include "script/LuaHost.h"
#include "script/ScriptMain.h"
#include "script/ScriptWorld.h"
#include "rpg/RPGData.h"
#include "content/GdTestEntities.h"
#include "content/GdTestPlugins.h"
#include "support/ScriptMapWriter.h"
#include "content/TempFolder.h"

#ifdef MB2_DATA_DIR
// The base library the game ships, read from the repository.
inline constexpr const char* kTestBaseLibrary = MB2_DATA_DIR "/base/script/GDS/GdsBase.lua";
#endif

// Records the broadcasts that tests look at, one line each.
class CRecordingScriptListener : public CScriptMainListener {
 public:
  // A line is the event's words and then the arguments in call order, parted by single blanks:
  // OnVisualTimerTick(5) records "tick 5". Tests compare whole lines, so a change of wording here
  // breaks their expectations.
  void OnVisualTimerStarted(uint32_t seconds) override { Add("started " + std::to_string(seconds)); }
  void OnVisualTimerTick(uint32_t seconds) override { Add("tick " + std::to_string(seconds)); }
  void OnVisualTimerStopped(uint32_t seconds) override { Add("stopped " + std::to_string(seconds)); }
  void OnQuestSolved() override { Add("quest solved"); }
  void OnFadeIn() override { Add("fade in"); }
  void OnFigureFreeze(const std::string& tag) override { Add("freeze " + tag); }
  void OnFigureHideWeapons(const std::string& tag, uint32_t flag) override {
    Add("hide weapons " + tag + " " + std::to_string(flag));
  }
  // The tags come first and the flag last: the tags "a" and "b" with 1 give "render only a b 1",
  // and an empty list gives "render only 1".
  void OnFigureRenderOnly(const std::vector<std::string>& tags, uint32_t keepNPCs) override {
    std::string line = "render only";
    for (const std::string& tag : tags) line += " " + tag;
    Add(line + " " + std::to_string(keepNPCs));
  }
  void OnFigureRenderOnlyUnhide() override { Add("unhide"); }
  void OnFigureCopyEquipment(const std::string& source, const std::string& target) override {
    Add("copy equipment " + source + " " + target);
  }
  void OnSwitchMap(const std::string& a, const std::string& b, const std::string& c) override {
    Add("switch map " + a + " " + b + " " + c);
  }
  void OnEndGame() override { Add("end game"); }
  // Conversations, cut scenes, cameras, effects and sounds.
  void OnDialogBegin(const std::string& player, const std::string& npc) override {
    Add("dialog begin " + player + " " + npc);
  }
  // Texts are not quoted, so their own blanks look like separators: "npc_Bob", "txt_Thanks",
  // "Thank you!", 0 and 65280 give "say npc_Bob txt_Thanks Thank you! 0 65280".
  void OnDialogSay(const std::string& tag, const std::string& textTag, const std::string& text, int32_t answer,
                   uint32_t colour) override {
    Add("say " + tag + " " + textTag + " " + text + " " + std::to_string(answer) + " " + std::to_string(colour));
  }
  void OnDialogChoice(const std::string& textTag, const std::string& text, int32_t answer, uint32_t colour) override {
    Add("choice " + textTag + " " + text + " " + std::to_string(answer) + " " + std::to_string(colour));
  }
  void OnDialogShowChoices() override { Add("show choices"); }
  void OnDialogRequestEnd(const std::string& player, const std::string& npc) override {
    Add("dialog end " + player + " " + npc);
  }
  void OnDisplayVisualText(std::string text) override { Add("text " + text); }
  void OnSetStillCamera(const CGeoVector3& p, const CGeoVector3& at) override {
    Add("still camera " + Xyz(p) + " " + Xyz(at));
  }
  void OnStopStillCamera() override { Add("stop still camera"); }
  void OnCutSceneBegin(const std::string& music) override { Add("cut scene begin " + music); }
  void OnCutSceneEnd() override { Add("cut scene end"); }
  void OnCutSceneSay(const std::string& textTag, const std::string& speaker, const std::string& text, uint32_t colour,
                     uint32_t gesture) override {
    Add("cut scene say " + textTag + " " + speaker + " " + text + " " + std::to_string(colour) + " " +
        std::to_string(gesture));
  }
  void OnCutSceneOutCry(const std::string& textTag, const std::string& speaker, const std::string& text,
                        uint32_t colour, uint8_t kind, const std::string& key) override {
    // std::to_string promotes the uint8_t to int, so a kind of 4 is written as the digit "4" and
    // not as a control character.
    Add("outcry " + textTag + " " + speaker + " " + text + " " + std::to_string(colour) + " " + std::to_string(kind) +
        " " + key);
  }
  void OnAddCameraTake(const std::string& take, const std::string& source, const std::string& target) override {
    Add("take " + take + " " + source + " " + target);
  }
  void OnCameraTrackBegin() override { Add("track begin"); }
  void OnCameraTrackEnd() override { Add("track end"); }
  void OnSetCurrentTake(const std::string& take) override { Add("current take " + take); }
  void OnSetCamera(const std::string& tag, uint8_t zoom) override { Add("camera " + tag + " " + std::to_string(zoom)); }
  void OnThirdPersonFigureLookAtDirection(const std::string& tag) override { Add("look " + tag); }
  void OnStartEffect(const std::string& tag, const std::string& file, uint32_t atPosition) override {
    Add("effect " + tag + " " + file + " " + std::to_string(atPosition));
  }
  void OnStopEffect(const std::string& tag) override { Add("stop effect " + tag); }
  void OnStartSound(const std::string& file, uint32_t loop) override {
    Add("sound " + file + " " + std::to_string(loop));
  }
  // Records the file, the position cut to whole numbers and the loop value; nothing else of the
  // struct reaches the line.
  void OnStartSound3D(const SScriptSound3D& s) override {
    Add("sound3d " + s.file + " " + Xyz(CGeoVector3(s.x, s.y, s.z)) + " " + std::to_string(s.loop));
  }
  void OnStopSound(const std::string& file) override { Add("stop sound " + file); }
  // Borrows Xyz to print two groups of three numbers. The third number of the first group is a
  // constant 0, and the second group is radius, height and value: area 3 at (20, 20) with 12, 4
  // and 0 gives "discover 3 20,20,0 12,4,0".
  void OnFOWDiscover(uint32_t area, float x, float y, float radius, float height, uint32_t value) override {
    Add("discover " + std::to_string(area) + " " + Xyz(CGeoVector3(x, y, 0.0f)) + " " +
        Xyz(CGeoVector3(radius, height, static_cast<float>(value))));
  }
  void OnFOWCover(uint32_t area) override { Add("cover " + std::to_string(area)); }
  void OnMinimapAlert(const CGeoVector3& p, uint8_t kind) override {
    Add("alert " + Xyz(p) + " " + std::to_string(kind));
  }
  void OnPlayBinkVideo(const std::string& file) override { Add("video " + file); }
  void OnPlayOneTimeAnim(const SGdEntityRef& entity, const std::string& animation, uint32_t flag) override {
    Add("one-time anim " + std::to_string(entity.id) + " " + animation + " " + std::to_string(flag));
  }

  // The casts cut towards zero, so 2.9 prints as 2 and -0.5 as 0. This keeps the lines free of
  // rounding noise, but a test cannot see a difference smaller than one unit here. The values must
  // fit an int.
  static std::string Xyz(const CGeoVector3& v) {
    return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)) + "," +
           std::to_string(static_cast<int>(v.z));
  }

  void Add(const std::string& line) { calls.push_back(line); }
  // Grows in the order of the broadcasts and is not emptied here; a test that looks at one phase
  // only has to clear it first.
  std::vector<std::string> calls;
};

class CScriptTestGame {
 public:
  // Static, because the constructor calls it in its initializer list before the members are
  // complete. It changes a copy of the current record; the copy takes effect through m_plugins.
  // The path grid is set last, so a test's factory wins over whatever the registration put there.
  static SGdPlugins Plugins(GdPathGridFactory pathGrid = nullptr) {
    SGdPlugins plugins = GdGetPlugins();
    ScriptRegisterPlugins(plugins);
    if (pathGrid) plugins.createPathGrid = pathGrid;
    return plugins;
  }

  // A path grid factory replaces the game's own (sectors set by a test).
  explicit CScriptTestGame(GdPathGridFactory pathGrid = nullptr)
      : m_folder(true), m_cwd(m_folder.Path()), m_plugins(Plugins(pathGrid)) {
    // As the application does at start-up: the user folder with "Diag".
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    // Made in the constructor's body and not in the initializer list, so that the plug-in record
    // and the user folder are set up before the game starts.
    m_main = std::make_unique<CGdMain>(32, 32, false);
  }

  // Switches the current game on each access, so a test may hold two CScriptTestGame objects and
  // use them in turn.
  CGdMain& Main() {
    m_main->MakeCurrent();
    return *m_main;
  }
  // The cast is unchecked. It holds because Plugins() registers the script runtime before the game
  // is made.
  CScriptMain& Script() { return static_cast<CScriptMain&>(Main().GetScriptMain()); }
  CLuaHost& Lua() { return Script().GetLua(); }
  CGdIdAdministration& Registry() { return Main().GetIdAdministration(); }
  uint32_t GetStep() { return Main().GetTriggerManager().GetCurrentStep(); }
  // GetStep() runs before the step is entered and makes this game current on the way, so no
  // separate call of Main() is needed.
  void Step() { m_main->Step(GetStep() + 1); }
  // Does nothing when the game is already at or past the step: from step 10, StepTo(12) runs 11
  // and 12, and StepTo(10) runs none.
  void StepTo(uint32_t step) {
    while (GetStep() < step) Step();
  }
  // Runs a chunk in the game's Lua state.
  void Run(const std::string& text) { Lua().RunString(text); }

  // A figure (with the tag, unless empty) standing at (x, z).
  CTestFigure* Figure(const std::string& tag, float x = 1.0f, float z = 1.0f) {
    // Called for its side effect alone: GdTestSpawn is given no game, so the right one must be
    // current before it runs.
    Main();
    auto* figure = GdTestSpawn<CTestFigure>(CGeoVector3(x, 0.0f, z));
    if (!tag.empty()) new CGdAspectNPCTag(figure, tag);
    return figure;
  }
  // A player entity under the tag; its own role-playing record, where its
  // campaign variables live.
  CRPGData& Player(const std::string& tag) {
    Main();
    const CRPGData empty;
    auto* player = GdTestSpawn<CTestPlayer>(1u, &empty);
    new CGdAspectNPCTag(player, tag);
    // Returns the record and not the entity, since tests set campaign variables on it; the entity
    // itself can be found by its tag in Registry().
    return *static_cast<CRPGData*>(player->GetRPGData());
  }

  // A human player entity (the class that hears conversations) under the tag.
  CGdPlayer* HumanPlayer(const std::string& tag) {
    Main();
    const CRPGData empty;
    auto* player = GdTestSpawn<CGdPlayer>(uint32_t{kGdCategoryPlayer}, 0u, 1u, 0u, uint8_t{0}, uint8_t{0}, empty);
    new CGdAspectNPCTag(player, tag);
    // Returns the entity, unlike Player(), because the conversation events are sent to it, as
    // CScriptDialogMap does.
    return player;
  }

  // Closes the file explicitly, so that a failed write becomes an exception here. A relative path
  // lands in the temporary folder, which is the working folder.
  void Save(const std::string& path) {
    CCnkFileOutput out(path, 0, 1, false);
    Main().Save(out, kGdModeSavegame);
    if (!out.Close()) throw std::runtime_error("CScriptTestGame::Save: could not write " + path);
  }
  // Replaces the game by the savegame, loaded as the session loads one.
  void Load(const std::string& path, uint16_t seed = 0) {
    // The old game is destroyed before the file is opened, so the two never exist side by side.
    // Pointers and references taken from it, such as those from Figure() or Script(), must be
    // fetched anew. If reading throws, m_main stays empty and the helpers have no game to work on.
    m_main.reset();
    CCnkFileInput in(path);
    m_main = std::make_unique<CGdMain>(in, kGdModeSavegame, 1, nullptr, seed);
  }

  CScriptMapWriter MapWriter(const std::string& mapPath) const { return CScriptMapWriter(m_folder.Path(), mapPath); }
  const CTestTempFolder& Folder() const { return m_folder; }

 private:
  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse. The game comes last, so it goes first, while its plug-ins, working folder and files
  // still exist.
  CTestTempFolder m_folder;
  CTestWorkingFolder m_cwd;
  CTestPluginScope m_plugins;
  std::unique_ptr<CGdMain> m_main;
};
