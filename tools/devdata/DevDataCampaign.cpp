#include "DevDataCampaign.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "Skirmish.h"
#include "SkirmishFixture.h"
#include "SkirmishVisualContent.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayerKit.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdPortalPoint.h"
#include "gd/world/GdWorld.h"
#include "log/LogGameStart.h"
#include "log/LogTeamSetup.h"
#include "res/ResMain.h"
#include "resbuild/ResGameDataWriter.h"

namespace {
constexpr uint16_t kCells = 128;
// The wolves' team, hostile to the human's (as the skirmish's creatures).
constexpr uint8_t kWildTeam = 3;
constexpr const char* kKit = "pk_kit1";
// The tree whose look the stones borrow (the skirmish's conifer).
constexpr uint32_t kStoneLook = 900;
constexpr uint32_t kDevGodModeAbility = 90;
// The wolf's bite, least and most (the skirmish's creature bites 3 to 9),
// and its health: the avatar outlasts one wolf, not two or three at once.
constexpr float kWolfBite[2] = {8.0f, 12.0f};
constexpr uint16_t kWolfHealth = 12;
// A quest's notice flags: an outcry when it is given, when it is solved.
constexpr uint8_t kQuestNoticeNew = 0x01;
constexpr uint8_t kQuestNoticeSolved = 0x04;

struct SPlace {
  float x, z;
};
constexpr SPlace kStart{40, 40};
constexpr SPlace kQuestGiver{48, 44};
// A few steps from the start, out of the avatar's way to the mentor: the
// pack comes only to a hunter.
constexpr SPlace kWolves[] = {{36, 56}, {33, 59}, {39, 59}};
constexpr SPlace kStones[] = {{34, 52}, {140, 60}};
constexpr const char* kStoneNames[] = {"DreamCamp", "DreamRuins"};
constexpr const char* kStoneTexts[] = {"WMStoneDreamCamp", "WMStoneDreamRuins"};

CGdFigure* Figure(uint32_t unit, uint8_t team, SPlace at, const std::string& tag) {
  SGdFigureCreateInfo info;
  info.x = at.x;
  info.z = at.z;
  info.unit = &CResMain::Instance()->UnitGetNPC(unit);
  info.team = team;
  CGdFigure* figure = GdGetPlugins().createFigure(info);
  if (!figure) throw std::runtime_error("DevWriteCampaignMap: " + tag + " cannot be placed");
  new CGdAspectNPCTag(figure, tag);
  return figure;
}
}  // namespace

void DevAddCampaignRecords(resbuild::GameData& data) {
  const resbuild::UnitNPC* creature = nullptr;
  for (const resbuild::UnitNPC& u : data.unitsNPC) {
    if (u.base.id == skirmish::kCreature) creature = &u;
  }
  if (!creature) throw std::runtime_error("DevAddCampaignRecords: the skirmish's creature is missing");
  // The avatars' records carry no body: without a turning speed, a size and
  // the walking models the avatar never leaves its spot (a talk order's walk
  // to the quest giver stalled). They walk as the creature does.
  for (resbuild::UnitAvatar& avatar : data.avatars) {
    resbuild::UnitBase& body = avatar.base;
    if (body.rotationSpeed != 0) continue;
    body.rotationSpeed = creature->base.rotationSpeed;
    body.size = creature->base.size;
    body.sizeClass = creature->base.sizeClass;
    body.models = creature->base.models;
    body.texts[0] = creature->base.texts[0];
    if (body.health == 0) body.health = creature->base.health;
  }
  resbuild::UnitNPC giver = *creature;
  giver.base.id = kDevQuestGiverUnit;
  giver.base.race = 1;
  // An elder of his own look, not the wolves' body, who calls the wolves
  // and tends the hunter but strikes none of them: the kills are the
  // avatar's.
  skirmish::WearFigureBody(giver.base, skirmish::kElderBody);
  giver.attacks.attacks.clear();
  resbuild::UnitNPC wolf = *creature;
  wolf.base.id = kDevWolfUnit;
  wolf.base.health = kWolfHealth;
  for (resbuild::Attack& attack : wolf.attacks.attacks) {
    for (resbuild::Damage& damage : attack.damage) {
      damage.minDamage = kWolfBite[0];
      damage.maxDamage = kWolfBite[1];
    }
  }
  data.unitsNPC.push_back(giver);
  data.unitsNPC.push_back(wolf);

  resbuild::Object stone;
  for (const resbuild::Object& o : data.objects) {
    if (o.id == kStoneLook) stone = o;
  }
  stone.id = kDevTravelStoneObject;
  stone.objectFlags = CGdObject::kRecordTravelStone;
  data.objects.push_back(stone);

  // The ability the console's god mode gives the avatar (it keeps one point
  // of health): without its record the cheat stops the game.
  if (std::none_of(data.abilities.begin(), data.abilities.end(),
                   [](const resbuild::Ability& a) { return a.id == kDevGodModeAbility; })) {
    resbuild::Ability god;
    god.id = kDevGodModeAbility;
    data.abilities.push_back(god);
  }

  // The levels the avatar rises through by the wolves' and the hunt's
  // experience (the skirmish's content has no table).
  if (data.xpTable.empty()) {
    const uint32_t xp[] = {0, 100, 250, 450, 700, 1000, 1400, 1900, 2500, 3200};
    for (uint16_t level = 1; level <= 10; ++level) data.xpTable.push_back({level, xp[level - 1]});
  }

  resbuild::Quest hunt;
  hunt.id = kDevHuntQuest;
  hunt.tag = kDevHuntQuestTag;
  hunt.name = kDevHuntQuestTag;
  hunt.bookFlag = 1;
  hunt.rewardExperience = 100;
  // Its outcries: given and solved (a notice for each kill would hold the
  // solved one back behind the last kill's).
  hunt.noticeFlags = kQuestNoticeNew | kQuestNoticeSolved;
  hunt.mapMarkers = {{"P500_Dream", kDevWolfTags[0]}};
  hunt.rewardUnits = {{kDevWolfUnit, kDevNpcKind, kDevHuntKills}};
  data.quests.push_back(hunt);
}

