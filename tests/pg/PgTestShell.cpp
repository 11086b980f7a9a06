/*
 * Generates a game folder from the layout contract in pglayout::kUses and drives the pre-game
 * shell over it frame by frame with injected input. A widget's class is picked from its name, so
 * the layouts need no hand-written XML. The fixture's constructor writes cursors and layouts,
 * Start builds the shell and routes window messages to it, and Click, Escape and Pump all advance
 * through Frame. Frame dereferences the shell, so Start has to come first. Stop undoes Start and
 * also runs from the destructor.
 */
#include "PgTestShell.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <thread>

#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "log/LogTeamSetup.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuBase.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "support/PgDriverSeams.h"
#include "support/UiDialogKit.h"
#include "ui/UIDesktop.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIWidget.h"

namespace {

// Works on a copy, so callers can still compare the contract's own spelling after converting it:
// "a\\b.xml" becomes "a/b.xml".
std::string NativePath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Menus place their widgets in a column at x 400; dialogs are small layers at
// (100, 500) that leave the menus' widgets and shared elements uncovered.
CUiDialogElement WidgetElement(const std::string& name, int index, bool dialog) {
  // The first matching test wins, so order matters: "_replays_view" has to be caught before the
  // general "_view", and the campaign avatar widget before the other avatar widgets. A name that
  // matches nothing stays a button.
  std::string cls = "UIButton";
  if (name.ends_with("_lbl") || name.ends_with("_label"))
    cls = "UILabel";
  else if (name.ends_with("_listview") || name.ends_with("_replays_view"))
    cls = "UIListView";
  else if (name.ends_with("_drop_down_static") || name.ends_with("_drop") || name.ends_with("_dropdown"))
    cls = "UIDropDownStatic";
  else if (name.ends_with("_slider"))
    cls = "UISlider";
  else if (name.find("_tab_") != std::string::npos)
    cls = "UIPushButton";
  else if (name.ends_with("_edit"))
    cls = "UIEdit";
  else if (name.ends_with("_3d_preview"))
    cls = "GUIEntityPreviewWidget";
  else if (name.ends_with("_createloadavatar_widget") && name.find("campaign") != std::string::npos)
    // The campaign's avatars: the second add-on's campaign savegames.
    return CUiDialogElement("GUICreateLoadAvatarWidget")
        .Attr("name", name)
        .Attr("extern_xml", NativePath(pglayout::kAvatarPanel))
        .Attr("savedir_addon2", "addon2\\campaign")
        .Attr("active_product", "addon2")
        .Attr("valid_products", "addon2")
        .Attr("pos_x", 1000.0)
        .Attr("pos_y", 760.0)
        .Attr("width", 200.0)
        .Attr("height", 30.0);
  else if (name.ends_with("_createloadavatar_widget"))
    return CUiDialogElement("GUICreateLoadAvatarWidget")
        .Attr("name", name)
        .Attr("extern_xml", NativePath(pglayout::kAvatarPanel))
        .Attr("savedir", "coop")
        .Attr("savedir_addon1", "addon1\\coop")
        .Attr("savedir_addon2", "addon2\\coop")
        // In the corner, where its full-screen panel covers no other widget.
        .Attr("pos_x", 1000.0)
        .Attr("pos_y", 760.0)
        .Attr("width", 200.0)
        .Attr("height", 30.0);
  else if (name.ends_with("_view"))
    cls = "UIScrollView";
  else if (name.ends_with("_bink_player"))
    cls = "UIBinkPlayer";
  // Rows are 40 apart and 30 high, which leaves a gap of 10: in a menu, index 2 spans y 180 to 210
  // and index 3 starts at 220.
  return CUiDialogElement(cls)
      .Attr("name", name)
      .Attr("pos_x", dialog ? 20.0 : 400.0)
      .Attr("pos_y", (dialog ? 20.0 : 100.0) + 40.0 * index)
      .Attr("width", dialog ? 100.0 : 200.0)
      .Attr("height", 30.0);
}

// The root name alone decides between dialog and full-screen menu: "_dialog_" anywhere in it
// selects the small layer and the tighter widget column.
std::string Layout(const std::string& rootName, std::span<const char* const> widgets) {
  const bool dialog = rootName.find("_dialog_") != std::string::npos;
  CUiDialogElement children("Children");
  int index = 0;
  for (const char* w : widgets) children.Child(WidgetElement(w, index++, dialog));
  // A screen that looks up no widgets still gets one child, so Children is never written empty.
  if (widgets.empty()) children.Child(CUiDialogElement("UILabel").Attr("name", rootName + "_filler"));
  return UiDialogDocument(CUiDialogElement("UIScreenLayer")
                              .Attr("name", rootName)
                              .Attr("pos_x", dialog ? 100.0 : 0.0)
                              .Attr("pos_y", dialog ? 500.0 : 0.0)
                              .Attr("width", dialog ? 200.0 : 1024.0)
                              .Attr("height", dialog ? 100.0 : 768.0)
                              .Child(children));
}

std::string FileStem(const std::string& path) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is kept; likewise a name without a dot
  // is returned whole.
  const size_t slash = path.find_last_of("/\\");
  const std::string name = path.substr(slash + 1);
  return name.substr(0, name.rfind('.'));
}

}  // namespace

