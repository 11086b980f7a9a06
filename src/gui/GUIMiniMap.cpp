/*
 * Draws the minimap with its terrain, dots, alert markers and camera outline, and turns clicks on
 * it into game events. OnBroadcast only marks layers as dirty and ages the markers; RenderBatches
 * rebuilds the dirty dot lists, the screen quad and the camera shape before the base class
 * renders, and Draw turns them into batches. Dots pass from a style method, which picks icon,
 * colour and depth or no dot, to AddEntityDot, which computes the vertices. Map size and map area
 * are set once, in SetDefaultProperties, and the conversions between world and widget depend on
 * them.
 */
#include "gui/GUIMiniMap.h"

#include <algorithm>
#include <cmath>

#include "base/BaseFormat.h"
#include "base/BaseStream.h"
#include "base/BaseTimer.h"
#include "base/FsFileSystem.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspView.h"
#include "gd/GdMain.h"
#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/command/GdCommands.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "gui/GUIEvents.h"
#include "gui/GUIFoWLayer.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILocalization.h"
#include "gui/GUIPanelSlider.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "platform/PlatformClock.h"
#include "res/ResFactionTables.h"
#include "res/ResQuest.h"
#include "res/ResRecordLookup.h"
#include "rpg/RPGData.h"
#include "ui/UIBatchRenderer.h"
#include "ui/UIDesktop.h"
#include "ui/UIDrawSurface.h"
#include "ui/UIEvent.h"
#include "ui/UIImageManager.h"
#include "ui/UILayoutFile.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIToolkit.h"

namespace {

using MiniMapMouse = CBaseDelegateImpl2<CGUIMiniMap, CUIWidget*, const CUIMouseEvent*>;

constexpr const char* kMiniMapTag = "CGUIMiniMap::SetDefaultProperties";
constexpr uint32_t kMiniMapVertexFormat = 0x28001;
constexpr float kMiniMapEpsilon = 1.1920929e-7f;
constexpr float kMiniMapRayReach = 80.0f;
constexpr uint32_t kSpellHiddenFromMap = 449;
constexpr uint32_t kAbilityShadowCreature = 101;
constexpr uint32_t kCategoryFigure = 1;
constexpr uint32_t kCategoryBuilding = 2;
constexpr uint32_t kCategoryObject = 3;
constexpr uint32_t kCategoryDeposit = 5;
// The two fog bits are tested apart: explored is enough for objects and for figures one can talk
// to, while other figures and buildings must be in sight.
constexpr uint32_t kFogExplored = 0x10;
constexpr uint32_t kFogInSight = 0x08;
constexpr uint32_t kQuickActionPanelGroup = 3;
constexpr uint32_t kQuickActionPanelDirection = 2;
constexpr float kQuickActionPanelSlide = 0.5f;

// Colours of the dots.
constexpr uint32_t kColourOwn = 0xFF02E600;
constexpr uint32_t kColourOwnSoldier = 0xFF6FFF6A;
constexpr uint32_t kColourHostile = 0xFFFF0000;
constexpr uint32_t kColourHostilePlayer = 0xFFFF8A00;
constexpr uint32_t kColourNeutral = 0xFF0071E6;
constexpr uint32_t kColourFriendly = 0xFF6AB7FF;
constexpr uint32_t kColourAlliedPlayer = 0xFFC6E17C;
constexpr uint32_t kColourTalkable = 0xFFFFFFFF;
constexpr uint32_t kColourPortal = 0xFF306E9E;
constexpr uint32_t kColourDeposit = 0xFFB4B4B4;
constexpr uint32_t kColourLoot = 0xFFA1C7FF;
constexpr uint32_t kColourMerchant = 0xFFAE5EFF;
constexpr uint32_t kColourQuestTarget = 0xFFFFAE10;
constexpr uint32_t kColourCameraNear = 0x50FFFFFF;
constexpr uint32_t kColourCameraFar = 0x14FFFFFF;
constexpr uint32_t kColourCameraOutline = 0xFFFFFF00;

// Each row holds the image and its outline, in the order of the icon constants that index m_icons.
// A null outline leaves the outline material null, and AddQuad then draws nothing for it.
constexpr const char* kIconFiles[CGUIMiniMap::kIconCount][2] = {
    {"ui_oth_minimap_dot_unit.tga", "ui_oth_minimap_dot_unit_outline.tga"},
    {"ui_oth_minimap_dot_avatar.tga", "ui_oth_minimap_dot_avatar_outline.tga"},
    {"ui_oth_minimap_dot_hero.tga", "ui_oth_minimap_dot_hero_outline.tga"},
    {"ui_oth_minimap_dot_building.tga", "ui_oth_minimap_dot_building_outline.tga"},
    {"ui_oth_minimap_dot_mainquest.tga", "ui_oth_minimap_dot_mainquest_outline.tga"},
    {"marker_allert.tga", nullptr},
    {"ui_oth_minimap_dot_bindstone.tga", "ui_oth_minimap_dot_bindstone_outline.tga"},
    {"ui_oth_minimap_dot_portal.tga", "ui_oth_minimap_dot_portal_outline.tga"},
    {"ui_oth_minimap_dot_merchant.tga", "ui_oth_minimap_dot_merchant_outline.tga"},
    {"marker_selected.tga", nullptr},
    {"marker_dead.tga", nullptr},
    {"marker_script.tga", nullptr}};

constexpr const char* kQuickActionButtons[5] = {
    "gui_minimap_quick_action_hq_btn", "gui_minimap_quick_action_castle_btn",
    "gui_minimap_quick_action_warriorhall_btn", "gui_minimap_quick_action_elfstronghold_btn",
    "gui_minimap_quick_action_herohall_btn"};

// The colour argument only chooses between two fixed patterns: 0xFFB7B7B7 gives the grey
// description, any other value the green one. With extended tooltips off, only the title is shown
// and the description is not looked up.
std::u16string MiniMapTooltip(const char* title, const char* description, uint32_t descriptionColour) {
  // A missing tag (a fraction without the building) gives empty texts.
  const auto text = [](const char* tag) { return *tag ? GetLocalizedText(tag) : std::u16string(); };
  const std::u16string head = text(title);
  if (!IsExtendedTooltipsEnabled()) {
    return FormatPositional(u"<body><span style=\"color:#ffffffff\">%1%</span></body>", {head});
  }
  const std::u16string pattern =
      descriptionColour == 0xFFB7B7B7
          ? u"<body><span style=\"color:#ffffffff\">%1%</span><br><span style=\"color:#ffb7b7b7\">%2%</span></body>"
          : u"<body><span style=\"color:#ffffffff\">%1%</span><br><span style=\"color:#ff00cc00\">%2%</span></body>";
  return FormatPositional(pattern, {head, text(description)});
}

// The screen edge in virtual units to normalized device coordinates, through
// the whole real pixel.
float MiniMapNdcX(float virtualX, float scale, float viewWidth) {
  // With x 512, scale 1.25 and a view 1280 pixels wide, the pixel is 640 and the result 640 * 2 /
  // 1280 - 1 = 0, the middle of the screen.
  return std::floor(virtualX * scale) * 2.0f / viewWidth - 1.0f;
}
// Screen y grows downwards and device y upwards, hence the subtraction: pixel 0 gives 1, the
// bottom edge gives -1.
float MiniMapNdcY(float virtualY, float scale, float viewHeight) {
  return 1.0f - std::floor(virtualY * scale) * 2.0f / viewHeight;
}

// Builds the two triangles of a rectangle: left bottom, left top, right top, then right bottom,
// left bottom, right top. The last two vertices are copies of the first and third, so they have to
// be assigned after them.
void MiniMapQuad(SGUIMiniMapVertex (&q)[6], float left, float top, float right, float bottom, uint32_t colour,
                 const SUIRect& uv) {
  // (a, b, c, d) = (u left, v bottom, u right, v top).
  q[0] = {left, bottom, 0, colour, uv.left, uv.top, {0, 0}};
  q[1] = {left, top, 0, colour, uv.left, uv.bottom, {0, 0}};
  q[2] = {right, top, 0, colour, uv.right, uv.bottom, {0, 0}};
  q[3] = {right, bottom, 0, colour, uv.right, uv.top, {0, 0}};
  q[4] = q[0];
  q[5] = q[2];
}

// Gives a usable size even when the view reports none, by scaling the 1024 by 768 virtual screen
// to pixels. The callers divide by these values, so zero must not get through.
void MiniMapViewSize(CDspView* view, float& width, float& height) {
  width = 0;
  height = 0;
  UIGetViewSize(view, width, height);
  if (width <= 0 || height <= 0) {
    const SUIScreenScale& s = UIGetScreenScale();
    width = 1024.0f * s.virtualToPixelX;
    height = 768.0f * s.virtualToPixelY;
  }
}

}  // namespace