void DevWriteCampaignMap(const std::string& path) {
  CLogTeamSetup teams("campaign");
  const uint8_t human = teams.AddTeam("Team1", 1);
  teams.TeamGet(human).Slots.push_back(SLogTeamSlot{"pl_Human", 1, 1, 0, kKit});
  CGdTeamManager& relations = teams.GetTeamManager();
  relations.SetRelation(human, kWildTeam, kGdRelationHostile);
  relations.SetRelation(kWildTeam, human, kGdRelationHostile);

  auto main = std::make_unique<CGdMain>(kCells, kCells, false);
  main->MakeCurrent();
  CGdIdAdministration& registry = main->GetIdAdministration();
  *registry.GetTeamManager() = relations;
  // The avatar starts at the kit's portal point.
  CGdPlayerKit* kit = static_cast<CGdPlayerKit*>(registry.GetEntityByScriptTag(kKit));
  if (!kit) kit = CGdPlayerKit::Create(kKit);
  auto* start = new CGdPortalPoint(CGeoVector3(kStart.x, 0.0f, kStart.z));
  registry.RegisterEntity(start);
  new CGdAspectPlayerKit(start, kKit);

  // The quest giver can be spoken to (its script raises the dialog's kind).
  new CGdAspectDialog(Figure(kDevQuestGiverUnit, human, kQuestGiver, kDevQuestGiverTag), 1);
  for (size_t n = 0; n < std::size(kWolves); ++n) Figure(kDevWolfUnit, kWildTeam, kWolves[n], kDevWolfTags[n]);
  for (size_t n = 0; n < std::size(kStones); ++n) {
    auto* object = new CGdObject(kDevTravelStoneObject, CGeoVector3(kStones[n].x, 0.0f, kStones[n].z), 0.0f);
    registry.RegisterEntity(object);
    auto* stone = static_cast<CGdAspectTravelStone*>(object->GetAspect(kGdAspectTypeTravelStone));
    if (!stone) throw std::runtime_error("DevWriteCampaignMap: the travel stone's record makes no stone");
    stone->SetTargetMap(kStoneNames[n]);
    stone->SetUITag(kStoneTexts[n]);
    stone->SetUITagHeader("WMStoneDreamHeader");
    new CGdAspectNPCTag(object, kDevTravelStoneTags[n]);
  }

  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  CLogMapDescription description;
  description.SetTitle("MapTitleP500Dream");
  WriteMapFile(*main, teams, description, path);
  WriteMapGroundPicture(*main->GetWorld(), path);
}
