#include "DevData.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "DevDataCursors.h"
#include "DevDataSounds.h"
#include "DevDataVideo.h"
#include "DevDataImages.h"
#include "DevDataTerrain.h"
#include "ToolTerrainTextures.h"
#include "DevDataLayoutNames.h"
#include "DevDataProgram.h"
#include "base/BaseConstants.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "content/DspPostEffectFiles.h"
#include "DevDataActionBar.h"
#include "DevDataAvatars.h"
#include "resbuild/ResGameDataWriter.h"
#include "vis/camera/VisCameraTake.h"


namespace {

namespace fs = std::filesystem;

constexpr const char* kLanguageSourceSuffix = ".cff.txt";
constexpr int kCreditsPictures = 3;
constexpr const char* kSkillLanguageFile = "base/data/english.cff";

resbuild::GameData AvatarGameData() {
  resbuild::GameData data;
  DevAddAvatarContent(data);
  return data;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Paths in layouts are written the game's way: "\" or "/", sometimes "./".
std::string GamePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return fs::path(path).lexically_normal().generic_string();
}

// A data path must stay below the game folder: layouts are data, and a
// texture name must not make devdata write elsewhere.
bool IsInsideFolder(const std::string& path) {
  if (path.empty() || path.front() == '/') return false;
  for (const fs::path& part : fs::path(path)) {
    if (part == "..") return false;
  }
  return true;
}

// The data roots of data/, sorted; "user" holds the seed settings, no root.
std::vector<fs::path> DataRoots(const fs::path& data) {
  std::vector<fs::path> roots;
  for (const fs::directory_entry& e : fs::directory_iterator(data)) {
    if (e.is_directory() && e.path().filename() != "user") roots.push_back(e.path());
  }
  std::sort(roots.begin(), roots.end());
  return roots;
}

std::vector<fs::path> FilesBelow(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The game-over camera: both tracks follow the fallen avatar (the game
// gives them its tag), so the keys are offsets pointing from the eye back to
// it: from high above it sweeps down and round to a low view of the avatar,
// looking a metre above its feet; played once, it rests there. It keeps
// some 17 m away: a figure fades out as the camera comes within 15 m.
SVisCameraTakeFile GameOverTake() {
  SVisCameraTakeFile take;
  take.name = "GameOver_Camera";
  take.source.type = kVisTrackInterpolated;
  const float flight[][3] = {{-20, -16, -20}, {-16, -10, -6}, {-10, -8, 12}, {6, -7, 16}, {17, -7, -5}};
  for (int k = 0; k < 5; ++k) {
    SVisCameraTakeKey key;
    key.position = {flight[k][0], flight[k][1], flight[k][2]};
    key.time = 4.0f * static_cast<float>(k);
    take.source.keys.push_back(key);
  }
  take.target.type = kVisTrackFixedPosition;
  SVisCameraTakeKey above;
  above.position = {0, -1, 0};
  take.target.keys = {above};
  return take;
}

class CStager {
 public:
  CStager(const SDevDataOptions& options, SDevDataReport& report)
      : m_data(options.dataFolder), m_game(options.gameFolder), m_options(options), m_report(report) {}

  void Run() {
    if (!fs::is_directory(m_data / "base")) throw std::runtime_error(m_data.string() + " holds no base data root");
    fs::create_directories(m_game);
    // The skirmish first: its database file holds the avatars too, and the
    // authored files copied next replace its stand-ins of the same name.
    if (!m_options.skirmish.empty()) {
      StageSkirmish();
    } else {
      Generate("base/data/GameData.cff", resbuild::GameDataFile(AvatarGameData()));
    }
    for (const fs::path& root : DataRoots(m_data)) CopyRoot(root);
    GenerateMapPictures();
    // The second add-on's game data: the dev add-on brings no records of its
    // own, but its games checksum this file beside the base game's.
    Generate("addon2/data/GameData.cff", resbuild::GameDataFile(resbuild::GameData{}));
    GenerateCursors();
    GenerateTextures();
    // The display's post effects, read below the working folder.
    for (const auto& [path, text] : TestStandardPostEffectFiles()) Generate(path, text);
    for (const auto& [path, bytes] : DevTerrainFiles()) GenerateImage(path, bytes);
    GenerateParticleTexture();
    for (const SDevSound& sound : DevSoundFiles()) GenerateSound(sound);
    if (!m_authored.count(kDevLogoVideo)) Generate(kDevLogoVideo, DevLogoVideoBytes());
    for (int i = 1; i <= kCreditsPictures; ++i) {
      Generate(std::string(kDevCreditsFolder) + "credits_0" + std::to_string(i) + ".jpg",
               DevJpegBytes(DevCreditsBackground(i - 1)));
    }
    Generate("base/script/DialogCameraTakes/GameOver_Camera.tak", VisWriteCameraTake(GameOverTake()));
    if (!m_options.fontBake.empty()) BakeFonts();
    SeedConfig();
  }

 private:
  void CopyRoot(const fs::path& root) {
    for (const fs::path& file : FilesBelow(root)) {
      const std::string relative = fs::relative(file, m_data).generic_string();
      m_authored.insert(relative);
      if (EndsWith(relative, kLanguageSourceSuffix)) {
        const std::string target = relative.substr(0, relative.size() - 4);  // without ".txt"
        resbuild::LanguageFile language;
        for (const SDevDataText& t : ParseLanguageSource(ReadFile(file), relative)) AddLanguageText(language, t);
        // The skill tree's skills are named in the base game's language file.
        if (target == kSkillLanguageFile) {
          for (const SDevSkill& skill : DevSkills()) language.skills.push_back({skill.id, skill.name, skill.description, {}});
        }
        Generate(target, resbuild::LanguageFileBytes(language));
        continue;
      }
      WriteFile(m_game / relative, ReadFile(file));
      m_report.copied.push_back(relative);
    }
  }

  // The minimap's picture of each staged map ("<map name>/UI/minimap.jpg"):
  // the ground the skirmish tool painted beside the map, as the JPEG the
  // minimap reads.
  void GenerateMapPictures() {
    std::vector<fs::path> grounds;
    for (const fs::path& file : FilesBelow(m_game)) {
      if (file.filename() == kToolMapGroundPicture) grounds.push_back(file);
    }
    for (const fs::path& ground : grounds) {
      const std::string folder = fs::relative(ground.parent_path(), m_game).generic_string();
      Generate(folder + "/minimap.jpg", DevJpegBytes(ReadOwnTga(ReadFile(ground), ground.string())));
      fs::remove(ground);
    }
  }

  // The 32-bit top-left TGA of ToolTgaBytes.
  static SDevImage ReadOwnTga(const std::string& bytes, const std::string& name) {
    const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])); };
    if (bytes.size() < 18 || byte(2) != 2 || byte(16) != 32) throw std::runtime_error(name + ": not a 32-bit TGA");
    SDevImage image;
    image.width = byte(12) | byte(13) << 8;
    image.height = byte(14) | byte(15) << 8;
    const size_t texels = size_t(image.width) * image.height;
    const size_t first = 18 + byte(0);
    if (bytes.size() < first || (bytes.size() - first) / 4 < texels) throw std::runtime_error(name + ": shorter than its size");
    const bool topDown = (byte(17) & 0x20) != 0;
    image.argb.resize(texels);
    for (size_t k = 0; k < texels; ++k) {
      const size_t at = first + 4 * k;
      const size_t row = k / image.width, column = k % image.width;
      const size_t target = (topDown ? row : image.height - 1 - row) * image.width + column;
      image.argb[target] = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
    }
    return image;
  }

  // Generated files never replace a file authored under data/.
  void Generate(const std::string& relative, const std::string& bytes) {
    if (m_authored.count(relative)) return;
    WriteFile(m_game / relative, bytes);
    m_report.generated.push_back(relative);
  }

  void GenerateSound(const SDevSound& sound) {
    if (m_authored.count(sound.path)) return;
    const fs::path target = m_game / sound.path;
    fs::create_directories(target.parent_path());
    WriteDevSound(target.string(), sound);
    m_report.generated.push_back(sound.path);
  }

  void GenerateCursors() {
    TiXmlDocument doc;
    const fs::path list = m_game / kDevCursorFile;
    if (!doc.LoadFile(list.string().c_str())) throw std::runtime_error("cannot read the cursor list " + list.string());
    const TiXmlElement* root = doc.RootElement();
    const char* folder = root ? root->Attribute("TexturePath") : nullptr;
    if (!folder) throw std::runtime_error(list.string() + " names no TexturePath");
    for (const TiXmlElement* c = root->FirstChildElement(); c; c = c->NextSiblingElement()) {
      const char* name = c->Attribute("name");
      const char* texture = c->Attribute("texture");
      int hotSpotX = 0;
      if (!name || !texture) throw std::runtime_error(list.string() + ": a cursor without name or texture");
      c->QueryIntAttribute("HotSpotX", &hotSpotX);
      GenerateImage(GamePath(std::string(folder) + "/" + texture), DevTgaBytes(DevDistinctCursorImage(name, hotSpotX > 4)));
    }
  }

  // Every texture the layouts name (attributes "texture..." and "..._texture")
  // and the ones the menu code sets gets a placeholder unless data/ has it.
  void GenerateTextures() {
    std::set<std::string> textures(std::begin(kDevCodeTextures), std::end(kDevCodeTextures));
    textures.insert(std::begin(kDevActionBarTextures), std::end(kDevActionBarTextures));
    textures.insert(std::begin(kDevTopBarTextures), std::end(kDevTopBarTextures));
    textures.insert(std::begin(kDevMiniMapTextures), std::end(kDevMiniMapTextures));
    textures.insert(std::begin(kDevDetailViewTextures), std::end(kDevDetailViewTextures));
    for (const SDevSkill& skill : DevSkills()) textures.insert(skill.icon);
    for (const fs::path& root : DataRoots(m_data)) {
      if (!fs::is_directory(root / "ui")) continue;
      for (const fs::path& file : FilesBelow(root / "ui")) {
        if (file.extension() == ".xml") CollectTextures(file, textures);
      }
    }
    for (const std::string& t : textures) {
      if (EndsWith(t, ".tga")) GenerateImage(t, DevTgaBytes(DevPlaceholderImage(t)));
      if (EndsWith(t, ".bmp")) GenerateImage(t, DevBmpBytes(DevPlaceholderImage(t)));
    }
  }

  void CollectTextures(const fs::path& file, std::set<std::string>& out) {
    TiXmlDocument doc;
    if (!doc.LoadFile(file.string().c_str())) throw std::runtime_error("cannot read the layout " + file.string());
    std::vector<const TiXmlElement*> open{doc.RootElement()};
    while (!open.empty()) {
      const TiXmlElement* e = open.back();
      open.pop_back();
      if (!e) continue;
      for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name.rfind("texture", 0) == 0 || EndsWith(name, "_texture")) out.insert(GamePath(a->Value()));
      }
      for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) open.push_back(c);
    }
  }

  // The texture of emitters that name none ("EmitterEmpty.fxe"): a soft
  // white spot, where the content brings no texture of its own.
  void GenerateParticleTexture() {
    const std::string path = "base/gfx/effects/std_particles.dds";
    if (fs::exists(m_game / path)) return;
    constexpr uint32_t kSize = 32;
    std::vector<uint32_t> argb(size_t(kSize) * kSize);
    for (uint32_t y = 0; y < kSize; ++y) {
      for (uint32_t x = 0; x < kSize; ++x) {
        const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
        const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        argb[size_t(y) * kSize + x] = (uint32_t((1.0f - r * r) * 255.0f + 0.5f) << 24) | 0xFFFFFFu;
      }
    }
    GenerateImage(path, ToolDdsBytes(kSize, kSize, argb));
  }

  void GenerateImage(const std::string& relative, const std::string& bytes) {
    if (!IsInsideFolder(relative)) throw std::runtime_error("a texture outside the game folder: " + relative);
    Generate(relative, bytes);
  }

  // fontbake is a program of its own (the only one that links FreeType).
  void BakeFonts() {
    const std::string folder = (m_game / "base/ui/fonts").string();
    DevDataRunProgram({m_options.fontBake, folder}, "bake the fonts into " + folder);
    m_report.generated.push_back("base/ui/fonts/");
  }

  // The skirmish's game content and its map, written by the skirmish tool
  // (it runs the game's own map writer), with the avatars in its database.
  void StageSkirmish() {
    DevDataRunProgram({m_options.skirmish, "--stage-game", m_game.string()}, "stage the skirmish into " + m_game.string());
    m_report.generated.push_back("base/data/GameData.cff");
    m_report.generated.push_back("base/map/PVP/");
  }

  // A user's own settings are never replaced.
  void SeedConfig() {
    const fs::path seed = m_data / "user" / "config.xml";
    if (!fs::is_regular_file(seed)) return;
    const std::string folder = m_options.userFolder.empty()
                                   ? CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName))
                                   : m_options.userFolder;
    const fs::path target = fs::path(folder) / "config.xml";
    m_report.configPath = target.string();
    if (fs::exists(target)) return;
    WriteFile(target, ReadFile(seed));
    m_report.configSeeded = true;
  }

  fs::path m_data;
  fs::path m_game;
  const SDevDataOptions& m_options;
  SDevDataReport& m_report;
  std::set<std::string> m_authored;  // paths below data/, as below the game folder
};

}  // namespace

