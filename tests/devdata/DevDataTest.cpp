#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "DevData.h"
#include "DevDataAvatars.h"
#include "DevDataSounds.h"
#include "DevDataVideo.h"
#include "gui/GUIHelpers.h"
#include "DevDataLayoutNames.h"
#include "base/Config.h"
#include "base/FsFileSystem.h"
#include "base/HwDatabase.h"
#include "base/XmlDomDocument.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "gui/GUIFactory.h"
#include "gui/GUIPregameChatWidget.h"
#include "platform/audio/AudioSoundFile.h"
#include "platform/video/VideoDecoder.h"
#include "pg/PGLayoutNames.h"
#include "platform/display/DspScreenSizes.h"
#include "res/ResMain.h"
#include "resbuild/ResGameDataWriter.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndSampleData.h"
#include "snd/SndVolumeControl.h"
#include "support/SndTestCapture.h"
#include "content/TempFolder.h"
#include "trn/TrnAtmosphere.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIFactory.h"
#include "ui/UIFont.h"
#include "vis/camera/VisCameraTake.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIToolkit.h"
#include "vis/render/VisAtmosphereSky.h"
#include "vis/render/VisLightSet.h"
#include "vis/render/VisLightingFile.h"
#include "vis/sound/VisCharacterSoundSet.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundAtmospherePlugin.h"

namespace {

namespace fs = std::filesystem;

// The cursors the interface asks for by name.
const char* const kCursors[] = {
    "Default_Cursor", "Active_Cursor", "Scroll_Cursor", "Rotate_Cursor", "Waypoint_Cursor", "Waypoint_Crusade_Cursor",
    "Waypoint_Scout_Cursor", "Waypoint_Patrol_Cursor", "CastSpell_Enabled_Enemy_Cursor",
    "CastSpell_Enabled_Friendly_Cursor", "CastSpell_Disabled_Cursor", "BuildHouse_Possible_Cursor",
    "BuildHouse_BadPlace_Cursor", "BuildHouse_Invalid_Cursor", "Follow_Possible_Cursor", "Follow_Impossible_Cursor",
    "Attack_Possible_Cursor", "Dialog_Cursor", "Lever_Enabled_Cursor", "Lever_Disabled_Cursor",
    "Looting_Possible_Cursor", "Looting_Not_Possible_Cursor", "Merchant_Possible_Cursor", "Mining_Possible_Cursor",
    "Portal_Enabled_Cursor", "Portal_Disabled_Cursor", "WorkAtBuilding_Cursor", "Busy_Cursor"};

std::string Twin(const std::string& file) { return file.substr(0, file.size() - 4) + "_01.xml"; }

// A layout file of the screens' list as a path below the game folder.
std::string Relative(const char* layoutFile) {
  std::string path = layoutFile;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Every layout the screens load, and the twins the wide screen loads.
std::vector<std::string> AllLayouts() {
  std::set<std::string> files;
  for (const SPGLayoutUse& use : pglayout::kUses) {
    files.insert(Relative(use.layoutFile));
    if (use.hasWideTwin) files.insert(Twin(Relative(use.layoutFile)));
  }
  return {files.begin(), files.end()};
}

// Every element below the root, depth first.
template <class Visit>
void ForEachElement(const TiXmlElement* root, Visit visit) {
  for (const TiXmlElement* c = root->FirstChildElement(); c; c = c->NextSiblingElement()) {
    visit(*c);
    ForEachElement(c, visit);
  }
}

std::set<std::string> WidgetNames(const std::string& path) {
  TiXmlDocument doc;
  EXPECT_TRUE(doc.LoadFile(path.c_str())) << path;
  std::set<std::string> names;
  if (doc.RootElement()) {
    ForEachElement(doc.RootElement(), [&](const TiXmlElement& e) {
      if (const char* n = e.Attribute("name")) names.insert(n);
    });
  }
  return names;
}

uint32_t Le16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8);
}

class DevDataFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_tmp = new CTestTempFolder(true);
    s_report = new SDevDataReport(StageGameFolder({MB2_DATA_DIR, Game(), MB2_FONTBAKE, "", ""}));
  }
  static void TearDownTestSuite() {
    CConfig::Destroy();
    delete s_report;
    delete s_tmp;
  }
  static std::string Game() { return s_tmp->Path() + "/game"; }
  static std::string InGame(const std::string& relative) { return Game() + "/" + relative; }

  static CTestTempFolder* s_tmp;
  static SDevDataReport* s_report;
};
CTestTempFolder* DevDataFolder::s_tmp = nullptr;
SDevDataReport* DevDataFolder::s_report = nullptr;