// The avatar panel's controls, each label and edit inside the panel that
// the widget looks it up in.
std::string AvatarPanelLayout(std::span<const char* const> widgets) {
  // Each control listed here needs its panel among the widgets too: panels.at() below throws when
  // a panel is left out while one of its controls stays.
  const std::map<std::string, std::string> panelOf = {
      {"dlg_create_load_avatar_name_edit", "dlg_create_load_avatar_new_character_widget"},
      {"dlg_create_load_avatar_curr_avatar_lbl", "dlg_create_load_avatar_select_character_widget"},
      {"dlg_create_load_avatar_show_level_lbl", "dlg_create_load_avatar_select_character_widget"},
      {"dlg_create_load_avatar_curr_templateavatar_lbl", "dlg_create_load_avatar_select_template_widget"},
      {"dlg_create_load_avatar_show_templatelevel_lbl", "dlg_create_load_avatar_select_template_widget"},
      {"dlg_create_load_avatar_curr_avatar_import_lbl", "dlg_create_load_avatar_select_character_import_widget"},
      {"dlg_create_load_avatar_show_level_import_lbl", "dlg_create_load_avatar_select_character_import_widget"},
      {"dlg_create_load_avatar_name_import_edit", "dlg_create_load_avatar_select_character_import_widget"},
      {"dlg_create_load_avatar_prev_avatar_import_btn", "dlg_create_load_avatar_select_character_import_widget"},
      {"dlg_create_load_avatar_next_avatar_import_btn", "dlg_create_load_avatar_select_character_import_widget"},
  };
  // Panels are collected in a pass of their own, so a control may come before its panel in the
  // contract's list.
  std::map<std::string, CUiDialogElement> panels;
  for (const char* w : widgets) {
    if (std::string(w).ends_with("_widget")) panels.emplace(w, CUiDialogElement("Children"));
  }
  CUiDialogElement children("Children");
  int index = 0;
  // The nested controls take the first indices and the top-level widgets continue from there, so
  // no two share a row number.
  for (const char* w : widgets) {
    const auto it = panelOf.find(w);
    if (it != panelOf.end()) panels.at(it->second).Child(WidgetElement(w, index++, true));
  }
  for (const char* w : widgets) {
    if (panelOf.count(w)) continue;
    CUiDialogElement element = WidgetElement(w, index++, true);
    // By its suffix a panel would have become a button. It is replaced by a plain container
    // holding the controls gathered above, and the index it used up stays used.
    if (panels.count(w)) element = CUiDialogElement("UIWidget").Attr("name", w).Child(panels.at(w));
    children.Child(element);
  }
  return UiDialogDocument(CUiDialogElement("UIWidget").Attr("name", "avatar_panel").Child(children));
}