// Here, where the material is a complete type: a world without a display
// paints no terrain.
std::unique_ptr<CDspMaterial> IGUIVisualWorld::CreateMiniMapTerrain(const int32_t (&/*texels*/)[4]) { return nullptr; }

// The temporary layout file lives until the delegated constructor has returned, so that
// constructor can use both its root and its path.
CGUIMiniMap::CGUIMiniMap(CGUIPanelSlider* slider, CGUIGameWidget* gameWidget, CLogTypeBase* session,
                         IGUIVisualWorld* world, bool wide)
    : CGUIMiniMap(slider, gameWidget, session, world, CUILayoutFile(kLayout, wide, "GUI")) {}

CGUIMiniMap::CGUIMiniMap(CGUIPanelSlider* slider, CGUIGameWidget* gameWidget, CLogTypeBase* session,
                         IGUIVisualWorld* world, CUILayoutFile&& layout)
    : CUIScreenLayer(gameWidget, layout.Root()),
      m_world(world),
      m_gameWidget(gameWidget),
      m_session(session),
      m_slider(slider) {
  // Gives nanoseconds for any counter frequency: 25 ticks at 10,000,000 per second become 25 * 1e9
  // / 1e7 = 2500. At exactly 1e9 the counter is passed on as it is, without the rounding of a
  // double. UpdateLayer measures its time slice with this clock.
  m_clock = [] {
    plat::IPlatClock& clock = plat::MonotonicClock();
    const int64_t f = clock.GetFrequency();
    const int64_t c = clock.GetCounter();
    return f == 1000000000 ? static_cast<uint64_t>(c)
                           : static_cast<uint64_t>(static_cast<double>(c) * 1e9 / static_cast<double>(f));
  };
  m_battleAnalyser = gameWidget ? gameWidget->GetBattleAnalyser() : nullptr;
  // The destructor does not run for an object whose constructor throws, so the listener
  // registrations have to be undone here before the error goes on.
  try {
    SetDefaultProperties(layout.GetPath());
  } catch (...) {
    // A layout without its widgets leaves no registration behind.
    Unregister();
    throw;
  }
  // Registered last, after everything that may throw in SetDefaultProperties, so the catch block
  // above has no analyser to deal with.
  if (m_battleAnalyser) m_battleAnalyser->AddListener(this);
}

CGUIMiniMap::~CGUIMiniMap() {
  if (m_battleAnalyser) m_battleAnalyser->RemoveListener(this);
  Unregister();
  m_markers.clear();
  if (m_slider && m_quickActionsPanel) m_slider->RemovePanel(m_quickActionsPanel, kQuickActionPanelGroup);
  if (m_fow && m_mapWidget) m_mapWidget->RemoveChild(m_fow, 1);
  m_fow = nullptr;
  if (CUIImageManager* images = CUIImageManager::Instance()) {
    // m_acquired has one entry per successful AcquireImage call, so a name acquired twice is also
    // released twice.
    for (const std::string& name : m_acquired) images->ReleaseImage(name);
  }
}

// Can run more than once, from the constructor's catch block or the destructor: the flag and the
// pointer are reset, so a second call removes nothing.
void CGUIMiniMap::Unregister() {
  CGdMain* main = m_session ? m_session->GetGdMain() : nullptr;
  if (main && m_idRegistered) main->GetIdAdministration().RemoveListener(this);
  m_idRegistered = false;
  if (m_rpgData) m_rpgData->RemoveListener(this);
  m_rpgData = nullptr;
}

// Looked up anew on each call instead of being stored. The result is null without a session, a
// command sender or a player of this type, so callers have to test it.
CGdPlayerBase* CGUIMiniMap::GetLocalPlayer() const {
  CLogCmdSender* sender = m_session ? m_session->GetCmdSender() : nullptr;
  return sender ? dynamic_cast<CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr;
}

uint32_t CGUIMiniMap::GetGameMode() const {
  const CGtGameSettings* settings = GetGdGameSettings();
  return settings ? settings->GetGameMode() : kGdGameModeSingle;
}

// Turns "maps/Foo.map" into "maps/Foo/UI/minimap.jpg". An empty result means that there is no
// usable name, and SetDefaultProperties then falls back to the terrain picture.
std::string CGUIMiniMap::MapPicturePath(const std::string& mapName) {
  // The map name comes from savegames: only a relative name that stays
  // below the game folder may name a file.
  if (mapName.empty() || mapName[0] == '/' || mapName[0] == '\\' || mapName.find(':') != std::string::npos) return {};
  size_t start = 0;
  // Checks the path part by part, for both separators. Only a part that is exactly ".." is
  // refused, so "a..b" passes. The <= lets a name that ends in a separator run once more with an
  // empty last part.
  while (start <= mapName.size()) {
    const size_t end = mapName.find_first_of("/\\", start);
    const std::string part = mapName.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return {};
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string file = PathGetFileName(mapName);
  // Only the last extension goes: "a.b.map" becomes "a.b". A name such as ".map" leaves nothing
  // and is refused on the next line.
  if (const size_t dot = file.rfind('.'); dot != std::string::npos) file.resize(dot);
  if (file.empty()) return {};
  std::string directory = PathGetDirectory(mapName);
  while (!directory.empty() && (directory.back() == '/' || directory.back() == '\\')) directory.pop_back();
  return (directory.empty() ? std::string() : directory + "/") + file + "/UI/minimap.jpg";
}

// Finds the widgets, sets up the map and its images, and only then registers as a listener. The
// order counts: the fog layer and the terrain need m_area, which in turn needs the map size and
// the map widget's rectangle. The listeners come last so that calls to them meet a complete
// minimap.
void CGUIMiniMap::SetDefaultProperties(const std::string& layout) {
  // Binding the temporary string to a const reference keeps it alive to the end of the method.
  const std::string& iconFolder = "base\\gfx\\ui\\minimap\\";
  for (uint32_t i = 0; i < 5; ++i) {
    CUIWidget& w = UIRequireWidget(*this, layout, kQuickActionButtons[i]);
    m_quickActionButtons[i] = &w;
    w.SetTooltipText(GetQuickActionTooltip(i));
    w.SetRecord<kRecMouseDown>(MiniMapMouse(this, &CGUIMiniMap::OnQuickActionButton));
  }
  m_gotoAlertButton = &UIRequireWidget(*this, layout, "gui_minimap_goto_alert_btn");
  m_gotoAlertButton->SetTooltipText(MiniMapTooltip("QAAlert", "QAAlertDesc", 0xFF00CC00));
  m_gotoAlertButton->SetRecord<kRecMouseDown>(MiniMapMouse(this, &CGUIMiniMap::OnGotoAlertButton));
  m_quickActionsButton = &UIRequireWidget(*this, layout, "gui_minimap_quick_actions_btn");
  m_quickActionsButton->SetRecord<kRecClick>(MiniMapMouse(this, &CGUIMiniMap::OnQuickActionsToggle));
  m_quickActionsPanel = &UIRequireWidget(*this, layout, "gui_minimap_quick_actions_back");
  m_panelRect = m_quickActionsPanel->GetRect();
  if (m_slider) {
    m_slider->AddPanel(m_quickActionsPanel, kQuickActionPanelGroup, kQuickActionPanelDirection, kQuickActionPanelSlide);
  }
  m_dirty = kLayerBuildings | kLayerDeposits;

  // Without a world the size stays 0 by 0. The methods that divide by the map size test for this
  // and then place nothing.
  uint32_t width = 0, height = 0;
  if (m_world) m_world->GetMiniMapSize(width, height);
  m_mapWidth = static_cast<float>(width);
  m_mapHeight = static_cast<float>(height);

  m_destroyButton = &UIRequireWidget(*this, layout, "gui_minimap_destroy_button");
  m_destroyButton->SetEnabled(0);
  m_destroyButton->SetTooltipText(GetDestroyTooltip());
  m_destroyButton->SetRecord<kRecMouseDown>(MiniMapMouse(this, &CGUIMiniMap::OnDestroyButton));

  m_mapWidget = &UIRequireWidget(*this, layout, "gui_minimap_widget");
  m_mapWidget->SetRecord<kRecMouseDown>(MiniMapMouse(this, &CGUIMiniMap::OnMapMouseDown));
  m_mapWidget->SetRecord<kRecClick>(MiniMapMouse(this, &CGUIMiniMap::OnMapClick));
  m_mapWidget->SetRecord<kRecMouseMove>(MiniMapMouse(this, &CGUIMiniMap::OnMapMouseMove));
  m_mapWidget->SetRecord<kRecMouseUp>(MiniMapMouse(this, &CGUIMiniMap::OnMapMouseUp));

  const SUIRect& r = m_mapWidget->GetRect();
  // Computed from the widget's virtual size, so area is in units relative to the widget, while
  // texels refers to a picture of 256 by 256.
  m_area = ComputeMapArea(m_mapWidth, m_mapHeight, r.Width(), r.Height());
  const float* a = m_area.area;
  m_fow = new CGUIFoWLayer(SUIRect{a[0], a[1], a[2] + 1, a[3] + 1}, m_world, m_mapWidth, m_mapHeight, nullptr);
  m_mapWidget->AddChild(m_fow);

  m_cameraMaterial = std::make_unique<CDspVertexColorMaterial>(1, 779);
  const float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  // Texture coordinates and colour of the terrain quad do not change, so they are set once. The
  // corner order, left bottom, left top, right top, right bottom, must be the one in which
  // UpdateScreenQuad writes the positions.
  for (int k = 0; k < 4; ++k) {
    m_screenQuad[k].u = uvs[k][0];
    m_screenQuad[k].v = uvs[k][1];
    m_screenQuad[k].colour = 0xFFFFFFFF;
  }

  const CGdMain* main = m_session ? m_session->GetGdMain() : nullptr;
  const CGdWorld* world = main ? main->GetWorld() : nullptr;
  const std::string picture = MapPicturePath(world ? world->GetMapName() : std::string());
  const CFsFileSystem* files = CFsFileSystem::Instance();
  // With a picture file the map widget shows it as its own texture and m_terrainMaterial stays
  // null, which makes Draw leave out the terrain quad. Otherwise the world paints a terrain
  // picture, if it has a display.
  if (!picture.empty() && files && files->FileExists(picture)) {
    m_mapWidget->SetTexture(picture, 0);
  } else {
    // The map widget's black background lies under the terrain picture.
    m_mapWidget->SetBackgroundColor(0xFF000000);
    if (m_world) m_terrainMaterial = m_world->CreateMiniMapTerrain(m_area.texels);
  }

  CUIImageManager* images = CUIImageManager::Instance();
  for (uint32_t i = 0; i < kIconCount; ++i) {
    SGUIMiniMapIcon& icon = m_icons[i];
    icon = SGUIMiniMapIcon{};
    icon.image = iconFolder + kIconFiles[i][0];
    if (kIconFiles[i][1]) icon.outline = iconFolder + kIconFiles[i][1];
    // Without an image manager the icons keep their file names but have no materials, and AddQuad
    // skips them.
    if (!images) continue;
    // Only a successful request is recorded for release, and a failed one leaves the material
    // null. The size is written on each success, so an outline acquired after its image determines
    // the size of both quads of the dot.
    const auto acquire = [&](const std::string& name, CDspMaterial*& material, SUIRect& uv) {
      SUIRect textureRect, atlasRect, imageRect;
      if (!images->AcquireImage(name, nullptr, &material, textureRect, atlasRect, imageRect)) return;
      m_acquired.push_back(name);
      uv = textureRect;
      icon.width = imageRect.Width();
      icon.height = imageRect.Height();
    };
    acquire(icon.image, icon.imageMaterial, icon.imageUV);
    if (!icon.outline.empty()) acquire(icon.outline, icon.outlineMaterial, icon.outlineUV);
  }

  if (main) {
    // The flag tells Unregister that there is a registration to remove; the session may also have
    // had no main object at this point.
    const_cast<CGdMain*>(main)->GetIdAdministration().AddListener(this, kMiniMapTag);
    m_idRegistered = true;
  }
  if (CGdPlayerBase* player = GetLocalPlayer()) {
    if (auto* data = dynamic_cast<CRPGData*>(player->GetRPGData())) {
      m_rpgData = data;
      data->AddListener(this, kMiniMapTag);
      // The listener only hears of later changes, so the quests already active are read once here.
      RefreshQuestTargets(*data);
    }
  }
  m_showDots = 1;
}

// ---- Stored state -------------------------------------------------------------------------

void CGUIMiniMap::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kSaveVersion);
  StreamWrite<uint32_t>(out, m_quickActionsOpen);
}