// The contract between the screens and the dev layouts: each layout a screen
// loads (and its twin, where the wide screen loads one) loads as the screen
// would load it, every element is a class the toolkit's factory knows (an
// unknown one would silently make no widget), and every widget name the
// screen looks up is there; a twin holds the same names as its layout.
TEST_F(DevDataFolder, EveryLayoutAndWidgetTheScreensLookUpIsThereInBothShapes) {
  // Layouts name further layouts (the avatar panel's) below the game folder.
  CTestWorkingFolder cwd(Game());
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  // The game's own classes too, as the pre-game registers them.
  const CGUIFactory gui;
  CUIDesktop::Instance()->GetFactory().CopyClasses(gui);
  const CUIFactory& factory = CUIDesktop::Instance()->GetFactory();
  for (const SPGLayoutUse& use : pglayout::kUses) {
    std::vector<std::string> files{Relative(use.layoutFile)};
    if (use.hasWideTwin) files.push_back(Twin(files[0]));
    for (const std::string& relative : files) {
      SCOPED_TRACE(std::string(use.screenClass) + ": " + relative);
      const std::string path = InGame(relative);
      TiXmlDocument doc;
      ASSERT_TRUE(doc.LoadFile(path.c_str())) << doc.ErrorDesc();
      ForEachElement(doc.RootElement(), [&](const TiXmlElement& e) {
        const std::string name = e.Value();
        if (name != "Children" && name != "InactiveArea") {
          EXPECT_TRUE(factory.FindClass(name)) << name;
        }
      });
      CXmlFile file(path);
      ASSERT_TRUE(file.IsLoaded());
      CXmlHandle root(file);
      CUIScreenLayer layer(nullptr, root);
      for (const char* widget : use.widgets) {
        EXPECT_TRUE(layer.FindChild(widget)) << widget;
        // A room's chat is the working one, with the edit of its own layout.
        if (std::string_view(widget).ends_with("_chat_widget")) {
          const auto* chat = dynamic_cast<CGUIPregameChatWidget*>(layer.FindChild(widget));
          EXPECT_TRUE(chat && chat->GetChatEdit()) << widget;
        }
      }
    }
    if (use.hasWideTwin) {
      EXPECT_EQ(WidgetNames(InGame(files[0])), WidgetNames(InGame(files[1]))) << files[0];
    }
  }
  ShutdownUIToolkit();
}

// The avatar panels' content: the staged database loads, every player
// template makes an avatar of its own, and heads of both genders are
// flagged for avatars.
TEST_F(DevDataFolder, GameDataHoldsThePlayerTemplatesAndAvatarHeads) {
  {
    CTestWorkingFolder cwd(Game());
    ASSERT_TRUE(CResMain::LoadAtStartup());
    for (const uint32_t id : kDevPlayerTemplates) {
      SCOPED_TRACE(id);
      const CRPGData party(id, 0xF0F0);
      const std::string name = "Avatar " + std::to_string(id);
      EXPECT_EQ(party.GetAvatar().GetName(), std::u16string(name.begin(), name.end()));
    }
    int male = 0, female = 0;
    for (const auto& [id, head] : CResMain::Instance()->GetHeadTable()) {
      if (head.IsSelectable()) ++(head.IsFemale() ? female : male);
    }
    EXPECT_EQ(male, 3);
    EXPECT_EQ(female, 3);
  }
  CResMain::Destroy();
  CFsFileSystem::Destroy();
}

TEST_F(DevDataFolder, EveryTextTagOfTheScreensIsInTheLanguageFile) {
  std::set<std::string> tags(std::begin(kDevCodeTextTags), std::end(kDevCodeTextTags));
  for (const std::string& relative : AllLayouts()) {
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(InGame(relative).c_str())) << relative;
    ForEachElement(doc.RootElement(), [&](const TiXmlElement& e) {
      for (const char* a : {"loca_tag", "quickinfo_loca_tag", "tooltip_loca_tag"}) {
        if (const char* tag = e.Attribute(a)) tags.insert(tag);
      }
    });
  }
  CTestWorkingFolder cwd(Game());
  const CResMain& db = *CResMain::Instance();
  for (const std::string& tag : tags) {
    EXPECT_TRUE(db.StringExistsUI(tag)) << tag;
  }
  CResMain::Destroy();
}