// Entries of `withoutTwin` must be spelled as in the contract, since they are compared before the
// separators are converted.
void PgWriteLayouts(const CPgTestGameFolder& game, const std::set<std::string>& withoutTwin) {
  for (const SPGLayoutUse& use : pglayout::kUses) {
    const std::string file = use.layoutFile;
    if (file == pglayout::kAvatarPanel) {
      game.WriteFile(NativePath(file), AvatarPanelLayout(use.widgets));
      continue;
    }
    game.WriteFile(NativePath(file), Layout(FileStem(file), use.widgets));
    if (use.hasWideTwin && !withoutTwin.count(file)) {
      // The twin's root is named after its own file: "menu.xml" gets a twin "menu_01.xml" whose
      // layer is called "menu_01".
      const std::string twin = file.substr(0, file.rfind('.')) + "_01.xml";
      game.WriteFile(NativePath(twin), Layout(FileStem(twin), use.widgets));
    }
  }
}

void PgWriteTeamMap(const CPgTestGameFolder& game, const std::string& path, const CLogTeamSetup& teams, uint8_t kind,
                    bool paintedPreview) {
  const std::string file = game.Tmp().Path() + "/" + path;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  CCnkFileOutput out(file, 0, 1, false);
  CLogTeamSetupList list;
  list.Add(teams);
  list.Save(out);
  CLogMapDescription description;
  description.SetKind(kind);
  description.SetMinLevel(1);
  if (paintedPreview) {
    std::vector<uint8_t> tga = LogBlankTga(2, 1);
    // The pixels follow the 18-byte TGA header; 2 x 1 pixels of 4 bytes fill the 8 bytes after it.
    std::copy(std::begin(kPgPaintedPreviewPixels), std::end(kPgPaintedPreviewPixels), tga.begin() + 18);
    description.SetPreview({2, 1, tga});
  }
  description.Save(out);
  // A failed write fails the test here, but the assertion leaves only this function, so the caller
  // still runs on.
  ASSERT_TRUE(out.Close());
}

// Each mismatch returns a text of its own, so a failed comparison with "stored" tells which check
// stopped it. A picture's file name takes precedence over a texture.
std::string PgShownPreview(const CUIWidget& label, const CUiFakeTextures& textures) {
  const SUIStateTexture* state = label.GetStateTexture(0);
  if (!state) return "";
  if (!state->imageName.empty()) return state->imageName;
  const CUiFakeTextures::SMaterial* material = textures.FindMaterial(state->material);
  const CUiFakeTextures::STexture* texture = material ? textures.FindTexture(material->texture) : nullptr;
  if (!texture) return "a material without a texture";
  if (!(state->textureRect == SUIRect{0, 1, 1, 0})) return "a texture shown the wrong way up";
  // The size is compared as well, because a 1 x 2 texture could hold the same 8 bytes.
  if (texture->info.width != 2 || texture->info.height != 1 ||
      texture->pixels != std::vector<uint8_t>(std::begin(kPgPaintedPreviewPixels), std::end(kPgPaintedPreviewPixels))) {
    return "another texture";
  }
  return "stored";
}

// Only the named file is rewritten; a "_01" twin written earlier keeps the widget. A `file` that
// is not in the contract writes nothing and reports nothing.
void PgWriteLayoutWithout(const CPgTestGameFolder& game, const std::string& file, const std::string& missing) {
  for (const SPGLayoutUse& use : pglayout::kUses) {
    if (file != use.layoutFile) continue;
    std::vector<const char*> widgets;
    for (const char* w : use.widgets) {
      if (missing != w) widgets.push_back(w);
    }
    game.WriteFile(NativePath(file),
                   file == pglayout::kAvatarPanel ? AvatarPanelLayout(widgets) : Layout(FileStem(file), widgets));
  }
}

