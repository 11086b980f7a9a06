/*
 * Shows an entity or an assembled figure by rendering a scene into a square texture and drawing
 * that texture as the widget. Each constructor ends in CreateRenderer, which sets up the scene and
 * the target and has UpdateViewport join them. The content setters pass their request to the scene
 * and set m_dirty. Render redraws the scene only while that flag is set, and otherwise the last
 * picture is drawn again. PostUpdate sets the flag once more when the display driver's reset count
 * has changed.
 */
#include "gui/GUIEntityPreviewWidget.h"

#include <algorithm>
#include <cmath>

#include "base/BaseTimer.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspTexture.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "ui/UIDspDisplayServices.h"
#include "base/XmlHandle.h"
#include "ui/UIToolkit.h"

namespace {

// The scene type the render manager starts with.
constexpr uint32_t kPreviewFirstKind = 3;
constexpr float kPreviewDegreesToRadians = 0.017453292f;
constexpr float kPreviewByteToChannel = 0.003921569f;
// Sampling of the target, as the action button's clock texture has it.
constexpr uint32_t kPreviewFilter = 2561, kPreviewLinear = 0x603;
constexpr uint32_t kPreviewAddress = 2565, kPreviewClamp = 0x502;

// Without a display driver the count is 0, so the comparison in PostUpdate needs no special case.
uint32_t PreviewDeviceResets() {
  const CDspBaseMain* main = GetDisplayDriver();
  return main ? main->GetDeviceResets() : 0;
}

// A function-local static is built on first use, so a factory can be registered even during static
// initialisation.
GUIPreviewSceneFactory& PreviewSceneFactory() {
  static GUIPreviewSceneFactory factory;
  return factory;
}

}  // namespace

// Only CreateRenderer consults the factory. It has to be set before a widget is constructed, and
// widgets that already exist keep the scene they have.
void GUISetPreviewSceneFactory(GUIPreviewSceneFactory factory) { PreviewSceneFactory() = std::move(factory); }

void CGUIPreviewSceneStandIn::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, CDspTexture* t) {
  viewport[0] = x;
  viewport[1] = y;
  viewport[2] = width;
  viewport[3] = height;
  target = t;
}

void CGUIPreviewSceneStandIn::SetClearColor(float red, float green, float blue, float alpha) {
  clear[0] = red;
  clear[1] = green;
  clear[2] = blue;
  clear[3] = alpha;
}

void CGUIPreviewSceneStandIn::ShowEntity(const SGdEntityRef& e, uint32_t s) {
  // Only a different reference counts as a build, in line with the interface's rule that the
  // entity already shown keeps its object.
  if (!(e == entity)) ++builds;
  entity = e;
  shown = s;
}

void CGUIPreviewSceneStandIn::ShowFigureDescription(const GUIPreviewEquipment&, uint16_t, uint32_t, float start,
                                                    uint32_t s) {
  ++builds;
  // Forgetting the entity makes a later ShowEntity of the same reference count as a new build,
  // because the figure has replaced its object.
  entity = SGdEntityRef{};
  firstAnimation = start;
  shown = s;
}

CGUIEntityPreviewWidget::CGUIEntityPreviewWidget() { CreateRenderer(); }

CGUIEntityPreviewWidget::CGUIEntityPreviewWidget(const std::string& name, const std::u16string& text,
                                                 const SUIRect& rect, CUIWidget* parent)
    : CUIWidget(name, text, rect, parent) {
  CreateRenderer();
}

CGUIEntityPreviewWidget::CGUIEntityPreviewWidget(CUIWidget* parent, CXmlHandle& element) : CUIWidget(parent, element) {
  // The attributes must be read before CreateRenderer, which uses the dimension, scene type and
  // background once to make the target and set up the scene.
  ReadLayoutAttributes(element);
  CreateRenderer();
}

CGUIEntityPreviewWidget::~CGUIEntityPreviewWidget() {
  // The widget's texture entry refers to the target: it goes first.
  RemoveTexture(0);
  // The scene was handed a raw pointer to the target in UpdateViewport, so it is destroyed before
  // the target.
  m_scene.reset();
  m_target.reset();
}

void CGUIEntityPreviewWidget::OnDeviceReset() {
  if (m_content != kContentNone) m_dirty = 1;
}