std::vector<SDevDataText> ParseLanguageSource(const std::string& source, const std::string& fileName) {
  std::vector<SDevDataText> texts;
  std::istringstream lines(source);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    const size_t equals = trimmed.find('=');
    const std::string tag = equals == std::string::npos ? "" : Trim(trimmed.substr(0, equals));
    if (tag.empty()) {
      throw std::runtime_error(fileName + ":" + std::to_string(number) + ": expected \"Tag = Text\"");
    }
    texts.push_back({tag, Utf8ToWide(Trim(trimmed.substr(equals + 1)))});
  }
  return texts;
}

void AddLanguageText(resbuild::LanguageFile& language, const SDevDataText& text) {
  if (text.tag.empty() || text.tag.front() != '@') {
    language.uiStrings.push_back({1, text.tag, text.text});
    return;
  }
  std::istringstream words(text.tag.substr(1));
  std::string table, id, rest;
  words >> table >> id;
  const bool decimal = !id.empty() && id.size() <= 9 && std::all_of(id.begin(), id.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  const auto trim = [](std::u16string s) {
    while (!s.empty() && s.back() == u' ') s.pop_back();
    while (!s.empty() && s.front() == u' ') s.erase(s.begin());
    return s;
  };
  // A quest's three texts: its name, its goal and its description (the quest
  // book shows all three in every state).
  if (table == "Quest" && decimal && !(words >> rest)) {
    resbuild::LocaQuest quest;
    quest.id = static_cast<uint32_t>(std::stoul(id));
    size_t from = 0;
    for (std::u16string& part : quest.texts) {
      const size_t bar = std::min(text.text.find(u'|', from), text.text.size());
      if (from <= text.text.size()) part = trim(text.text.substr(from, bar - from));
      from = bar + 1;
    }
    language.quests.push_back(std::move(quest));
    return;
  }
  // A line the scripts speak ("@Dialog TAG"): the conversation and cut-scene
  // bars look these up in their own table, apart from the interface's texts.
  if (table == "Dialog" && !id.empty() && !(words >> rest)) {
    language.dialogStrings.push_back({1, id, text.text});
    return;
  }
  const std::pair<const char*, std::vector<resbuild::LocaEntry>*> tables[] = {
      {"UnitRTS", &language.unitsRTS}, {"UnitNPC", &language.unitsNPC}, {"BuildingRTS", &language.buildingsRTS},
      {"Object", &language.objects},   {"Resource", &language.resources}, {"BuildingUpgrade", &language.buildingUpgrades},
      {"Ability", &language.abilities}, {"Spell", &language.spells}};
  const auto found = std::find_if(std::begin(tables), std::end(tables), [&](const auto& t) { return table == t.first; });
  if (!decimal || (words >> rest) || found == std::end(tables)) {
    throw std::runtime_error("language text \"" + text.tag + "\": expected \"@Table id\" of a known table");
  }
  const size_t bar = text.text.find(u'|');
  found->second->push_back({static_cast<uint32_t>(std::stoul(id)), trim(text.text.substr(0, bar)),
                            bar == std::u16string::npos ? std::u16string() : trim(text.text.substr(bar + 1))});
}

SDevDataReport StageGameFolder(const SDevDataOptions& options) {
  SDevDataReport report;
  CStager(options, report).Run();
  return report;
}
