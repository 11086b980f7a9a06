// The dev game folder with the skirmish staged into it: the display files of
// the skirmish's game lie in the folder as the skirmish writes them, beside
// the authored files of data/ that replace the skirmish's stand-ins.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DevData.h"
#include "DevDataAvatars.h"
#include "DevDataCampaign.h"
#include "ToolTerrainTextures.h"
#include "Skirmish.h"
#include "SkirmishVisualContent.h"
#include "base/CnkFileInput.h"
#include "dsp/image/DspImageCodec.h"
#include "log/LogTeamSetup.h"
#include "base/FsFileSystem.h"
#include "gui/GUIMapPicker.h"
#include "gui/GUIMiniMap.h"
#include "res/ResMain.h"
#include "res/ResPlayerTemplate.h"
#include "res/ResUnitAvatar.h"
#include "res/ResUnitRTS.h"
#include "res/ResAbility.h"
#include "res/ResRace.h"
#include "res/ResSpell.h"
#include "res/ResSkill.h"
#include "rpg/RPGSkillTreeLines.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResResource.h"
#include "res/ResUnitNPC.h"
#include "content/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DevDataSkirmish, TheGameFolderHoldsTheSkirmishsDisplayFiles) {
  CTestTempFolder tmp(true);
  const fs::path game = tmp / "game";
  StageGameFolder({MB2_DATA_DIR, game.string(), "", tmp / "user", MB2_SKIRMISH});
  uint32_t authored = 0;
  for (const auto& [path, bytes] : skirmish::VisualContentFiles()) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(fs::is_regular_file(game / path));
    const fs::path source = fs::path(MB2_DATA_DIR) / path;
    if (fs::is_regular_file(source)) {
      EXPECT_EQ(ReadBytes(game / path), ReadBytes(source));
      ++authored;
    } else {
      EXPECT_EQ(ReadBytes(game / path), bytes);
    }
  }
  // The team colours and the lighting are authored under data/.
  EXPECT_EQ(authored, 2u);
  EXPECT_TRUE(fs::is_regular_file(game / "base/map/PVP/Duel_1vs1.map"));
  // The campaign's first map beside its authored scripts.
  EXPECT_TRUE(fs::is_regular_file(game / "addon2/map/Campaign/P500_Dream.map"));
  EXPECT_TRUE(fs::is_regular_file(game / "addon2/map/Campaign/P500_Dream/script/_P500_Dream.lua"));
  // The networked games' maps: four places for anyone; two humans against a
  // computer; one human against a computer. The team setup's name (the host
  // set-ups list it) says which, and every place has a kit of its own (a
  // closed place's kit goes at the start, with all that carries its name).
  {
    CTestWorkingFolder cwd(game.string());
    // The debug map picker offers every map below base/map.
    EXPECT_EQ(CGUIMapPicker::ListMaps(CGUIMapPicker::kMapFolder),
              (std::vector<std::string>{kSkirmishDevCoopMap, kSkirmishDevMap, kSkirmishDevFourMap}));
    using Map = std::tuple<std::string, uint8_t, std::vector<uint32_t>, std::string>;
    for (const auto& [path, kind, types, setupName] :
         {Map{kSkirmishDevFourMap, 1, {3, 3, 3, 3}, "2 vs 2, up to 4 humans"},
          Map{kSkirmishDevCoopMap, 2, {1, 1, 2}, "2 humans vs computer"},
          Map{kSkirmishDevMap, 1, {3, 2}, "1 human vs computer"}}) {
      SCOPED_TRACE(path);
      CLogTeamSetupList list;
      LoadMapTeamSetupList(path, list);
      ASSERT_EQ(list.GetCount(), 1u);
      EXPECT_EQ(list.GetTeam(0).GetName(), setupName);
      std::vector<uint32_t> found;
      std::set<std::string> kits;
      for (const SLogTeam& team : list.GetTeam(0).GetTeams()) {
        for (const SLogTeamSlot& slot : team.Slots) {
          found.push_back(slot.Type);
          EXPECT_TRUE(kits.insert(slot.Kit).second) << slot.Kit;
        }
      }
      EXPECT_EQ(found, types);
      CCnkFileInput container(path);
      const CLogMapDescription description(container);
      EXPECT_EQ(description.GetKind(), kind);
      EXPECT_EQ(description.GetPreview().Width, 128u);
      if (kind == 2) {
        EXPECT_EQ(description.GetMinLevel(), 1u);
      }
    }
    // Each map's minimap picture where the minimap looks for it: its ground
    // (grass in the middle of every dev map) lit as flat land, not black;
    // the tool's intermediate picture is gone.
    for (const std::string map : {kSkirmishDevFourMap, kSkirmishDevCoopMap, kSkirmishDevMap, kDevCampaignMap}) {
      SCOPED_TRACE(map);
      const std::string picture = CGUIMiniMap::MapPicturePath(map);
      const std::string bytes = ReadBytes(game / picture);
      SDspRgbaImage image;
      ASSERT_TRUE(DspReadJpeg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, nullptr));
      ASSERT_EQ(image.width, 256u);
      ASSERT_EQ(image.height, 256u);
      const size_t centre = (128 * 256 + 128) * 4;
      EXPECT_GT(image.rgba[centre + 1], 90) << "green";
      EXPECT_GT(image.rgba[centre + 1], image.rgba[centre]);
      EXPECT_FALSE(fs::exists((game / picture).parent_path() / kToolMapGroundPicture));
    }
  }

  // Every avatar can be made as a figure (its race is in the game data: a
  // computer player raises its own at its shrine), and the language file
  // names the skirmish's units. The second add-on's game data (its LAN games
  // checksum it) loads beside the base game's and takes nothing away.
  {
    CTestWorkingFolder cwd(game.string());
    ASSERT_TRUE(fs::is_regular_file(game / "addon2/data/GameData.cff"));
    ASSERT_TRUE(CResMain::LoadAtStartup());
    const CResMain& db = *CResMain::Instance();
    for (const uint32_t id : kDevPlayerTemplates) {
      SCOPED_TRACE(id);
      const uint32_t unit = db.PlayerTemplateGet(id).GetAvatarUnitID();
      ASSERT_TRUE(db.UnitExistsAvatar(unit));
      EXPECT_TRUE(db.RaceExists(db.UnitGetAvatar(unit).GetRace()));
    }
    ASSERT_TRUE(db.UnitExistsRTS(69));
    EXPECT_EQ(db.UnitGetRTS(69).CResLocaStrings::GetName(), u"Worker");
    // What the tooltips name has its texts: units, buildings, upgrades,
    // deposits, and the abilities and spells of units and races (a record
    // no language file reaches reads "no string" and "no description").
    std::vector<std::pair<std::string, const CResLocaStrings*>> named;
    for (const auto& [id, unit] : db.GetUnitRTSTable()) named.emplace_back("unit " + std::to_string(id), &unit);
    for (const auto& [id, unit] : db.GetUnitNPCTable()) named.emplace_back("creature " + std::to_string(id), &unit);
    for (const auto& [id, b] : db.GetBuildingRTSTable()) named.emplace_back("building " + std::to_string(id), &b);
    for (const auto& [id, u] : db.GetBuildingUpgradeTable()) named.emplace_back("upgrade " + std::to_string(id), &u);
    for (const auto& [id, r] : db.GetResourceTable()) named.emplace_back("deposit " + std::to_string(id), &r);
    std::set<uint32_t> abilities, spells;
    const auto collect = [&](const CResUnitBase& unit) {
      abilities.insert(unit.GetAbilities().begin(), unit.GetAbilities().end());
      for (const SResSpellEntry& e : unit.GetSpellManager().GetSpells()) spells.insert(e.SpellID);
      if (db.RaceExists(unit.GetRace())) {
        const std::vector<uint32_t>& own = db.RaceGet(unit.GetRace()).GetAbilities();
        abilities.insert(own.begin(), own.end());
      }
    };
    for (const auto& [id, unit] : db.GetUnitRTSTable()) collect(unit);
    for (const auto& [id, unit] : db.GetUnitNPCTable()) collect(unit);
    ASSERT_FALSE(abilities.empty());
    for (uint32_t id : abilities) named.emplace_back("ability " + std::to_string(id), &db.AbilityGet(id));
    for (uint32_t id : spells) {
      if (db.SpellExists(id)) named.emplace_back("spell " + std::to_string(id), &db.SpellGet(id));
    }
    // Every skill of the skill tree's lines, its level's icon in the folder
    // and each level after the first needing the one before.
    ASSERT_EQ(db.GetSkillTable().size(), 3 * (std::size(kFightLines) + std::size(kMagicLines) + std::size(kDravethLines)));
    for (const auto* lines : {&kFightIds, &kMagicIds}) {
      for (const auto& line : *lines) {
        for (int level = 0; level < 3; ++level) {
          SCOPED_TRACE(line[level]);
          const CResSkill& skill = db.SkillGet(line[level]);
          EXPECT_EQ(skill.GetPrerequisite(), level == 0 ? 0u : line[level - 1]);
          EXPECT_TRUE(fs::is_regular_file(game / skill.GetIconName())) << skill.GetIconName();
          named.emplace_back("skill " + std::to_string(line[level]), &skill);
        }
      }
    }
    EXPECT_EQ(db.SkillGet(kMagicIds[7][1]).GetName(), u"Fire Magic 2");
    for (const auto& [what, record] : named) {
      SCOPED_TRACE(what);
      EXPECT_NE(record->GetName(), u"no string");
      EXPECT_NE(record->GetDescription(), u"no description");
    }
    // The tooltips' headers put the level right after the name ("%1%%2% %3%"):
    // its text begins with what parts the two ("Archer, level 1").
    for (const char* tag : {"DVTTFigureLvl", "DVTTBuildingLvl"}) {
      const std::u16string level = db.GetLocalizedText(tag);
      ASSERT_FALSE(level.empty()) << tag;
      EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(level.front()))) << tag;
    }
  }
  CResMain::Destroy();
  CFsFileSystem::Destroy();
}