// The wide-screen setting is global, so it is reset here and in the destructor to keep one test's
// choice out of the next.
PgShellTest::PgShellTest() {
  game.WriteCursors({"Default_Cursor", "Busy_Cursor", "Attack_Cursor"});
  PgWriteLayouts(game);
  UISetWideScreen(0);
}

PgShellTest::~PgShellTest() {
  // Stopping explicitly destroys the shell before the logger. Left to member destruction, the
  // shell would go after it.
  Stop();
  UISetWideScreen(0);
  CDbgLogger::Destroy();
}

void PgShellTest::Start(uint32_t restarted, ESndDevice sound) {
  // The new shell is built before the assignment frees an old one, so calling Start twice without
  // Stop lets two exist at once.
  shell = std::make_unique<CPGMain>("mythbinder2 -anything", restarted, sound);
  input.SetMessageSink([this](const plat::SMessage& m) {
    // Recorded before the shell handles it, so a test sees the message whatever the shell does
    // with it.
    messages.push_back(m);
    if (shell) shell->OnWindowMessage(m.message, m.wParam, m.lParam);
  });
}

void PgShellTest::Stop() {
  // The sink goes first, so no message reaches a shell that is being destroyed. Calling Stop twice
  // is harmless.
  input.SetMessageSink(nullptr);
  shell.reset();
}

void PgShellTest::Frame() {
  // Input comes first, so its messages reach the shell before the same frame's update and drawing.
  input.Frame();
  shell->Update();
  shell->Render();
}

void PgShellTest::Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

CUIDesktop& PgShellTest::Desktop() { return *CUIDesktop::Instance(); }

CUIWidget* PgShellTest::Find(const std::string& name) { return Desktop().FindChild(name); }

CPGMenuBase* PgShellTest::Menu() {
  CPGMenuBase* found = nullptr;
  // Looks at the desktop's direct children only, and runs to the end so that a later visible menu
  // replaces an earlier one.
  for (CUIWidget* child : Desktop().GetChildren()) {
    if (auto* menu = dynamic_cast<CPGMenuBase*>(child); menu && menu->IsVisible()) found = menu;
  }
  return found;
}

// Gives -1 without a shell, so it can still be asked after Stop.
int32_t PgShellTest::MenuId() { return shell ? PgVisibleMenuId() : -1; }

void PgShellTest::Click(const std::string& name) {
  CUIWidget* w = Find(name);
  ASSERT_NE(w, nullptr) << "no widget " << name;
  Click(w);
}

void PgShellTest::Click(CUIWidget* w) {
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsVisibleInHierarchy() && w->IsEnabled()) << w->GetName() << " cannot be clicked";
  // A rectangle from (400, 100) to (600, 130) is clicked at (500, 115). The widget is not read
  // again after this, so the click may close its menu.
  const SUIRect& r = w->GetAbsoluteRect();
  input.MoveTo(static_cast<int32_t>(std::floor((r.left + r.right) / 2)),
               static_cast<int32_t>(std::floor((r.top + r.bottom) / 2)));
  Frame();
  input.Button(SDL_BUTTON_LEFT, true);
  Frame();
  input.Button(SDL_BUTTON_LEFT, false);
  Frame();
}

void PgShellTest::Escape() {
  input.Tap(SDL_SCANCODE_ESCAPE);
  Frame();
}

std::string PgShellTest::MenuMusic() { return shell->GetSound()->GetMusicManager().GetMenuMusicTrack(); }

bool PgShellTest::Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // The limit runs on real time, not the manual clock. `done` is asked only after a frame, so a
  // condition that already holds still costs one, and a zero timeout returns false without asking.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    Frame();
    if (pumpAlso) pumpAlso();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}
