// The create-or-load avatar widget: its attributes, name edits, new and
// template avatars, heads and modes; the avatar list over savegames, stepping,
// deleting and importing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/FsFileSystem.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIFactory.h"
#include "gui/GUILocalization.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogSaveGame.h"
#include "platform/PlatformFiles.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "support/PgTestGameFolder.h"
#include "support/ResGameDataWriter.h"
#include "support/UiDialogKit.h"
#include "support/UiFontKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIFont.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayer.h"

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Templates: 1 base (avatar 4000, level 1), 2 first add-on (avatar 4001,
// level 3), 128 second add-on (avatar 4002, level 5); 7 and 8 for the
// template panel. Heads: 10 male and 11 female of the base game, 12 male and
// 13 female of the first add-on, 15 male of the second, 14 not for avatars.
resbuild::GameData AvatarGameData() {
  resbuild::GameData data;
  const auto avatar = [&](uint32_t id, uint16_t level, const char16_t* name) {
    resbuild::UnitAvatar a;
    a.base.id = id;
    a.head = 10;
    a.level = level;
    a.name = name;
    data.avatars.push_back(a);
  };
  avatar(4000, 1, u"Arin");
  avatar(4001, 3, u"Brin");
  avatar(4002, 5, u"Cyra");
  for (uint32_t level = 1; level <= 40; ++level) data.xpTable.push_back({static_cast<uint16_t>(level), level * 100});
  const auto templ = [&](uint32_t id, uint32_t avatarId) {
    resbuild::PlayerTemplate t;
    t.id = id;
    t.avatarUnitId = avatarId;
    data.playerTemplates.push_back(t);
  };
  templ(1, 4000);
  templ(2, 4001);
  templ(128, 4002);
  templ(7, 4001);
  templ(8, 4002);
  const auto head = [&](uint32_t id, uint8_t kind, uint32_t selectable, uint32_t female) {
    resbuild::Head h;
    h.id = id;
    h.headKind = kind;
    h.selectable = selectable;
    h.female = female;
    data.heads.push_back(h);
  };
  head(10, 1, 1, 0);
  head(11, 1, 1, 1);
  head(12, 2, 1, 0);
  head(13, 2, 1, 1);
  head(14, 1, 0, 0);
  head(15, 3, 1, 0);
  return data;
}

CUiDialogElement Widget(const std::string& cls, const std::string& name) {
  return CUiDialogElement(cls).Attr("name", name).Attr("width", 40.0).Attr("height", 20.0);
}

// The "extern_xml" layout with every control.
std::string AvatarLayout() {
  CUiDialogElement children("Children");
  children.Child(Widget("UIWidget", "pg_dialog_avatarcreateloadsave"))
      .Child(Widget("UIWidget", "dlg_create_load_avatar_new_character_widget")
                 .Child(Widget("UIEdit", "dlg_create_load_avatar_name_edit")))
      .Child(Widget("UIWidget", "dlg_create_load_avatar_select_character_widget")
                 .Child(CUiDialogElement("Children")
                            .Child(Widget("UILabel", "dlg_create_load_avatar_curr_avatar_lbl"))
                            .Child(Widget("UILabel", "dlg_create_load_avatar_show_level_lbl"))))
      .Child(Widget("UIWidget", "dlg_create_load_avatar_select_template_widget")
                 .Child(CUiDialogElement("Children")
                            .Child(Widget("UILabel", "dlg_create_load_avatar_curr_templateavatar_lbl"))
                            .Child(Widget("UILabel", "dlg_create_load_avatar_show_templatelevel_lbl"))))
      .Child(Widget("GUIEntityPreviewWidget", "dlg_create_load_avatar_3d_preview"))
      .Child(Widget("UIWidget", "dlg_create_load_avatar_select_character_import_widget")
                 .Child(CUiDialogElement("Children")
                            .Child(Widget("UILabel", "dlg_create_load_avatar_curr_avatar_import_lbl"))
                            .Child(Widget("UILabel", "dlg_create_load_avatar_show_level_import_lbl"))
                            .Child(Widget("UIEdit", "dlg_create_load_avatar_name_import_edit"))
                            .Child(Widget("UIButton", "dlg_create_load_avatar_prev_avatar_import_btn"))
                            .Child(Widget("UIButton", "dlg_create_load_avatar_next_avatar_import_btn"))));
  for (const char* button :
       {"prev_avatar", "next_avatar", "prev_templateavatar", "next_templateavatar", "prev_head", "next_head",
        "new_avatar", "character_list", "templates", "delete_avatar", "import", "male", "female"}) {
    children.Child(Widget("UIButton", std::string("dlg_create_load_avatar_") + button + "_btn"));
  }
  return UiDialogDocument(CUiDialogElement("UIWidget").Attr("name", "avatar_layout").Child(children));
}

CRPGData Party(const std::u16string& name, uint16_t level, uint8_t product = 1) {
  CRPGData party;
  party.ClearFlags(0xF);
  party.SetFlags(product);
  party.GetAvatar().SetName(name);
  party.GetAvatar().SetAvatarLevel(level, 0);
  return party;
}

class GUIAvatarWidget : public ::testing::Test {
 protected:
  GUIAvatarWidget() {
    game.WriteTexts({{"PGAvatarControl_LevelLbl", u"Level"}, {"PGAvatarControl_AvatarImportBtn", u"Import"}});
    game.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(AvatarGameData()));
    game.WriteFile("base/ui/dialogs/avatar.xml", AvatarLayout());
    EXPECT_TRUE(CResMain::LoadAtStartup());
    ui.Desktop().GetFactory().CopyClasses(factory);
    ui.Desktop().SetLocalization(&localization);
  }
  ~GUIAvatarWidget() override {
    layer.reset();
    ui.Desktop().SetLocalization(nullptr);
  }

  CGUICreateLoadAvatarWidget& Load(const Attributes& attributes = {}) {
    CUiDialogElement widget("GUICreateLoadAvatarWidget");
    widget.Attr("name", "avatar").Attr("extern_xml", "base/ui/dialogs/avatar.xml");
    widget.Attr("savedir", "coop").Attr("savedir_addon1", "addon1/coop").Attr("savedir_addon2", "addon2/coop");
    widget.Attr("playertemplateid", 1.0).Attr("playertemplateid_addon1", 2.0);
    for (const auto& [name, value] : attributes) widget.Attr(name, value);
    layer.reset();
    layer = UiLoadDialog(UiDialogDocument(CUiDialogElement("UIScreenLayer").Attr("name", "menu").Child(widget)));
    auto* found = dynamic_cast<CGUICreateLoadAvatarWidget*>(layer->FindChild("avatar"));
    EXPECT_NE(found, nullptr);
    found->SetAvatarSelectedDelegate(
        CBaseDelegateImpl3<GUIAvatarWidget, CUIWidget*, std::string, unsigned char>(this, &GUIAvatarWidget::Selected));
    found->SetAvatarChangedDelegate(
        CBaseDelegateImpl2<GUIAvatarWidget, CUIWidget*, unsigned char>(this, &GUIAvatarWidget::Changed));
    return *found;
  }

  template <class T = CUIWidget>
  T& Control(const std::string& name) {
    auto* w = dynamic_cast<T*>(layer->FindChild(name));
    EXPECT_NE(w, nullptr) << name;
    return *w;
  }
  // The name edits get a font that has every character the tests type.
  CUIEdit& Edit(const std::string& name) {
    if (!font) {
      const std::string bytes =
          UiWriteDft(UiLetterFont(u"\"'?*#|~/\\<>.,;:&_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
      CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
      font = std::make_unique<CUIFont>(in, "edit.dft");
    }
    auto& edit = Control<CUIEdit>(name);
    edit.SetFont(font.get());
    return edit;
  }
  void Click(const std::string& name) { Control(name).OnClick(nullptr); }
  // The open message box answered.
  void Answer(EMessageBoxResult result) {
    CUIMessageBoxDialog* box = nullptr;
    for (CUIWidget* child : ui.Desktop().GetChildren()) {
      if (auto* b = dynamic_cast<CUIMessageBoxDialog*>(child)) box = b;
    }
    ASSERT_NE(box, nullptr);
    box->Close(result);
    ui.Frame();
  }
  // A savegame below the save folder.
  void Save(const std::string& relative, const CRPGData& party) {
    const std::string path = GetSaveFolder() + relative;
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    LogWriteSaveGameParty(party, path);
  }

  void Selected(CUIWidget*, std::string name, unsigned char product) { selected.emplace_back(name, product); }
  void Changed(CUIWidget*, unsigned char tab) { changed.push_back(tab); }

  CPgTestGameFolder game;
  CUiTestDesktop ui;
  CGUIFactory factory;
  CGUILocalization localization;
  std::unique_ptr<CUIFont> font;
  std::unique_ptr<CUIScreenLayer> layer;
  std::vector<std::pair<std::string, unsigned char>> selected;
  std::vector<unsigned char> changed;
};

}  // namespace

TEST_F(GUIAvatarWidget, NameEditsRefusePathCharactersAndStopAtTwenty) {
  Load();
  for (const char* name : {"dlg_create_load_avatar_name_edit", "dlg_create_load_avatar_name_import_edit"}) {
    SCOPED_TRACE(name);
    auto& edit = Edit(name);
    for (const char16_t c : std::u16string(u"\"'?*#|~/\\<>.,;:&")) edit.InsertChar(c);
    EXPECT_EQ(edit.GetText(), u"");
    for (const char16_t c : std::u16string(u"Ann_a0123456789abcdefghij")) edit.InsertChar(c);
    EXPECT_EQ(edit.GetText(), u"Ann_a0123456789abcde");
    EXPECT_EQ(edit.GetMaxLength(), 20);
  }
}

TEST_F(GUIAvatarWidget, AttributesChooseProductsTemplatesAndFolders) {
  struct Case {
    Attributes attributes;
    uint8_t active;
    uint8_t valid;
  } cases[] = {
      {{}, 1, 1},
      {{{"active_product", "addon2"}}, 4, 1},
      {{{"active_product", "base addon1"}}, 1, 1},  // the first word in the order tested wins
      {{{"active_product", "none"}}, 1, 1},
      {{{"valid_products", "base,addon1"}}, 1, 3},
      {{{"valid_products", "addon2 mod"}}, 1, 12},
      {{{"valid_products", "nothing"}}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes.empty() ? "defaults" : c.attributes[0].second);
    CGUICreateLoadAvatarWidget& w = Load(c.attributes);
    EXPECT_EQ(w.GetActiveProduct(), c.active);
    EXPECT_EQ(w.GetValidProducts(), c.valid);
  }
  // "playertemplateid_addon1" sets both add-ons; "savedir_addon2_pvp" wins.
  CGUICreateLoadAvatarWidget& w = Load({{"savedir_addon2_pvp", "addon2/pvp"}});
  EXPECT_EQ(w.GetPlayerTemplateId(1), 1u);
  EXPECT_EQ(w.GetPlayerTemplateId(2), 2u);
  EXPECT_EQ(w.GetPlayerTemplateId(4), 2u);
  EXPECT_EQ(w.GetSaveFolderName(4), "addon2/pvp");
  w.AddValidProduct(8);
  w.RemoveValidProduct(1);
  w.RemoveValidProduct(2);  // not there: nothing changes
  EXPECT_EQ(w.GetValidProducts(), 8);
}

TEST_F(GUIAvatarWidget, NewAvatarComesFromTheActiveProductsTemplateWithOnlyItsBit) {
  CGUICreateLoadAvatarWidget& w = Load({{"active_product", "addon1"}});
  ASSERT_NE(w.GetAvatar(), nullptr);
  EXPECT_EQ(w.GetAvatar()->GetFlags() & 0xF, 2);
  EXPECT_EQ(w.GetAvatar()->GetAvatar().GetName(), u"Brin");  // template 2's avatar
  EXPECT_EQ(w.GetAvatar()->GetAvatar().IsFemale(), 0u);
  EXPECT_EQ(w.GetMode(), 0);
  // The preview shows it on the large portrait camera.
  EXPECT_EQ(w.GetPreview()->GetFigure(), w.GetAvatar());
  EXPECT_EQ(w.GetPreview()->GetCameraSet(), 4u);
  EXPECT_EQ(Load({{"small_one", "1"}}).GetPreview()->GetCameraSet(), 3u);
}

TEST_F(GUIAvatarWidget, HeadButtonsOfferMaleHeadsInViewZeroAndFemaleAfterThemOtherwise) {
  CGUICreateLoadAvatarWidget& w = Load();
  w.SetView(0);
  EXPECT_EQ(w.GetHeadCandidates(), (std::vector<uint32_t>{10}));
  w.SetView(1);
  EXPECT_EQ(w.GetHeadCandidates(), (std::vector<uint32_t>{10, 11}));
  w.SetActiveProduct(2);
  w.SetView(2);
  EXPECT_EQ(w.GetHeadCandidates(), (std::vector<uint32_t>{10, 12, 11, 13}));
  w.SetActiveProduct(4);
  EXPECT_EQ(w.GetHeadCandidates(), (std::vector<uint32_t>{10, 15, 11}));

  // Stepping wraps both ways and gives the avatar the head.
  EXPECT_EQ(w.GetCurrentMaleHead(), 10u);
  Click("dlg_create_load_avatar_prev_head_btn");
  EXPECT_EQ(w.GetCurrentMaleHead(), 11u);
  EXPECT_EQ(w.GetAvatar()->GetAvatar().GetHead(), 11);
  Click("dlg_create_load_avatar_next_head_btn");
  EXPECT_EQ(w.GetCurrentMaleHead(), 10u);
  Click("dlg_create_load_avatar_next_head_btn");
  EXPECT_EQ(w.GetCurrentMaleHead(), 15u);
}

TEST_F(GUIAvatarWidget, ModesSavePathsAndTabs) {
  Save("coop/Anna~Map1.sav", Party(u"Anna", 4));
  CGUICreateLoadAvatarWidget& w = Load();
  EXPECT_EQ(w.GetMode(), 1);  // the scan found Anna
  w.SetMode(4);
  EXPECT_EQ(w.GetMode(), 1);
  EXPECT_EQ(w.GetAvatarSavePath(1), GetSaveFolder() + "coop\\Anna.sav");
  EXPECT_EQ(w.GetAvatarSavePath(3), GetSaveFolder() + "\\Anna.sav");

  // Mode 0 takes the name edit even with entries in the list.
  w.SetMode(0);
  for (const char16_t c : std::u16string(u"Bob")) Edit("dlg_create_load_avatar_name_edit").InsertChar(c);
  EXPECT_EQ(w.GetAvatarSavePath(2), GetSaveFolder() + "addon1/coop\\Bob.sav");

  w.SetTemplateIds({7, 8});
  Click("dlg_create_load_avatar_templates_btn");
  EXPECT_EQ(w.GetMode(), 1);
  EXPECT_EQ(changed, (std::vector<unsigned char>{2}));
  EXPECT_EQ(Control("dlg_create_load_avatar_curr_templateavatar_lbl").GetText(), u"Brin");
  EXPECT_EQ(Control("dlg_create_load_avatar_show_templatelevel_lbl").GetText(), u"Level: 3");
  Click("dlg_create_load_avatar_prev_templateavatar_btn");  // from the first to the last
  EXPECT_EQ(Control("dlg_create_load_avatar_curr_templateavatar_lbl").GetText(), u"Cyra");
  EXPECT_EQ(w.GetAvatar()->GetFlags() & 0xF, 1);

  Click("dlg_create_load_avatar_new_avatar_btn");
  EXPECT_EQ(w.GetMode(), 0);
  EXPECT_EQ(changed, (std::vector<unsigned char>{2, 0}));
  Click("dlg_create_load_avatar_character_list_btn");
  EXPECT_EQ(w.GetMode(), 1);
  EXPECT_EQ(changed, (std::vector<unsigned char>{2, 0, 1}));
  EXPECT_EQ(selected.back(), (std::pair<std::string, unsigned char>{"Anna", 1}));
}