void CGUIMiniMap::Load(CBaseStreamInput& in) {
  // Both fields first: a short block changes nothing.
  (void)StreamRead<uint8_t>(in);
  const uint32_t open = StreamRead<uint32_t>(in);
  // Any value other than 0 counts as open, so that the stored number cannot bring other values
  // into the member.
  m_quickActionsOpen = open != 0 ? 1 : 0;
  if (m_quickActionsOpen || !m_quickActionsPanel) return;
  // Reached only for a closed panel. It is moved right by its own width: a panel from 100 to 300
  // goes to 300 to 500. An open panel keeps its present place.
  const SUIRect r = m_quickActionsPanel->GetRect();
  const float w = r.Width();
  m_quickActionsPanel->SetRect({r.left + w, r.top, r.left + 2 * w, r.bottom}, 1);
}

// ---- Geometry -----------------------------------------------------------------------------

SGUIMiniMapArea CGUIMiniMap::ComputeMapArea(float mapWidth, float mapHeight, float w, float h) {
  // Fits the map into the widget without distorting it. A square map, or one without a size, fills
  // the widget. Otherwise the longer side fills it and the shorter one is centred between two
  // equal bars, both in widget units (area) and in texels of a 256 by 256 picture.
  SGUIMiniMapArea out;
  if (mapWidth == mapHeight || mapWidth <= 0.0f || mapHeight <= 0.0f) {
    out.area[2] = w;
    out.area[3] = h;
    return out;
  }
  if (mapWidth > mapHeight) {
    // A 512 by 256 map in a 200 by 200 widget gives r = 0.5 and p = 128: texel rows 64 to 192, and
    // widget rows 50 to 150. Adding 0.5 before the cast rounds the height to the nearest texel.
    const float r = mapHeight / mapWidth;
    const float p = 256.0f * r;
    const int32_t t = static_cast<int32_t>((256.0f - p) * 0.5f);
    out.texels[1] = t;
    out.texels[3] = t + static_cast<int32_t>(p + 0.5f);
    const float y = (h - h * r) * 0.5f;
    out.area[1] = y;
    out.area[2] = w;
    out.area[3] = y + h * r;
  } else {
    const float r = mapWidth / mapHeight;
    const float p = 256.0f * r;
    const int32_t l = static_cast<int32_t>(128.0f - p * 0.5f);
    out.texels[0] = l;
    out.texels[2] = l + static_cast<int32_t>(p + 0.5f);
    const float x = w * 0.5f - w * r * 0.5f;
    out.area[0] = x;
    out.area[2] = x + w * r;
    out.area[3] = h;
  }
  return out;
}

// Converts a screen point in virtual units to world coordinates. A point outside the map area is
// moved to its nearest edge, and the result is then false. Dragging ignores that result, so it
// goes on along the edge, while OnMapClick gives no command for such a point.
bool CGUIMiniMap::WidgetToWorld(float sx, float sy, float& x, float& z) const {
  if (!m_mapWidget) return false;
  const SUIRect& abs = m_mapWidget->GetAbsoluteRect();
  const float* a = m_area.area;
  const float width = a[2] - a[0], height = a[3] - a[1];
  const float e0 = sx - abs.left - a[0], f0 = sy - abs.top - a[1];
  const float e = std::clamp(e0, 0.0f, width), f = std::clamp(f0, 0.0f, height);
  x = width > 0 ? e / width * m_mapWidth * kCellSize : 0.0f;
  // The widget's y grows downwards and the world's z upwards on the map, so the top edge, f = 0,
  // gives the largest z.
  z = height > 0 ? (height - f) / height * m_mapHeight * kCellSize : 0.0f;
  return e == e0 && f == f0;
}

// The way back from WidgetToWorld, except that the result is in whole real pixels, not in virtual
// units. Without a widget or a map size it gives 0, 0.
void CGUIMiniMap::WorldToWidget(float x, float z, float& px, float& py) const {
  px = py = 0.0f;
  if (!m_mapWidget || m_mapWidth <= 0.0f || m_mapHeight <= 0.0f) return;
  const SUIRect& abs = m_mapWidget->GetAbsoluteRect();
  const SUIScreenScale& s = UIGetScreenScale();
  const float* a = m_area.area;
  px = std::floor((abs.left + a[0] + x / (m_mapWidth * kCellSize) * (a[2] - a[0])) * s.virtualToPixelX);
  // The bar height a[1] is taken off the bottom edge. That fits because ComputeMapArea centres the
  // map, so the bars above and below are equally high.
  py = std::floor((abs.bottom - a[1] - z / (m_mapHeight * kCellSize) * (a[3] - a[1])) * s.virtualToPixelY);
}