TEST_F(DevDataFolder, EveryCursorAndTextureNamedHasItsImage) {
  TiXmlDocument doc;
  ASSERT_TRUE(doc.LoadFile(InGame(kDevCursorFile).c_str()));
  const std::string folder = doc.RootElement()->Attribute("TexturePath");
  std::set<std::string> listed;
  for (const TiXmlElement* c = doc.RootElement()->FirstChildElement(); c; c = c->NextSiblingElement()) {
    listed.insert(c->Attribute("name"));
    SCOPED_TRACE(c->Attribute("name"));
    std::ifstream in(InGame(folder + c->Attribute("texture")), std::ios::binary);
    const std::string tga((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(tga.size(), 18u + 32 * 32 * 4);
    EXPECT_EQ(Le16(tga, 12), 32u);
    EXPECT_EQ(Le16(tga, 14), 32u);
  }
  for (const char* cursor : kCursors) {
    EXPECT_TRUE(listed.count(cursor)) << cursor;
  }

  std::set<std::string> textures(std::begin(kDevCodeTextures), std::end(kDevCodeTextures));
  for (const std::string& relative : AllLayouts()) {
    TiXmlDocument layout;
    ASSERT_TRUE(layout.LoadFile(InGame(relative).c_str()));
    ForEachElement(layout.RootElement(), [&](const TiXmlElement& e) {
      for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
        if (std::string(a->Name()).rfind("texture", 0) == 0) textures.insert(a->Value());
      }
    });
  }
  for (const std::string& t : textures) {
    EXPECT_TRUE(fs::is_regular_file(InGame(t))) << t;
  }
  for (const char* presence : {"addon1/data/addon1.xml", "addon2/data/addon2.xml", "base/data/GameData.cff",
                               "base/data/teamColors.xml", "base/data/litConfig.xml", "base/script/GDS/GdsBase.lua",
                               "base/sound/trackSkipInPoints.xml", "base/sound/config.xml", "base/data/hwdb.xml"}) {
    EXPECT_TRUE(fs::is_regular_file(InGame(presence))) << presence;
  }
  EXPECT_FALSE(fs::exists(InGame("base/data/english.cff.txt")));  // the source is compiled, not copied
  // The hardware database the start-up reads: it loads, warns about no
  // driver, and recommends settings by the adapter's description alone
  // (which descriptions get them: the start-up's own tests).
  CXmlDomDocument hwdb;
  EXPECT_NO_THROW(hwdb.Load(InGame("base/data/hwdb.xml")));
  CHwDatabase database;
  ParseHardwareDatabase(hwdb.GetRootElement(), database);
  EXPECT_NE(hwdb.GetRootElement(), nullptr);
  EXPECT_TRUE(database.hazards.empty());
  EXPECT_FALSE(database.settings.empty());
  for (const SHwSetting& s : database.settings) EXPECT_EQ(s.kind, SHwSetting::kGfxPattern) << s.option;
}

// The base lighting keeps the ground under the iso camera (45-62 m away)
// clear of haze, which the light set's own fog (from the eye on) covered in
// blue, and still fades the far terrain into the sky.
TEST_F(DevDataFolder, TheBaseLightingLeavesTheGroundNearTheCameraClear) {
  CTestWorkingFolder cwd(Game());
  SVisLightSet set;
  SVisLightingValues values;
  IVisLightingTarget target;
  ASSERT_TRUE(VisReadLightingFile(kVisLitConfig, set, values, target, 0.0f));
  CTrnAtmosphere atmosphere;
  CVisAtmosphereSky sky(atmosphere);
  sky.SetLightSet(set);
  const CGeoVector3 extinction = atmosphere.sky.betaRayleigh + atmosphere.sky.betaMie;
  const auto blue = [&](float distance) {
    return std::exp(-extinction.z * std::max(atmosphere.FogPath(distance), 0.0f));
  };
  EXPECT_EQ(blue(62.0f), 1.0f);
  EXPECT_GT(blue(100.0f), 0.9f);
  EXPECT_LT(blue(300.0f), 0.1f);
}

// A font name the baked settings lack would quietly draw in the default font,
// and a screen size without its group draws every text in the one global
// default, sized for 768 rows: each size the display devices offer (the
// options dialog lists them) has the three fonts, its default and every font
// a layout names.
TEST_F(DevDataFolder, EveryFontTheLayoutsNameIsBakedForEveryScreenSizeOffered) {
  TiXmlDocument settings;
  ASSERT_TRUE(settings.LoadFile(InGame("base/ui/fonts/FontSettings.xml").c_str()));
  std::map<std::string, std::set<std::string>> baked;  // "1024x768" -> font names
  ForEachElement(settings.RootElement(), [&](const TiXmlElement& e) {
    const TiXmlElement* group = e.Parent() ? e.Parent()->ToElement() : nullptr;
    if (!group || !group->Attribute("width") || !group->Attribute("height")) return;
    const std::string size = std::string(group->Attribute("width")) + "x" + group->Attribute("height");
    if (std::string(e.Value()) == "FontDefault" && e.Attribute("filename")) baked[size].insert("(default)");
    if (std::string(e.Value()) == "Font" && e.Attribute("name")) baked[size].insert(e.Attribute("name"));
  });
  std::vector<std::string> shapes;
  for (const SDspScreenSize& size : kDspCommonScreenSizes) {
    shapes.push_back(std::to_string(size.width) + "x" + std::to_string(size.height));
  }
  for (const std::string& shape : shapes) {
    for (const char* font : {"Small", "Medium", "Large", "(default)"}) {
      EXPECT_TRUE(baked[shape].count(font)) << font << " at " << shape;
    }
  }
  std::map<std::string, std::string> named;  // font -> the first layout naming it
  for (const std::string& relative : AllLayouts()) {
    TiXmlDocument layout;
    ASSERT_TRUE(layout.LoadFile(InGame(relative).c_str())) << relative;
    ForEachElement(layout.RootElement(), [&](const TiXmlElement& e) {
      if (const char* font = e.Attribute("font")) named.emplace(font, relative);
    });
  }
  for (const auto& [font, relative] : named) {
    for (const std::string& shape : shapes) {
      EXPECT_TRUE(baked[shape].count(font)) << font << " (named in " << relative << ") at " << shape;
    }
  }
}

// Every screen and dialog layout of both shapes is given in the virtual
// 1024 x 768 screen: an element placed beyond it is cut off or never drawn.
TEST(DevDataLayouts, EveryScreenLiesWithinTheVirtualScreenAndHasABackgroundOfItsOwn) {
  int screens = 0;
  for (const auto& entry : fs::recursive_directory_iterator(MB2_DATA_DIR)) {
    if (entry.path().extension() != ".xml" || entry.path().parent_path().filename() != "dialogs") continue;
    TiXmlDocument layout;
    ASSERT_TRUE(layout.LoadFile(entry.path().string().c_str())) << entry.path();
    const std::string root = layout.RootElement()->Value();
    if (root != "Screen" && root != "Dialog") continue;
    ++screens;
    SCOPED_TRACE(entry.path().filename().string());
    // A layer without an image or a background alpha of its own draws the
    // toolkit's bare white wherever its children leave room (a label that
    // fits its height to a short text leaves a white band under it).
    const TiXmlElement& top = *layout.RootElement();
    EXPECT_TRUE(top.Attribute("texture") || top.Attribute("bg_alpha")) << "bare white background";
    // Depth first with each element's absolute top-left.
    const std::function<void(const TiXmlElement&, double, double)> visit = [&](const TiXmlElement& e, double ox,
                                                                              double oy) {
      double x = 0, y = 0, w = 0, h = 0;
      e.QueryDoubleAttribute("pos_x", &x);
      e.QueryDoubleAttribute("pos_y", &y);
      e.QueryDoubleAttribute("width", &w);
      e.QueryDoubleAttribute("height", &h);
      x += ox;
      y += oy;
      const char* name = e.Attribute("name");
      EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 1024.01 && y + h <= 768.01) << (name ? name : "?");
      // The background colour tints the image: a clear one hides it. And a
      // bare container (or slider) draws the toolkit's white behind its parts.
      const char* alpha = e.Attribute("bg_alpha");
      EXPECT_FALSE(e.Attribute("texture") && alpha && std::string(alpha) == "0") << (name ? name : "?") << ": hidden image";
      const std::string kind = e.Value();
      const bool container = kind == "UISlider" || (kind == "UIWidget" && e.FirstChildElement("Children"));
      EXPECT_FALSE(container && !e.Attribute("texture") && !alpha) << (name ? name : "?") << ": bare white background";
      if (const TiXmlElement* children = e.FirstChildElement("Children")) {
        for (const TiXmlElement* c = children->FirstChildElement(); c; c = c->NextSiblingElement()) visit(*c, x, y);
      }
    };
    visit(*layout.RootElement(), 0, 0);
  }
  EXPECT_GE(screens, 20);
}