void CGUIEntityPreviewWidget::ReadLayoutAttributes(CXmlHandle& element) {
  // The order matches m_background, which holds blue, green, red, alpha. A missing attribute keeps
  // that channel's default.
  const char* channels[4] = {"entity_bg_blue", "entity_bg_green", "entity_bg_red", "entity_bg_alpha"};
  for (size_t i = 0; i < 4; ++i) {
    float value = 0;
    // The value is cut to a whole number and keeps its low eight bits: 256 becomes 0, -1 becomes
    // 255, 300.7 becomes 44. The tests come first because converting NaN or an infinity to an
    // integer is undefined.
    if (element.GetAttribute(channels[i], value) && std::isfinite(value) && std::fabs(value) < 2147483648.0f)
      m_background[i] = static_cast<uint8_t>(static_cast<int64_t>(value) & 0xFF);
  }
  int32_t number = 0;
  if (element.GetAttribute("entity_scene_type", number)) m_sceneType = static_cast<uint32_t>(number);
  // A side the display cannot make stays at the default.
  if (element.GetAttribute("texture_dimension", number) && number > 0 && number <= 4096)
    m_dimension = static_cast<uint32_t>(number);
}

void CGUIEntityPreviewWidget::CreateRenderer() {
  const auto d = static_cast<int32_t>(m_dimension);
  if (const GUIPreviewSceneFactory& factory = PreviewSceneFactory()) m_scene = factory(0, 0, d, d, kPreviewFirstKind);
  if (!m_scene) {
    m_scene = std::make_unique<CGUIPreviewSceneStandIn>();
    m_scene->SetViewport(0, 0, d, d, nullptr);
    m_scene->SetRendererKind(kPreviewFirstKind);
  }
  m_scene->SetRendererKind(m_sceneType);
  // The stored blue, green, red order is turned into red, green, blue, and bytes become channels
  // from 0 to 1. The default 255, 0, 255, 255 gives opaque magenta.
  m_scene->SetClearColor(m_background[2] * kPreviewByteToChannel, m_background[1] * kPreviewByteToChannel,
                         m_background[0] * kPreviewByteToChannel, m_background[3] * kPreviewByteToChannel);
  // Taking the count now keeps the first PostUpdate from seeing earlier resets as new ones.
  m_deviceResets = PreviewDeviceResets();
  m_target = std::make_unique<CDspRendertargetTexture>(m_dimension, m_dimension, 1u, 64u);
  if (CDspBaseTextures* textures = CDspBaseTextures::Get(); textures && m_target->IsValid()) {
    textures->SetUseOwnSamplerStates(m_target->GetHandle(), true);
    textures->SetSamplerState(m_target->GetHandle(), kPreviewFilter, kPreviewLinear);
    textures->SetSamplerState(m_target->GetHandle(), kPreviewAddress, kPreviewClamp);
  }
  // Comes last because it hands the new target to the scene and registers it as the widget's
  // texture.
  UpdateViewport();
}

void CGUIEntityPreviewWidget::UpdateViewport() {
  if (!m_scene) return;
  const SUIScreenScale& s = UIGetScreenScale();
  const float w = GetRect().Width() * s.virtualToPixelX;
  const float h = GetRect().Height() * s.virtualToPixelY;
  // An empty rectangle would divide by zero below. The former viewport stays until SetRect brings
  // a real size.
  if (!(w > 0) || !(h > 0)) return;
  const auto d = static_cast<float>(m_dimension);
  // The smaller ratio fits the longer side to the target and keeps the proportions. For a 256
  // target and a widget of 128 by 64 pixels the ratios are 2 and 4, so the scale is 2, the
  // viewport 256 by 128, and the texture rectangle ends at 255/256 across and 127/256 up.
  m_scale = std::min(d / w, d / h);
  m_scene->SetViewport(0, 0, static_cast<int32_t>(w * m_scale), static_cast<int32_t>(h * m_scale), m_target.get());
  // The widget's top edge takes the last rendered row, its bottom the first.
  const SUIRect rect{0, (h * m_scale - 1) / d, (w * m_scale - 1) / d, 0};
  if (m_target && m_target->IsValid()) {
    SetTextureDirect(CUIDspDisplayServices::FromDsp(m_target->GetHandle()), rect, 0);
  }
  m_textureRect = rect;
}