// Finds where the camera's four edge rays meet the ground, as a quadrilateral in world x and z.
// Ray i runs from corners[i] to corners[i + 4], so the first four corners must be the near ones.
SGUIMiniMapCameraView CGUIMiniMap::ComputeCameraView(const CGeoVector3 (&corners)[8], float lookAtY, float mapWidth,
                                                     float mapHeight) {
  SGUIMiniMapCameraView out;
  const float wm = mapWidth * kCellSize, hm = mapHeight * kCellSize;
  const float m = std::max(wm, hm);
  CGeoVector3 start[4], dir[4];
  float t[4];
  bool all = true;
  for (int i = 0; i < 4; ++i) {
    start[i] = corners[i];
    dir[i] = corners[i + 4] - corners[i];
    // With directions of length 1, t is a distance in world units and can be compared with
    // kMiniMapRayReach. An edge of nearly no length is left as it is, to avoid dividing by zero.
    const float length = std::sqrt(dir[i].x * dir[i].x + dir[i].y * dir[i].y + dir[i].z * dir[i].z);
    if (length > kMiniMapEpsilon) dir[i] = dir[i] * (1.0f / length);
    // The horizontal plane through the look-at point; only ahead counts.
    const bool hit = std::fabs(dir[i].y) > kMiniMapEpsilon && (lookAtY - start[i].y) / dir[i].y >= 0.0f;
    // A ray from height 30 with a downward slope of -0.5 meets the plane at height 10 after (10 -
    // 30) / -0.5 = 40 units.
    t[i] = hit ? (lookAtY - start[i].y) / dir[i].y : 0.0f;
    all = all && hit;
  }
  float px[4], pz[4];
  for (int i = 0; i < 4; ++i) {
    // If a single ray misses the plane, as when the camera looks over the horizon, all four use
    // the fixed reach. No ray goes further than that reach in either case, which keeps the shape
    // bounded.
    const float reach = all ? std::min(t[i], kMiniMapRayReach) : kMiniMapRayReach;
    px[i] = start[i].x + dir[i].x * reach;
    pz[i] = start[i].z + dir[i].z * reach;
  }
  const auto length = [](float x, float z) { return std::sqrt(x * x + z * z); };
  const float d = length(px[2] - px[0], pz[2] - pz[0]);
  // On a large map the shape could become too small to see. If the diagonal from 0 to 2 is shorter
  // than a tenth of the larger map side, both diagonals grow at each end by e. With m = 1000 and d
  // = 60, e is 0.04 * 1000 + 1 = 41 and the diagonal becomes 142.
  if (m > 0.0f && d / m < 0.1f) {
    const float e = (0.1f - d / m) * m + 1.0f;
    float ax = px[2] - px[0], az = pz[2] - pz[0];
    if (d > kMiniMapEpsilon) ax /= d, az /= d;
    float bx = px[1] - px[3], bz = pz[1] - pz[3];
    const float lb = length(bx, bz);
    if (lb > kMiniMapEpsilon) bx /= lb, bz /= lb;
    px[0] -= ax * e, pz[0] -= az * e;
    px[2] += ax * e, pz[2] += az * e;
    px[3] -= bx * e, pz[3] -= bz * e;
    px[1] += bx * e, pz[1] += bz * e;
  }
  for (int i = 0; i < 4; ++i) {
    out.x[i] = px[i];
    out.z[i] = pz[i];
  }
  return out;
}

// ---- Dots ---------------------------------------------------------------------------------

uint32_t CGUIMiniMap::FogFlags(const CGdEntity& entity) const {
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(&entity);
  // Without a world to ask, or for an entity without a position, everything counts as explored and
  // in sight, so that fog hides nothing by mistake.
  if (!m_world || !positioned) return kFogExplored | kFogInSight;
  return m_world->GetFogOfWarFlagsAt(positioned->GetPosition().x, positioned->GetPosition().z);
}

// The tests run from special to general and the first match wins; no value means no dot. With the
// fog layer hidden, all figures count as in sight. A figure with an enabled dialog comes first,
// because it needs only explored ground, while all that follow must be in sight.
std::optional<SGUIMiniMapDotStyle> CGUIMiniMap::FigureStyle(const CGdEntity& figure) const {
  const bool fog = m_fow && m_fow->IsVisibleInHierarchy();
  const uint32_t flags = fog ? FogFlags(figure) : (kFogExplored | kFogInSight);
  const auto* dialog = dynamic_cast<const CGdAspectDialog*>(figure.GetAspect(kGdAspectTypeDialog));
  if ((flags & kFogExplored) && dialog && dialog->IsEnabled()) return SGUIMiniMapDotStyle{kIconBuilding, kColourTalkable, 27};
  if (!(flags & kFogInSight)) return std::nullopt;
  if (figure.HasAspect(kGdAspectTypeMerchant)) return SGUIMiniMapDotStyle{kIconMerchant, kColourMerchant, 15};
  const CGdPlayerBase* player = GetLocalPlayer();
  const auto* f = dynamic_cast<const CGdFigure*>(&figure);
  const uint32_t task = f ? f->GetTask() : 0;
  const bool alive = figure.IsAlive();
  const uint32_t mode = GetGameMode();
  const bool owned = figure.GetOwner() != 0;
  if (player && figure.GetOwner() == player->GetId()) {
    // Avatar and hero are tested before the alive check, so their dots stay when they are dead;
    // other own figures lose theirs.
    if (task == CGdFigure::kTaskAvatar) return SGUIMiniMapDotStyle{kIconAvatar, kColourOwn, 29};
    if (task == CGdFigure::kTaskHero) return SGUIMiniMapDotStyle{kIconHero, kColourOwn, 25};
    if (!alive) return std::nullopt;
    return SGUIMiniMapDotStyle{kIconUnit, task == CGdFigure::kTaskWorker ? kColourOwn : kColourOwnSoldier,
                               task == CGdFigure::kTaskWorker ? 21 : 23};
  }
  // Without a local player nobody is friend or foe: every figure is neutral.
  if (player) {
    if (const auto* shadow = dynamic_cast<const CGdAbilityShadowCreature*>(figure.GetAbility(kAbilityShadowCreature))) {
      const uint8_t team = player->GetTeam();
      // The state is a bit mask of teams, and a shadowed figure shows only if the player's team
      // has its bit set: team 3 needs bit 3. A team number of 32 or more has no bit, counts as not
      // set and must not reach the shift.
      if (shadow->IsOwnerShadowed() && (team >= 32 || ((shadow->GetState() >> team) & 1u) == 0)) return std::nullopt;
    }
    if (IsFriendlyTo(*player, figure)) {
      if (!alive) return std::nullopt;
      // The colour for allied players needs an owner and a game with more than one player; friends
      // without an owner get the general friendly colour.
      return SGUIMiniMapDotStyle{kIconUnit, !owned || mode == kGdGameModeSingle ? kColourFriendly : kColourAlliedPlayer, 11};
    }
    if (IsHostileTo(*player, figure)) {
      if (alive) {
        if (figure.HasSpell(kSpellHiddenFromMap)) return std::nullopt;
        return SGUIMiniMapDotStyle{kIconUnit, owned && mode == kGdGameModeVersus ? kColourHostilePlayer : kColourHostile, 13};
      }
      // A dead enemy keeps a dot only while it has loot, in the loot colour.
      if (!figure.HasAspect(kGdAspectTypeLoot)) return std::nullopt;
      return SGUIMiniMapDotStyle{kIconUnit, kColourLoot, 13};
    }
  }
  return SGUIMiniMapDotStyle{kIconUnit, owned && mode != kGdGameModeSingle ? kColourAlliedPlayer : kColourNeutral, 11};
}

std::optional<SGUIMiniMapDotStyle> CGUIMiniMap::BuildingStyle(const CGdEntity& building) const {
  const bool fog = m_fow && m_fow->IsVisibleInHierarchy();
  // Buildings need sight, not just explored ground, whoever owns them, because this test comes
  // before the owner is looked at.
  if (fog && !(FogFlags(building) & kFogInSight)) return std::nullopt;
  const CGdPlayerBase* player = GetLocalPlayer();
  const uint32_t mode = GetGameMode();
  const bool owned = building.GetOwner() != 0;
  if (player && building.GetOwner() == player->GetId()) return SGUIMiniMapDotStyle{kIconBuilding, kColourOwn, 9};
  if (player && IsFriendlyTo(*player, building)) {
    return SGUIMiniMapDotStyle{kIconBuilding, !owned || mode == kGdGameModeSingle ? kColourFriendly : kColourAlliedPlayer, 5};
  }
  if (player && IsHostileTo(*player, building)) {
    return SGUIMiniMapDotStyle{kIconBuilding, owned && mode == kGdGameModeVersus ? kColourHostilePlayer : kColourHostile, 7};
  }
  return SGUIMiniMapDotStyle{kIconBuilding, owned && mode == kGdGameModeCoop ? kColourAlliedPlayer : kColourNeutral, 5};
}

std::optional<SGUIMiniMapDotStyle> CGUIMiniMap::DepositStyle(const CGdEntity& deposit) const {
  const auto* resource = dynamic_cast<const CGdObjectResource*>(&deposit);
  // Deposits of good 2 get no dot. There is no fog test for deposits here; their low depth puts
  // them below the fog layer instead.
  if (resource && resource->GetGood() == 2) return std::nullopt;
  return SGUIMiniMapDotStyle{kIconUnit, kColourDeposit, 3};
}