// The menus' quick-info box is the menu base's own (a code-set rectangle,
// the same in both screen shapes); no element of a menu's layout or of its
// wide twin may lie over it.
TEST_F(DevDataFolder, NoLayoutElementCoversTheQuickInfoBoxInEitherShape) {
  struct SCase {
    const char* layout;
    float top, bottom;  // the box spans x 311 to 719
    bool twin;
  };
  const SCase cases[] = {{pglayout::kMainMenu, 570, 628, true},
                         {pglayout::kSingleplayerMenu, 570, 628, true},
                         {pglayout::kSkirmishSetupMenu, 679, 737, true},
                         {pglayout::kSkirmishPrepareMenu, 679, 737, true},
                         {pglayout::kLanMenu, 679, 737, true},
                         {pglayout::kLanSetupHost, 679, 737, true},
                         {pglayout::kLanPvPPrepareHost, 679, 737, true},
                         {pglayout::kLanPvPPrepareClient, 679, 737, true},
                         {pglayout::kLanCoopPrepareHost, 679, 737, false},
                         {pglayout::kLanCoopPrepareClient, 679, 737, false}};
  for (const SCase& c : cases) {
    std::vector<std::string> shapes{Relative(c.layout)};
    if (c.twin) shapes.push_back(Twin(Relative(c.layout)));
    for (const std::string& relative : shapes) {
      SCOPED_TRACE(relative);
      TiXmlDocument layout;
      ASSERT_TRUE(layout.LoadFile(InGame(relative).c_str()));
      const TiXmlElement* children = layout.RootElement()->FirstChildElement("Children");
      ASSERT_NE(children, nullptr);
      for (const TiXmlElement* e = children->FirstChildElement(); e; e = e->NextSiblingElement()) {
        double x = 0, y = 0, w = 0, h = 0;
        e->QueryDoubleAttribute("pos_x", &x);
        e->QueryDoubleAttribute("pos_y", &y);
        e->QueryDoubleAttribute("width", &w);
        e->QueryDoubleAttribute("height", &h);
        const bool overlaps = x < 719 && x + w > 311 && y < c.bottom && y + h > c.top;
        EXPECT_FALSE(overlaps) << e->Attribute("name");
      }
    }
  }
}

// The avatar panel makes a new avatar from its layout's base-game template
// as it is built; without one (id 0) it logs a warning and shows no avatar.
// Its panel layout ("extern_xml") is its child and must fit inside it.
TEST_F(DevDataFolder, EveryAvatarPanelNamesADevTemplateAndHoldsItsPanelLayout) {
  int panels = 0;
  for (const std::string& relative : AllLayouts()) {
    TiXmlDocument layout;
    ASSERT_TRUE(layout.LoadFile(InGame(relative).c_str()));
    ForEachElement(layout.RootElement(), [&](const TiXmlElement& e) {
      if (std::string(e.Value()) != "GUICreateLoadAvatarWidget") return;
      ++panels;
      const char* id = e.Attribute("playertemplateid");
      ASSERT_NE(id, nullptr) << relative;
      EXPECT_NE(std::find(std::begin(kDevPlayerTemplates), std::end(kDevPlayerTemplates), std::stoul(id)),
                std::end(kDevPlayerTemplates))
          << relative << ": " << id;
      // Its panel layout must fit inside: a part outside takes no clicks.
      TiXmlDocument panel;
      ASSERT_TRUE(panel.LoadFile(InGame(e.Attribute("extern_xml")).c_str()));
      double width = 0, panelWidth = 0;
      e.QueryDoubleAttribute("width", &width);
      panel.RootElement()->QueryDoubleAttribute("width", &panelWidth);
      EXPECT_GE(width, panelWidth) << relative;
    });
  }
  EXPECT_GE(panels, 2);
}