// Every file the display and interface code names by a literal path below
// the base game ("base/gfx/effects/Effect_Catapult_Destruction.xml") is in
// the dev folder, so that a dev run logs no missing file. The names are
// read from the sources themselves, matched as the game's file system
// matches them (either slash, any letter case).
TEST(DevDataSkirmish, TheGameFolderHoldsEveryBaseFileTheDisplayAndInterfaceCodeNames) {
  CTestTempFolder tmp(true);
  const fs::path game = tmp / "game";
  StageGameFolder({MB2_DATA_DIR, game.string(), MB2_FONTBAKE, tmp / "user", MB2_SKIRMISH});
  const auto key = [](std::string path) {
    for (char& c : path) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path.rfind("./", 0) == 0 ? path.substr(2) : path;
  };
  std::set<std::string> staged;
  for (const auto& entry : fs::recursive_directory_iterator(game)) {
    if (entry.is_regular_file()) staged.insert(key(fs::relative(entry.path(), game).generic_string()));
  }
  // A quoted path below base/ with an extension; an escaped backslash is two
  // characters in the source. Patterns (with %) are not names.
  const std::regex literal(R"re("((?:\.(?:/|\\\\))?base(?:/|\\\\)(?:[A-Za-z0-9_.\-]+(?:/|\\\\))*[A-Za-z0-9_\-]+\.[A-Za-z0-9]{2,4})")re");
  std::map<std::string, std::string> named;  // name -> the first source naming it
  const auto unescape = [](std::string name) {
    for (size_t at = name.find("\\\\"); at != std::string::npos; at = name.find("\\\\", at + 1))
      name.replace(at, 2, "\\");
    return name;
  };
  for (const char* folder : {"vis", "gui", "ui", "pg", "fx", "snd", "trn", "dsp", "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(MB2_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string text = ReadBytes(entry.path());
      for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) {
        named.emplace(unescape((*m)[1].str()), fs::relative(entry.path(), MB2_SOURCE_DIR).generic_string());
      }
    }
  }
  ASSERT_GT(named.size(), 50u);  // the scan found the names (a broken pattern would pass on nothing)
  ASSERT_TRUE(named.count("base/gfx/effects/Effect_Catapult_Destruction.xml"));
  // Not made yet: the avatar's sounds; the editor's
  // portal mesh (no game shows editor views). Once a name is staged it
  // leaves this list (checked below).
  const std::set<std::string> notYet = {"base/gfx/dummy_mesh_portal.drs",
                                        "base/sound/figure_avatar_female.xml",
                                        "base/sound/figure_avatar_male.xml"};
  // An image the code names without an extension (the drop-downs' opener)
  // is loaded as the first of the texture formats that is there.
  const std::regex bare(R"re("((?:\.(?:/|\\\\))?base(?:/|\\\\)gfx(?:/|\\\\)(?:[A-Za-z0-9_\-]+(?:/|\\\\))*[A-Za-z0-9_\-]+)")re");
  // An image the code names by its file alone joins a folder at run time
  // ("main_lan_host_settings_button_large_up.tga"): some folder holds it.
  const std::regex file(R"re("([A-Za-z0-9_\-]+\.(?:tga|dds|bmp|jpg))")re");
  std::map<std::string, std::string> extensionless, files;
  std::set<std::string> stagedFiles;
  for (const std::string& path : staged) stagedFiles.insert(fs::path(path).filename().string());
  for (const char* folder : {"gui", "ui", "pg"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(MB2_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string text = ReadBytes(entry.path());
      const std::string source = fs::relative(entry.path(), MB2_SOURCE_DIR).generic_string();
      for (std::sregex_iterator m(text.begin(), text.end(), bare), end; m != end; ++m) {
        extensionless.emplace(key(unescape((*m)[1].str())), source);
      }
      for (std::sregex_iterator m(text.begin(), text.end(), file), end; m != end; ++m) {
        files.emplace(key((*m)[1].str()), source);
      }
    }
  }
  ASSERT_TRUE(extensionless.count("base/gfx/ui/icon/dropdown_down_btn"));
  ASSERT_TRUE(files.count("main_lan_host_settings_button_large_up.tga"));
  // A name ending or beginning with "_" is a piece the code joins to others.
  for (const auto& [name, source] : extensionless) {
    if (name.back() == '_') continue;
    bool there = false;
    for (const char* ext : {".dds", ".jpg", ".tga", ".bmp"}) there = there || staged.count(name + ext) != 0;
    EXPECT_TRUE(there) << name << " (named in " << source << ")";
  }
  for (const auto& [name, source] : files) {
    if (name.front() == '_') continue;
    EXPECT_TRUE(stagedFiles.count(name)) << name << " (named in " << source << ")";
  }
  for (const auto& [name, source] : named) {
    const bool there = staged.count(key(name)) != 0;
    if (notYet.count(key(name))) {
      EXPECT_FALSE(there) << name << " is staged now: take it off the list";
    } else {
      EXPECT_TRUE(there) << name << " (named in " << source << ")";
    }
  }
}

}  // namespace