std::optional<SGUIMiniMapDotStyle> CGUIMiniMap::ObjectStyle(const CGdEntity& object) const {
  const bool fog = m_fow && m_fow->IsVisibleInHierarchy();
  // For objects, explored ground is enough, so their dots remain when nobody is looking.
  if (fog && !(FogFlags(object) & kFogExplored)) return std::nullopt;
  const auto* dialog = dynamic_cast<const CGdAspectDialog*>(object.GetAspect(kGdAspectTypeDialog));
  if (dialog && dialog->IsEnabled()) return SGUIMiniMapDotStyle{kIconBuilding, kColourTalkable, 27};
  // An object with a portal is decided here: any disable count other than 0 hides it, and the
  // travel stone test below is not reached.
  if (const auto* portal = dynamic_cast<const CGdAspectPortal*>(object.GetAspect(kGdAspectTypePortal))) {
    if (portal->GetDisableCounter() != 0) return std::nullopt;
    return SGUIMiniMapDotStyle{kIconPortal, kColourPortal, 19};
  }
  const auto* stone = dynamic_cast<const CGdAspectTravelStone*>(object.GetAspect(kGdAspectTypeTravelStone));
  // Travel stones appear only once they are claimed.
  if (stone && stone->IsClaimed() != 0) return SGUIMiniMapDotStyle{kIconBindstone, kColourPortal, 19};
  return std::nullopt;
}

// Appends the image quad and the outline quad of one dot, both in device coordinates. The icon
// size is in virtual units, so dots grow with the screen resolution, unlike the alert markers. An
// entity without a position adds nothing.
void CGUIMiniMap::AddEntityDot(std::vector<SGUIMiniMapDot>& list, const SGUIMiniMapDotStyle& style,
                               const CGdEntity& entity) {
  // A terrain without a height field has no map to place anything on.
  if (!m_mapWidget || m_mapWidth <= 0.0f || m_mapHeight <= 0.0f) return;
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(&entity);
  if (!positioned) return;
  const CGeoVector3& p = positioned->GetPosition();
  const SUIRect& abs = m_mapWidget->GetAbsoluteRect();
  const float* a = m_area.area;
  const SGUIMiniMapIcon& icon = m_icons[style.icon];
  const float cx = a[0] + p.x / (m_mapWidth * kCellSize) * (a[2] - a[0]);
  // Counted from the widget's bottom, since z grows upwards on the map: z = 0 lies just above the
  // lower bar.
  const float cy = (abs.bottom - abs.top) - (a[1] + p.z / (m_mapHeight * kCellSize) * (a[3] - a[1]));
  const float left = abs.left + cx - icon.width * 0.5f, right = left + icon.width;
  const float top = abs.top + cy - icon.height * 0.5f, bottom = top + icon.height;
  const SUIScreenScale& s = UIGetScreenScale();
  float vw = 0, vh = 0;
  MiniMapViewSize(nullptr, vw, vh);
  SGUIMiniMapDot& dot = list.emplace_back();
  dot.icon = style.icon;
  // The style depths are odd because each dot takes two levels, the outline at this depth and the
  // image one above it in Draw.
  dot.depth = m_mapWidget->GetDepth() + style.depth;
  const float l = MiniMapNdcX(left, s.virtualToPixelX, vw), r = MiniMapNdcX(right, s.virtualToPixelX, vw);
  const float t = MiniMapNdcY(top, s.virtualToPixelY, vh), b = MiniMapNdcY(bottom, s.virtualToPixelY, vh);
  MiniMapQuad(dot.image, l, t, r, b, style.colour, icon.imageUV);
  MiniMapQuad(dot.outline, l, t, r, b, style.colour, icon.outlineUV);
}

// However many steps set the dirty bits, each layer is updated at most once per call. A bit is
// cleared after its update, even if an object pass is unfinished; the next OnBroadcast sets it
// again and the pass goes on.
void CGUIMiniMap::UpdateLayers() {
  for (uint64_t layer : {kLayerFigures, kLayerDeposits, kLayerBuildings, kLayerObjects}) {
    if (m_dirty & layer) {
      UpdateLayer(layer);
      m_dirty &= ~layer;
    }
  }
}

// Figures, buildings and deposits are rebuilt completely: the list is cleared, all entities of the
// category are queried, and each one with a style becomes a dot. Objects take the separate path
// below, spread over several calls.
void CGUIMiniMap::UpdateLayer(uint64_t layer) {
  CGdMain* main = m_session ? m_session->GetGdMain() : nullptr;
  if (!main) return;
  CGdSpatialQuery query;
  if (layer != kLayerObjects) {
    const uint32_t category = layer == kLayerFigures ? kCategoryFigure
                              : layer == kLayerBuildings ? kCategoryBuilding
                                                         : kCategoryDeposit;
    std::vector<SGUIMiniMapDot>& list = m_dots[layer == kLayerFigures     ? kListFigures
                                               : layer == kLayerBuildings ? kListBuildings
                                                                          : kListDeposits];
    list.clear();
    query.QueryAll(SGdCategoryMask::Of(category));
    while (CGdEntityPositioned* entity = query.Next()) {
      const std::optional<SGUIMiniMapDotStyle> style = layer == kLayerFigures     ? FigureStyle(*entity)
                                                       : layer == kLayerBuildings ? BuildingStyle(*entity)
                                                                                  : DepositStyle(*entity);
      if (style) AddEntityDot(list, *style, *entity);
    }
    return;
  }
  // Objects are many and rarely change: a slice per step, the last whole
  // pass on show until the next is complete.
  if (m_objectPass == 1) {
    m_objectPass = 2;
    m_objectRefs.clear();
    query.QueryAll(SGdCategoryMask::Of(kCategoryObject));
    while (CGdEntityPositioned* entity = query.Next()) m_objectRefs.push_back(entity->GetRef());
    m_objectCursor = 0;
  }
  const CGdIdAdministration& ids = main->GetIdAdministration();
  const uint64_t begin = m_clock ? m_clock() : 0;
  while (m_objectCursor < m_objectRefs.size()) {
    // An object that has gone since the round began gives null and is passed over.
    if (const CGdEntity* entity = ids.GetEntityByRef(m_objectRefs[m_objectCursor])) {
      if (const std::optional<SGUIMiniMapDotStyle> style = ObjectStyle(*entity)) {
        AddEntityDot(m_dots[kListObjectsBuilding], *style, *entity);
      }
    }
    ++m_objectCursor;
    // The time is checked after each object, so every call moves forward by at least one. Without
    // a clock the whole round runs in one call.
    if (m_clock && m_clock() - begin >= kObjectSliceNanoseconds) break;
  }
  if (m_objectCursor >= m_objectRefs.size()) {
    m_objectPass = 1;
    // The finished list replaces the one on show in one step. The old one, now in the building
    // slot, is cleared for the next round.
    m_dots[kListObjects].swap(m_dots[kListObjectsBuilding]);
    m_dots[kListObjectsBuilding].clear();
  }
}