// The menus' quick-info line is one plain label 400 units wide: a longer
// text runs out of its box. Measured in the default font of every screen
// shape, scaled to the 1024-unit virtual width.
TEST_F(DevDataFolder, EveryQuickInfoTextFitsItsLineInEveryScreenShape) {
  CTestWorkingFolder cwd(Game());
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  std::ifstream source(std::string(MB2_DATA_DIR) + "/base/data/english.cff.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  const std::vector<SDevDataText> texts = ParseLanguageSource(text, "english.cff.txt");
  TiXmlDocument settings;
  ASSERT_TRUE(settings.LoadFile(InGame("base/ui/fonts/FontSettings.xml").c_str()));
  int shapes = 0;
  ForEachElement(settings.RootElement(), [&](const TiXmlElement& e) {
    const TiXmlElement* group = e.Parent() ? e.Parent()->ToElement() : nullptr;
    if (std::string(e.Value()) != "FontDefault" || !group) return;
    ++shapes;
    const float toVirtual = 1024.0f / std::stof(group->Attribute("width"));
    CUIFont font(e.Attribute("filename"));
    for (const SDevDataText& t : texts) {
      if (t.tag.size() < 2 || t.tag.compare(t.tag.size() - 2, 2, "QI") != 0) continue;
      EXPECT_LE(font.GetTextWidth(t.text) * toVirtual, 400.0f) << t.tag << " at " << group->Attribute("width");
    }
  });
  EXPECT_GE(shapes, 2);
  ShutdownUIToolkit();
}

// Every edit box of the screens, drawn in its own font at every screen
// shape, holds the glyphs that reach lowest and highest: the box cuts what
// leaves it, and a cut "g" or "y" is what a player reads as a fault.
TEST_F(DevDataFolder, EveryEditBoxHoldsItsTextsDescendersInEveryScreenShape) {
  CTestWorkingFolder cwd(Game());
  TiXmlDocument settings;
  ASSERT_TRUE(settings.LoadFile(InGame("base/ui/fonts/FontSettings.xml").c_str()));
  const std::u16string probe = u"gjpqyT\u00C4";
  int edits = 0;
  ForEachElement(settings.RootElement(), [&](const TiXmlElement& shape) {
    if (std::string(shape.Value()) != "Resolution") return;
    const float width = std::stof(shape.Attribute("width")), height = std::stof(shape.Attribute("height"));
    // Without a display the fonts are those of the screen size already set.
    UISetScreenSize(width, height);
    InitUIToolkit(static_cast<int32_t>(width), static_cast<int32_t>(height), false, "", nullptr, nullptr, nullptr);
    const SUIScreenScale& scale = UIGetScreenScale();
    for (const std::string& relative : AllLayouts()) {
      TiXmlDocument doc;
      ASSERT_TRUE(doc.LoadFile(InGame(relative).c_str())) << relative;
      ForEachElement(doc.RootElement(), [&](const TiXmlElement& e) {
        if (std::string(e.Value()) != "UIEdit") return;
        ++edits;
        double boxWidth = 0, boxHeight = 0;
        e.QueryDoubleAttribute("width", &boxWidth);
        e.QueryDoubleAttribute("height", &boxHeight);
        const SUIRect box{0, 0, static_cast<float>(boxWidth), static_cast<float>(boxHeight)};
        CUIEdit edit(e.Attribute("name"), u"", box, nullptr);
        if (const char* font = e.Attribute("font")) edit.SetFontByName(font);
        edit.SetText(probe);
        CUIBatchRenderer batches;
        edit.Draw(batches, box, nullptr, SUIRect{0, 0, 1024, 768});
        const CUIFont& font = *edit.GetFont();
        // Each glyph quad as drawn (after the box's clip) and as the font gives it.
        int glyphs = 0;
        for (const auto& [key, batch] : batches.GetBatches()) {
          if (batch.vertexFormat != kUIGlyphVertexFormat) continue;
          for (size_t q = 0; (q + 6) * sizeof(SUIGlyphVertex) <= batch.vertices.GetSize(); q += 6) {
            SUIGlyphVertex lb, rt;
            std::memcpy(&lb, batch.vertices.GetData() + q * sizeof lb, sizeof lb);
            std::memcpy(&rt, batch.vertices.GetData() + (q + 2) * sizeof rt, sizeof rt);
            for (char16_t c : probe) {
              const SUIGlyph* g = font.FindGlyph(c);
              if (!g || std::fabs(g->uLeft - lb.u1) > 1e-6f || std::fabs(g->vTop - rt.v1) > 1e-6f) continue;
              ++glyphs;
              const float drawn = (rt.y - lb.y) * scale.screenHeight / 2;
              EXPECT_NEAR(drawn, font.GetSize() * g->height, 0.01f)
                  << "the foot or head of " << char(c <= 0x7F ? c : '?') << " cut off in " << e.Attribute("name")
                  << " of " << relative << " at " << width << " x " << height;
              break;
            }
          }
        }
        EXPECT_EQ(glyphs, static_cast<int>(probe.size())) << e.Attribute("name") << " of " << relative;
      });
    }
    ShutdownUIToolkit();
  });
  EXPECT_GT(edits, 10);
}

// The seed makes a windowed 1024 x 768 start without a hardware check, and a
// rerun leaves the settings the player has made since.
TEST_F(DevDataFolder, TheSeedConfigIsWrittenOnlyIntoAUserFolderWithoutOne) {
  ASSERT_TRUE(s_report->configSeeded);
  CConfig* config = CConfig::Instance();
  EXPECT_EQ(config->GetInt("meta", "forcechecksettings", 1), 0);
  EXPECT_EQ(config->GetInt("meta", "forcecheckdriver", 1), 0);
  EXPECT_EQ(config->GetInt("Application", "Fullscreen", 1), 0);
  EXPECT_EQ(config->GetUInt("Application", "ScreenWidth", 0), 1024u);
  EXPECT_EQ(config->GetUInt("Application", "ScreenHeight", 0), 768u);
  ASSERT_TRUE(config->SetInt("Application", "ScreenWidth", 1280));

  const SDevDataReport again = StageGameFolder({MB2_DATA_DIR, Game(), "", "", ""});
  EXPECT_FALSE(again.configSeeded);
  EXPECT_EQ(again.configPath, s_report->configPath);
  EXPECT_EQ(config->GetUInt("Application", "ScreenWidth", 0), 1280u);
}

TEST(DevDataLanguageSource, ReadsTagsAndTextsAndNamesTheLineOfAnError) {
  const std::vector<SDevDataText> texts =
      ParseLanguageSource("# comment\n\n  Tag1 = One = two \nTAG2=\xC3\xA4\r\n", "x.cff.txt");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].tag, "Tag1");
  EXPECT_EQ(texts[0].text, u"One = two");
  EXPECT_EQ(texts[1].tag, "TAG2");
  EXPECT_EQ(texts[1].text, u"\u00E4");
  for (const char* bad : {"a = b\nno equals sign\n", "a = b\n = text\n"}) {
    try {
      ParseLanguageSource(bad, "x.cff.txt");
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "x.cff.txt:2: expected \"Tag = Text\"");
    }
  }
}

