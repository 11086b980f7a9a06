// The create-or-load avatar widget: its attributes, name edits, new and
// template avatars, heads and modes; the avatar list over savegames, stepping,
// deleting and importing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "rpg/RPGBuildingPlan.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGInventory.h"
#include "rpg/RPGUnitUpgrade.h"
#include "support/PgTestGameFolder.h"
#include "content/ResGameDataWriter.h"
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
  // What the import adds, as far as the game data knows it: building 191
  // with upgrade 45 and unit upgrades 9 and 10, all of faction 1; hero 3001.
  resbuild::BuildingRTS building;
  building.base.buildingType = 191;
  building.fraction = 1;
  building.upgrades = {resbuild::BuildingUpgrade()};
  building.upgrades[0].id = 45;
  data.buildingsRTS = {building};
  resbuild::UnitRTS unit;
  unit.base.id = 77;
  unit.fraction = 1;
  data.unitsRTS = {unit};
  for (const uint16_t id : {9, 10}) {  // a unit's upgrades come in pairs
    resbuild::UnitUpgrade upgrade;
    upgrade.id = id;
    upgrade.unitId = 77;
    data.unitUpgrades.push_back(upgrade);
  }
  resbuild::UnitHero hero;
  hero.base.id = 3001;
  data.heroes = {hero};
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
    CUIMessageBoxDialog* box = OpenBox();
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

  // A file that is no savegame.
  static void Junk(const std::string& relative) {
    const std::string path = GetSaveFolder() + relative;
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    std::ofstream(path) << "not a savegame";
  }
  // The names of the savegames in a folder below the save folder, sorted.
  static std::vector<std::string> Files(const std::string& relative) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(GetSaveFolder() + relative, ec)) {
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  CUIMessageBoxDialog* OpenBox() {
    CUIMessageBoxDialog* box = nullptr;
    for (CUIWidget* child : ui.Desktop().GetChildren()) {
      if (auto* b = dynamic_cast<CUIMessageBoxDialog*>(child)) box = b;
    }
    return box;
  }
  std::vector<std::string> Names(const CGUICreateLoadAvatarWidget& w) {
    std::vector<std::string> names;
    for (const auto& e : w.GetAvatarList()) names.push_back(e.name);
    return names;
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
  const CGUIEntityPreviewWidget& preview = *w.GetPreview();
  EXPECT_EQ(preview.GetContent(), CGUIEntityPreviewWidget::kContentFigure);
  EXPECT_EQ(preview.GetHead(), w.GetAvatar()->GetAvatar().GetHead());
  EXPECT_EQ(preview.GetFemale(), 0u);
  EXPECT_EQ(preview.GetEquipment(), w.GetAvatar()->GetAvatar().GetEquipment().GetSlots(0, 9));
  EXPECT_EQ(preview.GetSceneType(), 4u);
  EXPECT_EQ(Load({{"small_one", "1"}}).GetPreview()->GetSceneType(), 3u);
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

TEST_F(GUIAvatarWidget, ScanListsOneEntryPerAvatarFolderAndProduct) {
  Save("coop/Anna~Map1.sav", Party(u"Anna", 4));
  Save("coop/Anna~Map2.sav", Party(u"Anna", 5));
  Save("coop/Ben.sav", Party(u"Ben", 5));  // no "~": no avatar
  Save("addon1/coop/Anna~Map1.sav", Party(u"Anna", 6, 2));
  CGUICreateLoadAvatarWidget& w = Load({{"valid_products", "base addon1"}});
  using Entry = CGUICreateLoadAvatarWidget::SAvatarEntry;
  EXPECT_EQ(w.GetAvatarList(), (std::vector<Entry>{{"Anna", "coop", 1}, {"Anna", "addon1/coop", 2}}));
  EXPECT_EQ(w.GetMode(), 1);
  EXPECT_TRUE(Control("dlg_create_load_avatar_select_character_widget").IsVisible());
  EXPECT_EQ(w.GetShownAvatarName(), u"Anna");

  // Only Ben.sav: nothing found, a new avatar.
  std::filesystem::remove_all(GetSaveFolder() + "addon1");
  for (const char* f : {"coop/Anna~Map1.sav", "coop/Anna~Map2.sav"}) std::filesystem::remove(GetSaveFolder() + f);
  selected.clear();
  w.ScanAvatars();
  EXPECT_TRUE(w.GetAvatarList().empty());
  EXPECT_EQ(w.GetMode(), 0);
  EXPECT_TRUE(Control("dlg_create_load_avatar_new_character_widget").IsVisible());
  EXPECT_FALSE(Control("dlg_create_load_avatar_select_character_widget").IsVisible());
  EXPECT_EQ(selected, (std::vector<std::pair<std::string, unsigned char>>{{"", 1}}));
}

TEST_F(GUIAvatarWidget, UnreadableSavegamesAreLeftOutAndALaterFileOfTheAvatarIsTried) {
  Junk("coop/Bad~Map1.sav");
  CGUICreateLoadAvatarWidget& w = Load();
  w.ScanAvatars();  // again, with the owner's delegate bound
  EXPECT_TRUE(w.GetAvatarList().empty());
  EXPECT_EQ(w.GetMode(), 1);
  EXPECT_TRUE(Control("dlg_create_load_avatar_select_character_widget").IsVisible());
  EXPECT_EQ(selected, (std::vector<std::pair<std::string, unsigned char>>{{"", 1}}));
  // Stepping through the empty list reads nothing.
  Click("dlg_create_load_avatar_next_avatar_btn");
  Click("dlg_create_load_avatar_prev_avatar_btn");

  Junk("coop/Cid~A.sav");
  Save("coop/Cid~B.sav", Party(u"Cid", 2));
  w.ScanAvatars();
  EXPECT_EQ(Names(w), std::vector<std::string>{"Cid"});
}

TEST_F(GUIAvatarWidget, ViewOneListsOnlyBaseAvatarsOfLevelThirtyAndEveryAddon2Avatar) {
  Save("coop/Low~M.sav", Party(u"Low", 29));
  Save("coop/High~M.sav", Party(u"High", 30));
  Junk("coop/Broken~M.sav");
  Save("addon2/coop/New~M.sav", Party(u"New", 1, 4));
  CGUICreateLoadAvatarWidget& w = Load({{"valid_products", "base addon2"}});
  EXPECT_EQ(Names(w), (std::vector<std::string>{"High", "Low", "New"}));
  w.SetView(1);
  w.ScanAvatars();
  // The unreadable one counts as filtered out; the scan goes on.
  EXPECT_EQ(Names(w), (std::vector<std::string>{"High", "New"}));
  EXPECT_TRUE(Control("dlg_create_load_avatar_select_character_widget").IsVisible());
}

TEST_F(GUIAvatarWidget, StepsWrapAndARescanKeepsTheIndexInsideTheList) {
  for (const char16_t* name : {u"A", u"B", u"C", u"D"}) {
    Save("coop/" + std::string(1, static_cast<char>(name[0])) + "~M.sav", Party(name, 1));
  }
  CGUICreateLoadAvatarWidget& w = Load();
  Click("dlg_create_load_avatar_prev_avatar_btn");  // first -> last
  EXPECT_EQ(w.GetListIndex(), 3u);
  EXPECT_EQ(w.GetShownAvatarName(), u"D");
  EXPECT_EQ(selected.back(), (std::pair<std::string, unsigned char>{"D", 1}));
  Click("dlg_create_load_avatar_next_avatar_import_btn");  // last -> first, the import panel's twin
  EXPECT_EQ(w.GetListIndex(), 0u);
  EXPECT_EQ(Control("dlg_create_load_avatar_name_import_edit").GetText(), u"A");
  Click("dlg_create_load_avatar_prev_avatar_btn");
  std::filesystem::remove(GetSaveFolder() + "coop/C~M.sav");
  std::filesystem::remove(GetSaveFolder() + "coop/D~M.sav");
  w.ScanAvatars();
  EXPECT_EQ(w.GetListIndex(), 0u);
  EXPECT_EQ(w.GetShownAvatarName(), u"A");
}

TEST_F(GUIAvatarWidget, DeletingAlAsksAndKeepsAlexsSavegames) {
  Save("coop/Al~1.sav", Party(u"Al", 1));
  Save("coop/Al~2.sav", Party(u"Al", 1));
  Save("coop/Alex~1.sav", Party(u"Alex", 1));
  CGUICreateLoadAvatarWidget& w = Load();
  ASSERT_EQ(Names(w), (std::vector<std::string>{"Alex", "Al"}));  // by file name: "e" sorts before "~"
  Click("dlg_create_load_avatar_next_avatar_btn");
  ASSERT_EQ(w.GetShownAvatarName(), u"Al");
  Click("dlg_create_load_avatar_delete_avatar_btn");
  Answer(kMessageBoxCancel);
  EXPECT_EQ(Files("coop").size(), 3u);
  Click("dlg_create_load_avatar_delete_avatar_btn");
  Answer(kMessageBoxOk);
  EXPECT_EQ(Files("coop"), std::vector<std::string>{"Alex~1.sav"});
  EXPECT_EQ(Names(w), std::vector<std::string>{"Alex"});
}

TEST_F(GUIAvatarWidget, ImportTurnsABaseCoopAvatarIntoAnAddon1OneWithoutItsHeroes) {
  game.Install("addon1");
  CRPGData bob = Party(u"Bob", 12);
  for (const uint16_t position : {0, 1, 5}) bob.AddHero(position, 3001);
  const CResItemSlot sword(CResItemSlot::kEquipment, 500, {}, 1);
  bob.GetHero(0).GetEquipment().SetSlot(2, sword);
  Save("coop/Bob~Map1.sav", bob);
  CGUICreateLoadAvatarWidget& w = Load({{"valid_products", "addon1"}});
  EXPECT_TRUE(Control("dlg_create_load_avatar_import_btn").IsEnabled());

  Click("dlg_create_load_avatar_import_btn");
  EXPECT_EQ(w.GetMode(), 3);
  EXPECT_TRUE(Control("dlg_create_load_avatar_select_character_import_widget").IsVisible());
  auto& edit = Edit("dlg_create_load_avatar_name_import_edit");
  EXPECT_EQ(edit.GetText(), u"Bob");

  // An empty name writes nothing (the edit refuses path characters).
  edit.SetText(u"../");
  EXPECT_EQ(edit.GetText(), u"");
  Click("dlg_create_load_avatar_import_btn");
  Answer(kMessageBoxYes);
  ASSERT_NE(OpenBox(), nullptr);
  EXPECT_EQ(OpenBox()->GetMessage(), u"TAG NOT FOUND: MBMessageImportAvatarEmptyName");
  Answer(kMessageBoxOk);
  EXPECT_EQ(w.GetMode(), 3);
  EXPECT_TRUE(Files("addon1/coop").empty());

  edit.SetText(u"Rob");
  Click("dlg_create_load_avatar_import_btn");
  Answer(kMessageBoxNo);
  EXPECT_EQ(Files("addon1/coop"), std::vector<std::string>{"Rob~Map1.sav"});
  EXPECT_EQ(Files("coop"), std::vector<std::string>{"Bob~Map1.sav"});
  EXPECT_EQ(w.GetMode(), 1);
  EXPECT_EQ(w.GetValidProducts(), 2);
  EXPECT_EQ(Names(w), std::vector<std::string>{"Rob"});

  const auto rob = LogReadSaveGameParty(GetSaveFolder() + "addon1/coop/Rob~Map1.sav");
  EXPECT_EQ(rob->GetFlags() & 0xF, 2);
  EXPECT_EQ(rob->GetAvatar().GetName(), u"Rob");
  EXPECT_FALSE(rob->HasHero(0));
  EXPECT_FALSE(rob->HasHero(1));
  EXPECT_TRUE(rob->HasHero(5));
  uint16_t count = 0;
  EXPECT_FALSE(rob->GetInventory().GetItems().FindItemSlots(sword, count).empty());
  using Plan = SRPGBuildingPlan;
  EXPECT_EQ(rob->GetInventory().GetBuildingPlans().GetBuildingPlans(1), (std::vector<Plan>{{191, 0}, {0, 45}}));
  EXPECT_EQ(rob->GetInventory().GetUnitUpgrades().GetUnitUpgrades(1), (std::vector<uint32_t>{9, 10}));

  // A second import under a name the add-on has writes nothing.
  Click("dlg_create_load_avatar_import_btn");
  EXPECT_EQ(w.GetMode(), 3);
  edit.SetText(u"Rob");
  Click("dlg_create_load_avatar_import_btn");
  Answer(kMessageBoxYes);
  EXPECT_EQ(OpenBox()->GetMessage(), u"TAG NOT FOUND: MBMessageImportAvatarAlreadyExists");
  Answer(kMessageBoxOk);
  EXPECT_EQ(Files("addon1/coop"), std::vector<std::string>{"Rob~Map1.sav"});
}

TEST_F(GUIAvatarWidget, AnImportWithNothingToImportLeavesAPlainScan) {
  Save("addon1/coop/Ann~M.sav", Party(u"Ann", 1, 2));
  CGUICreateLoadAvatarWidget& w = Load({{"valid_products", "addon1"}});
  Click("dlg_create_load_avatar_import_btn");
  EXPECT_EQ(w.GetMode(), 1);
  EXPECT_EQ(w.GetValidProducts(), 2);
  EXPECT_EQ(Names(w), std::vector<std::string>{"Ann"});
}

TEST_F(GUIAvatarWidget, ListsBeyond128AvatarsAreAddressable) {
  Save("coop/A000~M.sav", Party(u"A", 1));
  for (int i = 1; i < 130; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "A%03d", i);
    std::filesystem::copy_file(GetSaveFolder() + "coop/A000~M.sav", GetSaveFolder() + "coop/" + name + "~M.sav");
  }
  CGUICreateLoadAvatarWidget& w = Load();
  ASSERT_EQ(w.GetAvatarList().size(), 130u);
  Click("dlg_create_load_avatar_prev_avatar_btn");
  EXPECT_EQ(w.GetListIndex(), 129u);
  EXPECT_EQ(w.GetShownAvatarName(), u"A129");
}