void CGUIMiniMap::UpdateCameraView() {
  // Cleared first, so any early return below leaves the camera shape hidden in Draw.
  m_cameraShown = false;
  CGeoVector3 corners[8];
  if (!m_world || !m_mapWidget || m_mapWidth <= 0.0f || m_mapHeight <= 0.0f || !m_world->GetCameraCorners(corners)) return;
  const IGUICamera* camera = m_world->GetCamera();
  const float lookY = camera ? camera->GetLookAtPoint().y : 0.0f;
  const SGUIMiniMapCameraView view = ComputeCameraView(corners, lookY, m_mapWidth, m_mapHeight);
  const float wm = m_mapWidth * kCellSize, hm = m_mapHeight * kCellSize;
  const float s = static_cast<float>(m_area.texels[2] - m_area.texels[0]) / 256.0f;
  const float t = static_cast<float>(m_area.texels[3] - m_area.texels[1]) / 256.0f;
  const SUIScreenScale& scale = UIGetScreenScale();
  const SUIRect& abs = m_mapWidget->GetAbsoluteRect();
  float vw = 0, vh = 0;
  MiniMapViewSize(nullptr, vw, vh);
  const float L = std::floor(abs.left * scale.virtualToPixelX), R = std::floor(abs.right * scale.virtualToPixelX);
  const float T = std::floor(abs.top * scale.virtualToPixelY), B = std::floor(abs.bottom * scale.virtualToPixelY);
  // A pixel is 2 / vw wide in device coordinates, so the term 1 / vw moves the shape by half a
  // pixel to the left, and 1 / vh by half a pixel up.
  const float left = 2 * L / vw - 1 - 1 / vw, width = 2 * (R - L) / vw;
  const float top = 1 - 2 * T / vh + 1 / vh, height = 2 * (B - T) / vh;
  float x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    // World positions become -1 to 1 and are then shrunk to the part of the picture the map fills.
    // For a 512 by 256 map t is 128 / 256 = 0.5, so v runs from -0.5 to 0.5 and covers the middle
    // half of the widget's height.
    const float u = (2 * view.x[i] / wm - 1) * s, v = (2 * view.z[i] / hm - 1) * t;
    x[i] = (u + 1) * 0.5f * width + left;
    y[i] = top - (1 - (v + 1) * 0.5f) * height;
  }
  const auto vertex = [&](int i, uint32_t colour) { return SGUIMiniMapVertex{x[i], y[i], 0, colour, 0, 0, {0, 0}}; };
  const uint32_t near = kColourCameraNear, far = kColourCameraFar;
  // Corners 0 and 3 are the near ones and get the stronger alpha, 0x50 against 0x14, so the filled
  // shape fades towards the far edge.
  m_cameraTriangles[0] = vertex(0, near);
  m_cameraTriangles[1] = vertex(1, far);
  m_cameraTriangles[2] = vertex(2, far);
  m_cameraTriangles[3] = vertex(2, far);
  m_cameraTriangles[4] = vertex(3, near);
  m_cameraTriangles[5] = vertex(0, near);
  // Pairs of corners for a line list: 1-0, 0-3 and 3-2. The far edge between 1 and 2 stays open.
  const int segments[6] = {1, 0, 0, 3, 3, 2};
  for (int k = 0; k < 6; ++k) m_cameraLines[k] = vertex(segments[k], kColourCameraOutline);
  const float nearEdge = std::hypot(x[3] - x[0], y[3] - y[0]), farEdge = std::hypot(x[2] - x[1], y[2] - y[1]);
  // The outline is drawn only while the shape widens with distance, that is, while its near edge
  // is shorter than its far edge.
  m_cameraOutline = nearEdge < farEdge;
  m_cameraShown = true;
}

// Writes positions only; texture coordinates and colour come from SetDefaultProperties. Vertices 4
// and 5 are copied last, as whole vertices, so they take over those values as well.
void CGUIMiniMap::UpdateScreenQuad() {
  if (!m_mapWidget) return;
  const SUIScreenScale& s = UIGetScreenScale();
  float vw = 0, vh = 0;
  MiniMapViewSize(nullptr, vw, vh);
  const SUIRect& abs = m_mapWidget->GetAbsoluteRect();
  const float l = MiniMapNdcX(abs.left, s.virtualToPixelX, vw), r = MiniMapNdcX(abs.right, s.virtualToPixelX, vw);
  const float t = MiniMapNdcY(abs.top, s.virtualToPixelY, vh), b = MiniMapNdcY(abs.bottom, s.virtualToPixelY, vh);
  const float xy[4][2] = {{l, b}, {l, t}, {r, t}, {r, b}};
  for (int k = 0; k < 4; ++k) {
    m_screenQuad[k].x = xy[k][0];
    m_screenQuad[k].y = xy[k][1];
  }
  m_screenQuad[4] = m_screenQuad[0];
  m_screenQuad[5] = m_screenQuad[2];
}

namespace {

// A map's name as quest targets name it: the file name without its
// extension, in lower case, whichever separators the path uses.
std::string MiniMapQuestMapKey(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return name;
}

// Gives null when no entity has the tag now, and also when the entity has no position. Callers
// skip such a target.
const CGdEntityPositioned* MiniMapScriptEntity(CLogTypeBase* session, const std::string& tag) {
  CGdMain* main = session ? session->GetGdMain() : nullptr;
  return main ? dynamic_cast<const CGdEntityPositioned*>(main->GetIdAdministration().GetEntityByScriptTag(tag))
              : nullptr;
}

}  // namespace

void CGUIMiniMap::RenderBatches(CDspView* view) {
  // Quest dots are rebuilt for each rendering from the script tags, so they follow a moving target
  // and appear as soon as a missing one exists.
  m_dots[kListQuest].clear();
  for (const SGUIMiniMapQuestTarget& target : m_questTargets) {
    if (const CGdEntityPositioned* entity = MiniMapScriptEntity(m_session, target.tag)) {
      const SGUIMiniMapDotStyle style{target.mainQuest ? uint8_t(kIconMainQuest) : uint8_t(kIconBuilding),
                                      kColourQuestTarget, 27};
      AddEntityDot(m_dots[kListQuest], style, *entity);
    }
  }
  UpdateScreenQuad();
  UpdateLayers();
  // The fog takes a level between the dots: styles of depth 15 and less, such as enemies and
  // deposits, fall below 17 with both quads, while own figures, portals and quest targets start at
  // 19 or more.
  if (m_fow && m_mapWidget) m_fow->SetDepth(m_mapWidget->GetDepth() + 17);
  UpdateCameraView();
  // The base class call comes last, when the quads, lists and camera shape are up to date for
  // drawing.
  CUIScreenLayer::RenderBatches(view);
}

void CGUIMiniMap::AddQuad(CUIBatchRenderer& batches, int32_t depth, CDspMaterial* material,
                          const SGUIMiniMapVertex* v, uint32_t count, uint32_t primitive) const {
  // A null material stands for an image that was not acquired or does not exist, so the quad is
  // left out.
  if (!material) return;
  batches.AddVertices(depth, material, kMiniMapVertexFormat, sizeof(SGUIMiniMapVertex), count, v, primitive);
}

void CGUIMiniMap::Draw(CUIBatchRenderer& batches, const SUIRect& screenRect, CDspView* view, const SUIRect& clip) {
  CUIScreenLayer::Draw(batches, screenRect, view, clip);
  if (!m_mapWidget) return;
  // All levels are relative to the map widget: terrain at 1, dots from 3 to 30, the camera shape
  // at 31 and the alert markers at 33.
  const int32_t base = m_mapWidget->GetDepth();
  if (m_terrainMaterial) AddQuad(batches, base + 1, m_terrainMaterial.get(), m_screenQuad, 6, kDspTriangleList);
  if (m_showDots) {
    for (EList list : {kListDeposits, kListBuildings, kListFigures, kListObjects, kListQuest}) {
      for (const SGUIMiniMapDot& dot : m_dots[list]) {
        const SGUIMiniMapIcon& icon = m_icons[dot.icon];
        AddQuad(batches, dot.depth, icon.outlineMaterial, dot.outline, 6, kDspTriangleList);
        AddQuad(batches, dot.depth + 1, icon.imageMaterial, dot.image, 6, kDspTriangleList);
      }
    }
    for (const auto& entry : m_markers) {
      SGUIMiniMapVertex quad[6];
      uint8_t icon = 0;
      if (GetMarkerQuad(entry.first, quad, icon))
        AddQuad(batches, base + 33, m_icons[icon].imageMaterial, quad, 6, kDspTriangleList);
    }
  }
  if (m_cameraShown) {
    AddQuad(batches, base + 31, m_cameraMaterial.get(), m_cameraTriangles, 6, kDspTriangleList);
    if (m_cameraOutline) AddQuad(batches, base + 31, m_cameraMaterial.get(), m_cameraLines, 6, kDspLineList);
  }
}

// False if the marker or its stored pixel position is missing; quad and icon are then left
// unchanged.
bool CGUIMiniMap::GetMarkerQuad(uint32_t id, SGUIMiniMapVertex (&quad)[6], uint8_t& icon) const {
  const auto marker = m_markers.find(id);
  const auto at = m_markerPixels.find(id);
  if (marker == m_markers.end() || at == m_markerPixels.end()) return false;
  const CGUIMiniMapAlertMarker::EIcon kind = marker->second->GetIcon();
  icon = kind == CGUIMiniMapAlertMarker::EIcon::Script     ? kIconScript
         : kind == CGUIMiniMapAlertMarker::EIcon::Selected ? kIconSelected
         : kind == CGUIMiniMapAlertMarker::EIcon::Dead     ? kIconDead
                                                           : kIconAlert;
  // Real screen pixels: the side does not grow with the resolution.
  float vw = 0, vh = 0;
  MiniMapViewSize(nullptr, vw, vh);
  const float h = marker->second->GetHalfSize();
  const auto [px, py] = at->second;
  // With a half size of 8 the marker is 16 real pixels wide and high around its stored point.
  MiniMapQuad(quad, 2 * (px - h) / vw - 1, 1 - 2 * (py - h) / vh, 2 * (px + h) / vw - 1, 1 - 2 * (py + h) / vh,
              marker->second->GetColour(), m_icons[icon].imageUV);
  return true;
}

// ---- Steps and listeners ------------------------------------------------------------------