TEST(DevDataLanguageSource, RecordTagsFillTheirTablesAndPlainTagsTheInterfaceStrings) {
  resbuild::LanguageFile language;
  AddLanguageText(language, {"PgMnuMainQuit", u"Quit"});
  AddLanguageText(language, {"@UnitRTS 69", u"Worker |  Gathers goods. "});
  AddLanguageText(language, {"@BuildingRTS  131", u"Headquarters"});
  AddLanguageText(language, {"@Resource 7", u"Stone | a | b"});
  ASSERT_EQ(language.uiStrings.size(), 1u);
  EXPECT_EQ(language.uiStrings[0].tag, "PgMnuMainQuit");
  ASSERT_EQ(language.unitsRTS.size(), 1u);
  EXPECT_EQ(language.unitsRTS[0].id, 69u);
  EXPECT_EQ(language.unitsRTS[0].name, u"Worker");
  EXPECT_EQ(language.unitsRTS[0].description, u"Gathers goods.");
  ASSERT_EQ(language.buildingsRTS.size(), 1u);
  EXPECT_EQ(language.buildingsRTS[0].name, u"Headquarters");
  EXPECT_EQ(language.buildingsRTS[0].description, u"");
  ASSERT_EQ(language.resources.size(), 1u);
  EXPECT_EQ(language.resources[0].description, u"a | b");  // only the first bar divides
  // A quest's three texts; missing ones stay empty.
  AddLanguageText(language, {"@Quest 500", u"Hunt | Slay three. | Done"});
  AddLanguageText(language, {"@Quest 501", u"Walk"});
  ASSERT_EQ(language.quests.size(), 2u);
  EXPECT_EQ(language.quests[0].id, 500u);
  EXPECT_EQ(language.quests[0].texts, (std::array<std::u16string, 3>{u"Hunt", u"Slay three.", u"Done"}));
  EXPECT_EQ(language.quests[1].texts, (std::array<std::u16string, 3>{u"Walk", u"", u""}));
  // A spoken line goes to the conversation bars' own table, under its tag.
  AddLanguageText(language, {"@Dialog TxtHello", u"Hello | there"});
  ASSERT_EQ(language.dialogStrings.size(), 1u);
  EXPECT_EQ(language.dialogStrings[0].tag, "TxtHello");
  EXPECT_EQ(language.dialogStrings[0].text, u"Hello | there");
  EXPECT_EQ(language.uiStrings.size(), 1u);
  for (const char* bad : {"@Nope 1", "@UnitRTS", "@UnitRTS x", "@UnitRTS -1", "@UnitRTS 1 2", "@UnitRTS 99999999999",
                          "@Quest x", "@Quest 1 2", "@Dialog", "@Dialog a b"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(AddLanguageText(language, {bad, u"x"}), std::runtime_error);
  }
  EXPECT_EQ(language.unitsRTS.size(), 1u);
}

// Layouts are data: a texture name never makes devdata write outside the
// game folder.
TEST(DevDataStaging, ATextureNameOutsideTheGameFolderIsAnError) {
  CTestTempFolder tmp(true);
  tmp.WriteFile("data/base/gfx/ui/cursor/MouseCursors.xml", "<MouseCursorList TexturePath=\"base/gfx/\"/>");
  tmp.WriteFile("data/base/ui/dialogs/x.xml", "<Screen texture=\"base/../../escape.tga\"/>");
  try {
    StageGameFolder({tmp / "data", tmp / "game", "", tmp / "user", ""});
    ADD_FAILURE() << "staged";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "a texture outside the game folder: ../escape.tga");
  }
  EXPECT_FALSE(fs::exists(tmp / "escape.tga"));
}

}  // namespace