void CGUIEntityPreviewWidget::SetRect(const SUIRect& rect, int32_t notifyParent) {
  CUIWidget::SetRect(rect, notifyParent);
  UpdateViewport();
}

void CGUIEntityPreviewWidget::SetEntity(const SGdEntityRef& entity, uint32_t continuous) {
  // m_content tells which stored description is current; the equipment and head of an earlier
  // figure stay in their members.
  m_content = kContentEntity;
  m_entity = entity;
  m_continuous = continuous;
  m_dirty = 1;
  const CGdIdAdministration* ids = GetGdIdAdministration();
  if (entity.category == kGdCategoryFigure && ids) {
    // A reference that resolves to no figure leaves m_female as it was.
    if (const auto* figure = dynamic_cast<const CGdFigure*>(ids->GetEntityByRef(entity)))
      m_female = (figure->GetFlags() & CGdFigure::kFlagFemale) != 0 ? 1 : 0;
  }
  m_scene->ShowEntity(entity, 1);
}

void CGUIEntityPreviewWidget::ShowFigure(const GUIPreviewEquipment& equipment, uint16_t head, uint32_t female,
                                         uint32_t continuous, float start) {
  m_content = kContentFigure;
  m_equipment = equipment;
  m_head = head;
  m_female = female;
  m_continuous = continuous;
  m_dirty = 1;
  // The scene gets the widget's own copy of the equipment, which outlives this call, rather than
  // the caller's map.
  m_scene->ShowFigureDescription(m_equipment, head, female, start, 1);
}

void CGUIEntityPreviewWidget::SetFigure(const GUIPreviewEquipment& equipment, uint16_t head, uint32_t female,
                                        uint32_t continuous) {
  ShowFigure(equipment, head, female, continuous, 1.0f);
}

void CGUIEntityPreviewWidget::SetFigureDirect(const GUIPreviewEquipment& equipment, uint16_t head, uint32_t female,
                                              uint32_t continuous) {
  ShowFigure(equipment, head, female, continuous, 0.0f);
}

void CGUIEntityPreviewWidget::Clear() {
  m_content = kContentNone;
  m_scene->SetShown(0);
}

void CGUIEntityPreviewWidget::SetSceneType(uint32_t type) {
  m_sceneType = type;
  m_scene->SetRendererKind(type);
}

void CGUIEntityPreviewWidget::Rotate(float degrees) {
  m_scene->RotateNode(0.0f, 1.0f, 0.0f, degrees * kPreviewDegreesToRadians);
  m_dirty = 1;
}

void CGUIEntityPreviewWidget::SetFrozen(uint32_t frozen) {
  m_frozen = frozen;
  m_scene->SetFrozen(frozen);
}

void CGUIEntityPreviewWidget::Update() {
  // Animations stand still while the widget is hidden or empty. Advancing them does not set
  // m_dirty, so without continuous rendering the new pose appears only when something else asks
  // for a picture.
  if (m_content != kContentNone && IsVisibleInHierarchy()) {
    const float seconds = CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetFrameTime() : 0.0f;
    m_scene->UpdateAnimations(seconds);
  }
  CUIWidget::Update();
}

void CGUIEntityPreviewWidget::PostUpdate() {
  // The post-update runs every frame: only a new device (the target's
  // picture lost with the old one) asks for a new rendering.
  const uint32_t resets = PreviewDeviceResets();
  if (resets != m_deviceResets) {
    // Storing the count first makes several resets between two frames cost one rendering.
    m_deviceResets = resets;
    OnDeviceReset();
  }
  CUIWidget::PostUpdate();
}

void CGUIEntityPreviewWidget::Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip,
                                     int32_t drawWhileDragged) {
  // The scene is drawn before the base class draws the texture. With m_continuous 0 the flag drops
  // after one picture until new content, Rotate or a device reset sets it; with 1 it stays set and
  // every call renders.
  if (m_dirty) {
    m_scene->Render();
    m_dirty = m_continuous;
  }
  CUIWidget::Render(batches, view, clip, drawWhileDragged);
}