void CGUIMiniMap::OnBroadcast(void* data) {
  // Marks the layers only. The rebuilding waits for RenderBatches, so several steps between two
  // renderings cost one update.
  m_dirty |= kLayerFigures | kLayerObjects | kLayerBuildings | kLayerDeposits;
  const CBaseTimer* timer = CBaseTimer::Instance();
  const float dt = timer ? timer->GetFrameTime() : 0.0f;
  // A marker may end during its update: visit the ids of a copy.
  std::vector<uint32_t> ids;
  for (const auto& entry : m_markers) ids.push_back(entry.first);
  for (uint32_t id : ids) {
    const auto it = m_markers.find(id);
    // Update returns true when a marker has ended. Both maps are keyed by the same id and have to
    // lose it together.
    if (it != m_markers.end() && it->second->Update(dt)) {
      m_markers.erase(it);
      m_markerPixels.erase(id);
    }
  }
  m_alerts.Age(dt);
  UpdateQuickActionButtons();
  CUIScreenLayer::OnBroadcast(data);
}

void CGUIMiniMap::OnSlideEnd(uint8_t flag) {
  CUIScreenLayer::OnSlideEnd(flag);
  if (!m_refreshAfterSlide) return;
  m_dirty |= kLayerBuildings | kLayerDeposits;
  m_showDots = 1;
  m_refreshAfterSlide = 0;
}

void CGUIMiniMap::OnSelectionChanged(int32_t slot) {
  // The destroy button depends on the active selection alone, so changes to other slots are
  // ignored.
  if (slot != kGUISlotActive || !m_destroyButton) return;
  CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr;
  const CGUISelection* active = controls ? controls->GetSelectionManager().GetSelection(kGUISlotActive) : nullptr;
  const int32_t kind = active ? active->GetKind() : 0;
  const bool replay = m_gameWidget && m_gameWidget->IsReplay();
  const bool killable = kind == kGUIKindOwnBuilding || kind == kGUIKindOwnPet || kind == kGUIKindOwnFigure;
  // A replay cannot give commands, so the button stays off there. The tooltip is set again below
  // because its text depends on the kind selected.
  m_destroyButton->SetEnabled(killable && !replay ? 1 : 0);
  m_destroyButton->SetTooltipText(GetDestroyTooltip());
}

void CGUIMiniMap::OnAttackAlert(CLogCheckBattleAnalyser* /*analyser*/, float x, float z) {
  AddAlert(x, z, kGUIMiniMapAlertAttack);
}

void CGUIMiniMap::SetFogOfWarVisible(bool visible) {
  if (m_fow) m_fow->SetVisible(visible ? 1 : 0);
}

void CGUIMiniMap::CloseKillConfirmation() {
  if (!m_killConfirmation) return;
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(m_killConfirmation));
  // Forgotten at once, although the close event is handled later, so a second call does not post
  // another one.
  m_killConfirmation = nullptr;
}

// ---- Alerts -------------------------------------------------------------------------------

uint32_t CGUIMiniMap::AddAlert(float x, float z, uint32_t kind) {
  m_alerts.Add({CGUIMiniMapAlertBuffer::kLifetime, x, z, kind});
  std::unique_ptr<CGUIMiniMapAlertMarker> marker = CreateMiniMapAlertMarker(kind);
  // An unknown kind is recorded for the go-to-alert button but shows nothing;
  // neither does any marker on a map without a size.
  if (!marker || m_mapWidth <= 0.0f || m_mapHeight <= 0.0f) return 0;
  marker->SetPosition(x, z);
  // Raised before use, because 0 is the return value for an alert without a marker.
  const uint32_t id = ++m_markerCount;
  marker->SetId(id);
  float px = 0, py = 0;
  WorldToWidget(x, z, px, py);
  // The pixel position is worked out once, here; GetMarkerQuad reads it for each drawing.
  m_markerPixels[id] = {px, py};
  if (!marker->GetSound().empty() && m_playSound) m_playSound(marker->GetSound());
  // The move comes last, since the marker is empty afterwards and its sound is still needed above.
  m_markers[id] = std::move(marker);
  return id;
}


void CGUIMiniMap::ShowQuestMarkers(uint32_t questId) {
  m_shownQuest = questId;
  // The markers of the quest shown before go first. Some of their ids may have ended by themselves
  // in OnBroadcast; erasing a missing key does nothing.
  for (uint32_t id : m_questMarkerIds) {
    m_markers.erase(id);
    m_markerPixels.erase(id);
  }
  m_questMarkerIds.clear();
  for (const SGUIMiniMapQuestTarget& target : m_questTargets) {
    if (target.questId != questId) continue;
    if (const CGdEntityPositioned* entity = MiniMapScriptEntity(m_session, target.tag)) {
      const uint32_t id = AddAlert(entity->GetPosition().x, entity->GetPosition().z, kGUIMiniMapAlertQuest);
      // Only real markers are remembered, as AddAlert gives 0 when nothing is shown.
      if (id != 0) m_questMarkerIds.push_back(id);
    }
  }
}

void CGUIMiniMap::RefreshQuestTargets(const CRPGData& data) {
  // The world markers must be removed before the list is cleared, because only the list knows
  // their ids.
  for (const SGUIMiniMapQuestTarget& target : m_questTargets) {
    if (m_world) m_world->RemoveWorldMarker(target.markerId);
  }
  m_questTargets.clear();
  const CGdMain* main = m_session ? m_session->GetGdMain() : nullptr;
  const CGdWorld* world = main ? main->GetWorld() : nullptr;
  const std::string current = MiniMapQuestMapKey(world ? world->GetMapName() : std::string());
  for (const auto& [questId, entry] : data.GetQuests().GetEntries()) {
    if (entry.State != CRPGQuest::kStateActive) continue;
    const SResQuest* quest = ResFindQuest(questId);
    if (!quest) continue;
    const uint32_t mainQuest = quest->GetGroup() == 1 ? 1u : 0u;
    for (const SResQuestMapMarker& marker : quest->GetMapMarkers()) {
      if (MiniMapQuestMapKey(marker.MapName) != current) continue;
      // The target is kept even if its entity does not exist yet, since RenderBatches looks the
      // tag up again each time. The marker id is derived from the quest: quest 25 uses 1025, so
      // all markers of one quest share an id.
      m_questTargets.push_back({marker.EntityTag, mainQuest, questId + 1000, questId});
      const CGdEntityPositioned* entity = MiniMapScriptEntity(m_session, marker.EntityTag);
      if (entity && m_world) {
        m_world->AddWorldMarker(questId + 1000, entity->GetPosition().x, entity->GetPosition().z, 14.0f, 20.0f, 0);
      }
    }
  }
}

void CGUIMiniMap::OnQuestChanged(uint32_t /*questId*/, uint32_t /*oldState*/, uint32_t /*newState*/) {
  if (m_rpgData && GetLocalPlayer()) RefreshQuestTargets(*m_rpgData);
}

void CGUIMiniMap::JumpToNewestAlert() { JumpToSelectedAlert(m_alerts.SelectNewest()); }

void CGUIMiniMap::JumpToOlderAlert() { JumpToSelectedAlert(m_alerts.SelectOlder()); }

void CGUIMiniMap::JumpToSelectedAlert(bool selected) {
  const SGUIMiniMapAlertEntry* entry = selected ? m_alerts.GetSelected() : nullptr;
  const float x = entry ? entry->x : 0.0f, z = entry ? entry->z : 0.0f;
  // The point 0, 0 stands for no alert, so an empty buffer or a failed selection leaves the view
  // where it is.
  if (std::fabs(x) < kMiniMapEpsilon && std::fabs(z) < kMiniMapEpsilon) return;
  PostMapPoint(x, z);
}

// ---- Input --------------------------------------------------------------------------------

void CGUIMiniMap::PostMapPoint(float x, float z) {
  if (m_gameWidget) m_gameWidget->PostEvent(new CGUIEventMiniMap(kGUIEventMiniMapClick, 0, SGUIPoint3{x, 0.0f, z}));
}

void CGUIMiniMap::OnMapMouseDown(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!e || e->GetKind() != kUIEventLeftDown) return;
  m_dragging = 1;
  float x = 0, z = 0;
  // The result is ignored on purpose: a press on the bars beside the map goes to the nearest point
  // on the map's edge.
  WidgetToWorld(e->GetX(), e->GetY(), x, z);
  PostMapPoint(x, z);
}

void CGUIMiniMap::OnMapMouseMove(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  // Also asks for a button that is still down, so moves after a release that the widget did not
  // receive do not go on dragging.
  if (!e || !m_dragging || (e->GetButtons() & 3u) == 0) return;
  float x = 0, z = 0;
  WidgetToWorld(e->GetX(), e->GetY(), x, z);
  PostMapPoint(x, z);
}