TEST_F(DevDataFolder, EverySoundDecodesInItsToneAndTheSoundFilesRead) {
  CTestWorkingFolder cwd(Game());
  for (const SDevSound& sound : DevSoundFiles()) {
    SCOPED_TRACE(sound.path);
    plat::SAudioPcm pcm;
    plat::EAudioFileKind kind{};
    ASSERT_TRUE(plat::CAudioSoundFile::DecodeAll(SndOpenFileSource(sound.path), true, pcm, &kind));
    EXPECT_EQ(kind, sound.mp3 ? plat::EAudioFileKind::Mp3 : plat::EAudioFileKind::Wav);
    EXPECT_EQ(pcm.GetFrames(), uint64_t(22050) * sound.ms / 1000);
    EXPECT_GT(TestToneLevel(pcm, sound.hz), 0.3);
  }
  EXPECT_EQ(DevSoundFiles()[0].hz, DevSoundTagFrequency("uiui"));
  // The theme the menu picks for the folder's add-ons is there, in the menu's tone.
  const std::string theme = GetMenuMusicTrack().substr(2);
  const std::vector<SDevSound> files = DevSoundFiles();
  const auto found =
      std::find_if(files.begin(), files.end(), [&](const SDevSound& sound) { return sound.path == theme; });
  ASSERT_NE(found, files.end()) << theme;
  EXPECT_EQ(found->hz, kDevMenuThemeHz);

  SSndStartupSettings settings;
  settings.device = ESndDevice::None;
  CSndMain main(settings, SSndCrossFadeConfig());
  main.GetVolumeControl().Load("./base/sound/config.xml", "soundVolume");
  EXPECT_FLOAT_EQ(main.GetVolumeControl().GetTagVolume(SndPackTag("uiui")), 0.8f);
  main.GetMusicManager().LoadTrackSkipInPoints("./base/sound/trackSkipInPoints.xml");
  ASSERT_TRUE(main.GetMusicManager().GetSkipInPoints("base/sound/00_music/mb2_battle_eternal.mp3"));
  EXPECT_EQ(main.GetMusicManager().GetSkipInPoints("base/sound/00_music/mb2_battle_eternal.mp3")->size(), 2u);
}

// The world's sound sets read whole, and every file they name is one the
// folder holds in its tag's tone: the weapons, voices, footsteps and the
// Duel map's atmosphere are heard.
TEST_F(DevDataFolder, TheWorldSoundSetsNameOnlySoundsOfTheFolder) {
  CTestWorkingFolder cwd(Game());
  std::map<std::string, double> tones;
  for (const SDevSound& sound : DevSoundFiles()) tones[sound.path] = sound.hz;
  const auto expectTone = [&](const std::string& file, const char* tag) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(tones.count(file));
    EXPECT_EQ(tones[file], DevSoundTagFrequency(tag));
  };
  SSndStartupSettings settings;
  settings.device = ESndDevice::None;
  CSndMain main(settings, SSndCrossFadeConfig());
  SVisSoundContext context;
  context.sound = &main;
  CVisSound sound(context);
  for (uint32_t type = 0; type < kVisWeaponMaterialTypeCount; ++type)
    if (const TVisWeightedFiles* files = sound.FindWeaponSounds(type, kVisWeaponActionHit))
      for (const SVisWeightedFile& f : *files) expectTone(f.file, "weap");
  EXPECT_NE(sound.FindWeaponSounds(15, kVisWeaponActionHit), nullptr);
  // The base voices, and the second add-on's that single-player games answer with.
  CVisSoundAcknowledgementInformation addon;
  addon.Init("addon2/sound/acknowledgement.xml");
  const CVisSoundAcknowledgementInformation& addonVoices = addon;
  for (const CVisSoundAcknowledgementInformation* voices : {&sound.GetAcknowledgements(), &addonVoices}) {
    ASSERT_FALSE(voices->GetTable().empty());
    for (const auto& [key, files] : voices->GetTable())
      for (const SVisWeightedFile& f : files) expectTone(f.file, "uiui");
  }
  const CVisCharacterSoundFile* steps = sound.ShareCharacterSoundFile("").get();
  ASSERT_NE(steps->Find("base/gfx/units/skirmish_worker_walk.ska"), nullptr);
  for (const auto& [name, animation] : steps->GetAnimations())
    for (const auto& [index, files] : animation.keyframeSounds)
      for (const SVisWeightedFile& f : files) expectTone(f.file, "anim");
  for (const char* set : {"base/sound/04_atmosphere/atmo_day.xml", "base/sound/04_atmosphere/atmo_night.xml"}) {
    SVisAtmosphereSet record;
    record.name = set;
    SVisAtmosphereVariant variant;
    ASSERT_TRUE(sound.GetAtmospherePlugin()->GetAtmosphereSet(record, variant)) << set;
    expectTone(record.stereoFile, "atmo");
    expectTone(variant.file, "atmo");
  }
  EXPECT_TRUE(tones.count(kDevDuelOpeningMusic));
  EXPECT_TRUE(tones.count(kDevDuelDayMusic));
}

// The action bar moves its buttons down by the layout's single-row offset
// when no action uses the lower row (a barracks' or a stable's list): both
// rows stay inside the bar's screen, moved or not.
TEST_F(DevDataFolder, TheActionBarsRowsStayOnItsScreenWhateverRowsAreInUse) {
  for (const char* layout : {"base/ui/dialogs/gui_action_bar.xml", "base/ui/dialogs/gui_action_bar_01.xml"}) {
    SCOPED_TRACE(layout);
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(InGame(layout).c_str()));
    const TiXmlElement* screen = doc.RootElement();
    double height = 0, offset = 0;
    screen->QueryDoubleAttribute("height", &height);
    screen->QueryDoubleAttribute("SingleRowYOffset", &offset);
    const TiXmlElement* container = nullptr;
    ForEachElement(screen, [&](const TiXmlElement& e) {
      if (const char* n = e.Attribute("name"); n && std::string(n) == "gui_action_bar_btn_container") container = &e;
    });
    ASSERT_NE(container, nullptr);
    double top = 0, rows = 0;
    container->QueryDoubleAttribute("pos_y", &top);
    container->QueryDoubleAttribute("height", &rows);
    EXPECT_LE(top + rows, height);
    EXPECT_LE(offset + rows, height);  // the container's top becomes the offset
  }
}

// The game-over camera take loads as a take of the take reader; given the
// fallen avatar's tag, as the game widget gives both its tracks, its eye
// comes down from high above to a few metres beside the avatar over 16 s,
// looking a metre above it.
TEST_F(DevDataFolder, TheGameOverCameraTakeFliesToTheTaggedAvatar) {
  struct SAvatarAt final : IVisCameraTagWorld {
    bool GetTransform(const std::string& tag, CGeoTransform& out) const override {
      if (tag != "pl_HumanAvatar_DEAD") return false;
      out = CGeoTransform();
      out.translation = CGeoVector3(40, 2, 50);
      return true;
    }
    bool GetPosition(const std::string&, CGeoVector3&) const override { return false; }
  } world;
  const std::unique_ptr<CVisCameraTake> take =
      CVisCameraTake::Load(InGame("base/script/DialogCameraTakes/GameOver_Camera.tak"), &world);
  ASSERT_NE(take, nullptr);
  CVisCameraTrack& eye = *take->GetSourceTrack();
  CVisCameraTrack& focus = *take->GetTargetTrack();
  eye.SetScriptTag("pl_HumanAvatar_DEAD");
  focus.SetScriptTag("pl_HumanAvatar_DEAD");
  EXPECT_EQ(eye.GetDuration(), 16.0f);
  EXPECT_LT((focus.GetPosition(3.0f) - CGeoVector3(40, 3, 50)).Length(), 1e-4f);
  const CGeoVector3 start = eye.GetPosition(0.0f) - CGeoVector3(40, 2, 50);
  const CGeoVector3 end = eye.GetPosition(16.0f) - CGeoVector3(40, 2, 50);
  EXPECT_GT(start.Length(), 25.0f);
  EXPECT_GT(end.y, 2.0f);
  // It rests near the avatar, yet beyond the 15 m within which a figure
  // fades out before the camera.
  EXPECT_GT(end.Length(), 15.0f);
  EXPECT_LT(end.Length(), 25.0f);
}

// The game opens on the logo video: 3 s of 640 x 480 that the video reader
// plays to its last frame, dark at the start and lit in the middle.
TEST_F(DevDataFolder, TheLogoVideoPlaysThreeSecondsOf640By480) {
  std::ifstream in(InGame(kDevLogoVideo), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  plat::CVideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(std::make_unique<plat::CVideoMemorySource>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                                      bytes.size())))
      << decoder.GetError();
  const plat::SVideoStreamInfo& info = decoder.GetInfo();
  EXPECT_EQ(info.width, 640u);
  EXPECT_EQ(info.height, 480u);
  EXPECT_EQ(info.frameCount, 75u);
  EXPECT_EQ(info.duration, 30000000);
  std::vector<uint8_t> frame(640 * 480 * 4);
  auto red = [&](uint32_t x, uint32_t y) { return frame[(y * 640 + x) * 4 + 2]; };
  uint32_t frames = 0;
  while (decoder.DecodeNextFrame()) {
    ASSERT_TRUE(decoder.CopyFrame(frame.data(), 640 * 4, 640, 480));
    if (frames == 0) {
      EXPECT_EQ(red(320, 358), 0);  // the bar, still dark
    } else if (frames == 40) {
      EXPECT_NEAR(red(320, 358), 240, 4);  // lit (written 240; 4:2:0 moves colours a few steps)
    }
    ++frames;
  }
  EXPECT_EQ(frames, 75u);
}