void CGUIMiniMap::OnMapMouseUp(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { m_dragging = 0; }

void CGUIMiniMap::OnMapClick(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  // A right release gives a command, but not while a left drag is still running, which would mix
  // the two.
  if (!e || e->GetKind() != kUIEventRightUp || m_dragging) return;
  float x = 0, z = 0;
  if (!WidgetToWorld(e->GetX(), e->GetY(), x, z) || !m_gameWidget) return;
  m_gameWidget->PostEvent(new CGUIEventMiniMap(kGUIEventMiniMapCommand, static_cast<int32_t>(e->GetModifiers()),
                                               SGUIPoint3{x, 0.0f, z}));
}

void CGUIMiniMap::OnQuickActionButton(CUIWidget* sender, const CUIMouseEvent* e) {
  if (!e || !m_gameWidget) return;
  // The mouse is freed of a held item and of its tool before the button is even identified.
  if (CGUIIngameDialogManager* dialogs = m_gameWidget->GetIngameDialogManager()) dialogs->DropMouseItem();
  if (CGUIGameControls* controls = m_gameWidget->GetControls()) controls->ResetMouseTool();
  int32_t index = -1;
  for (int32_t i = 0; i < 5; ++i) {
    if (m_quickActionButtons[i] == sender) index = i;
  }
  if (index < 0) return;
  // Each button has two events in a row: for index 2 the left button sends first value + 4 and the
  // right button first value + 5.
  const int32_t first = kGUIEventQuickActionFirst + 2 * index;
  const int32_t argument = static_cast<int32_t>(e->GetModifiers());
  if (e->GetKind() == kUIEventLeftDown) m_gameWidget->PostEvent(new CGUIEventMiniMap(first, argument));
  else if (e->GetKind() == kUIEventRightDown) m_gameWidget->PostEvent(new CGUIEventMiniMap(first + 1, argument));
}

void CGUIMiniMap::OnGotoAlertButton(CUIWidget* /*sender*/, const CUIMouseEvent* e) {
  if (!e) return;
  if (e->GetKind() == kUIEventLeftDown) JumpToNewestAlert();
  else if (e->GetKind() == kUIEventRightDown) JumpToOlderAlert();
}

void CGUIMiniMap::OnQuickActionsToggle(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  // The same member is stored by Save, so the panel's state goes into the savegame.
  m_quickActionsOpen = m_quickActionsOpen ? 0 : 1;
  if (m_slider) m_slider->SlideGroup(kQuickActionPanelGroup, m_quickActionsOpen != 0);
  if (sender) {
    sender->SetTexture(m_quickActionsOpen ? "base/gfx/ui/minimap/minimap_button_slider_down.tga"
                                          : "base/gfx/ui/minimap/minimap_button_slider_up.tga",
                       0);
  }
}

bool CGUIMiniMap::CanKillSelection(CGdPlayerBase& player) const {
  CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr;
  if (!controls || !m_session || !m_session->GetGdMain()) return false;
  // The game's own check, so the button offers what the command will do.
  CGdCommands::Ids members;
  for (const SGdEntityRef& ref : controls->GetSelectionManager().GetSelection(kGUISlotActive)->Entities()) {
    members.push_back(ref.id);
  }
  return CGdCommands::CheckCmdGroupKill(player.GetId(), members) != 0;
}

void CGUIMiniMap::OnDestroyButton(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  CGdPlayerBase* player = GetLocalPlayer();
  CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr;
  // An open confirmation blocks a second one; m_killConfirmation is reset when the first is
  // answered or closed.
  if (!player || !controls || m_killConfirmation) return;
  const int32_t kind = controls->GetSelectionManager().GetSelection(kGUISlotActive)->GetKind();
  // Figures and pets are checked before asking, so no question appears for a group that the
  // command would refuse. Buildings are checked in OnKillConfirmed.
  if ((kind == kGUIKindOwnFigure || kind == kGUIKindOwnPet) && !CanKillSelection(*player)) return;
  using Result = CBaseDelegateImpl2<CGUIMiniMap, CUIDialog*, EMessageBoxResult>;
  auto* box = new CUIMessageBoxDialog(CUIDesktop::Instance(), GetLocalizedText("MBKillEntitiesCaption"),
                                      GetLocalizedText("MBKillEntitiesText"), kMessageBoxButtonsOkCancel, 0,
                                      Result(this, &CGUIMiniMap::OnKillConfirmed));
  box->SetModal(1);
  m_killConfirmation = box;
}

void CGUIMiniMap::OnKillConfirmed(CUIDialog* /*box*/, EMessageBoxResult result) {
  // Reset for every answer, Cancel included, or the destroy button would stay blocked.
  m_killConfirmation = nullptr;
  if (result != kMessageBoxOk) return;
  // Everything is fetched and checked again, because the selection may have changed while the box
  // was open.
  CGdPlayerBase* player = GetLocalPlayer();
  CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr;
  CLogCmdSender* sender = m_session ? m_session->GetCmdSender() : nullptr;
  if (!player || !controls || !sender) return;
  CGUISelection* active = controls->GetSelectionManager().GetSelection(kGUISlotActive);
  const int32_t kind = active->GetKind();
  // Exactly one building can be destroyed at a time; a selection of several sends nothing.
  if (kind == kGUIKindOwnBuilding && active->Entities().size() == 1) {
    sender->SendCmdKillBuilding(active->Entities().begin()->id);
  } else if ((kind == kGUIKindOwnFigure || kind == kGUIKindOwnPet) && CanKillSelection(*player)) {
    sender->SendCmdGroupKill(active->MakeCommandGroup());
  }
}

// ---- Buttons' state -----------------------------------------------------------------------

bool CGUIMiniMap::OwnsFinishedBuilding(CGdPlayerBase& player, uint32_t type) const {
  CGdMain* main = m_session ? m_session->GetGdMain() : nullptr;
  if (!main) return false;
  for (uint32_t id : player.GetBuildingsOfType(static_cast<uint16_t>(type))) {
    // The cast gives null for an id that no longer belongs to a building. One complete building is
    // enough.
    const auto* building = dynamic_cast<const CGdBuilding*>(main->GetIdAdministration().GetEntity(id));
    if (building && building->IsComplete()) return true;
  }
  return false;
}

void CGUIMiniMap::UpdateQuickActionButtons() {
  CGdPlayerBase* player = GetLocalPlayer();
  if (!player) return;
  const uint32_t f = player->GetFraction();
  // The order must be that of kQuickActionButtons, because the index ties a building type to its
  // button.
  const uint16_t types[5] = {GetFactionTypeId09(f), GetFactionTypeId04(f), GetFactionTypeId13(f),
                             GetFactionTypeId06(f), GetFactionTypeId08(f)};
  for (int i = 0; i < 5; ++i) {
    if (m_quickActionButtons[i]) m_quickActionButtons[i]->SetEnabled(OwnsFinishedBuilding(*player, types[i]) ? 1 : 0);
  }
}

// Rows follow the buttons and columns the fractions 1, 2, 3 and 8. Fraction 8 with index 1 gives
// "QABarracks" and "QABarracksDesc". Without a player or with an index above 4 the text is empty.
std::u16string CGUIMiniMap::GetQuickActionTooltip(uint32_t index) const {
  const CGdPlayerBase* player = GetLocalPlayer();
  if (!player || index > 4) return {};
  static constexpr const char* kTags[5][4] = {
      {"QAHQ", "QAHQ", "QAHQ", "QAHQ"},
      {"QACastle", "QAFieldCamp", "QADarkFortress", "QABarracks"},
      {"QAWarriorHall", "QAFightingPit", "QAShadowCrystal", "QADragonDen"},
      {"QAStronghold", "QATrollLair", "QATowerOfFaces", "QANexus"},
      {"QAHeroHall", "QAHeroHall", "QAHeroHall", "QAHeroHall"}};
  const uint32_t fraction = player->GetFraction();
  int column = fraction == 1 ? 0 : fraction == 2 ? 1 : fraction == 3 ? 2 : fraction == 8 ? 3 : -1;
  // Rows 0 and 4 are the same for all fractions, so an unknown fraction can use the first column
  // there. The other rows give a tooltip with empty texts.
  if (column < 0 && (index == 0 || index == 4)) column = 0;
  if (column < 0) return MiniMapTooltip("", "", 0xFFB7B7B7);
  const std::string title = kTags[index][column];
  return MiniMapTooltip(title.c_str(), (title + "Desc").c_str(), 0xFFB7B7B7);
}

std::u16string CGUIMiniMap::GetDestroyTooltip() const {
  CGUIGameControls* controls = m_gameWidget ? m_gameWidget->GetControls() : nullptr;
  const int32_t kind = controls ? controls->GetSelectionManager().GetSelection(kGUISlotActive)->GetKind() : 0;
  if (kind == kGUIKindOwnFigure) return MiniMapTooltip("MMTTKillUnit", "MMTTKillUnitExt", 0xFF00CC00);
  if (kind == kGUIKindOwnBuilding) return MiniMapTooltip("MMTTKillBuilding", "MMTTKillBuildingExt", 0xFF00CC00);
  // The general text serves every other kind, own pets included, and also the case without
  // controls.
  return MiniMapTooltip("MMTTKill", "MMTTKillExt", 0xFF00CC00);
}
