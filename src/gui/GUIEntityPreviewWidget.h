#pragma once
// A live 3D picture of one game entity, or of a figure assembled from a head
// and a set of equipment, rendered off screen into a square texture of its
// own and drawn as the widget's texture. The detail view, the equipment
// dialog and the avatar widget show figures in it.
//
// The scene behind it (camera, lights, the shown object) belongs to the
// visual world: the interface reaches it through IGUIPreviewScene, which the
// layer that builds the screens provides (GUISetPreviewSceneFactory). Without
// one a scene that only keeps what it was asked stands in.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "gd/entity/GdEntityRef.h"
#include "res/ResItemSlot.h"
#include "ui/UIWidget.h"

class CDspTexture;

using GUIPreviewEquipment = std::map<uint16_t, CResItemSlot>;

// The render manager as the preview needs it.
class IGUIPreviewScene {
 public:
  virtual ~IGUIPreviewScene() = default;
  // The rectangle of the target the scene is drawn into.
  virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, CDspTexture* target) = 0;
  // Channels 0-1; the target is cleared to it before each rendering.
  virtual void SetClearColor(float red, float green, float blue, float alpha) = 0;
  // 1 button, 2 equipment, 3 selection, 4 preview widget; the same kind
  // again changes nothing.
  virtual void SetRendererKind(uint32_t kind) = 0;
  // Builds the entity's object unless it is the one shown (which keeps its
  // pose and rotation); marks it shown.
  virtual void ShowEntity(const SGdEntityRef& entity, uint32_t shown) = 0;
  // A figure of that head, sex and equipment replaces the object, taking
  // over its transform; `start` is the value of its first animation request.
  virtual void ShowFigureDescription(const GUIPreviewEquipment& equipment, uint16_t head, uint32_t female,
                                     float start, uint32_t shown) = 0;
  // The shown flag only; the object stays.
  virtual void SetShown(uint32_t shown) = 0;
  // About the axis in the object's own space, before its transform.
  virtual void RotateNode(float axisX, float axisY, float axisZ, float radians) = 0;
  virtual void SetFrozen(uint32_t frozen) = 0;
  virtual void UpdateAnimations(float seconds) = 0;
  // Clears the viewport and draws the shown object; nothing without one.
  virtual void Render() = 0;
};

// The scene of a new preview, with its viewport and renderer kind; null
// makes the stand-in.
using GUIPreviewSceneFactory =
    std::function<std::unique_ptr<IGUIPreviewScene>(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t kind)>;
void GUISetPreviewSceneFactory(GUIPreviewSceneFactory factory);

// Keeps what it was asked, draws nothing.
class CGUIPreviewSceneStandIn : public IGUIPreviewScene {
 public:
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, CDspTexture* target) override;
  void SetClearColor(float red, float green, float blue, float alpha) override;
  void SetRendererKind(uint32_t kind) override { rendererKind = kind; }
  void ShowEntity(const SGdEntityRef& e, uint32_t s) override;
  void ShowFigureDescription(const GUIPreviewEquipment& e, uint16_t h, uint32_t f, float start, uint32_t s) override;
  void SetShown(uint32_t s) override { shown = s; }
  void RotateNode(float, float, float, float radians) override { angle += radians; }
  void SetFrozen(uint32_t f) override { frozen = f; }
  void UpdateAnimations(float seconds) override { animated += seconds; }
  void Render() override { ++renders; }

  int32_t viewport[4] = {};
  CDspTexture* target = nullptr;
  float clear[4] = {};
  uint32_t rendererKind = 0;
  SGdEntityRef entity;
  uint32_t builds = 0;  // objects built
  float firstAnimation = -1.0f;
  uint32_t shown = 0;
  float angle = 0.0f;
  uint32_t frozen = 0;
  float animated = 0.0f;
  uint32_t renders = 0;
};

class CGUIEntityPreviewWidget : public CUIWidget {
 public:
  static constexpr const char* kName = "GUIEntityPreviewWidget";
  enum EContent : uint32_t { kContentNone = 0, kContentEntity = 1, kContentFigure = 2 };

  CGUIEntityPreviewWidget();
  CGUIEntityPreviewWidget(const std::string& name, const std::u16string& text, const SUIRect& rect,
                          CUIWidget* parent);
  CGUIEntityPreviewWidget(CUIWidget* parent, CXmlHandle& element);
  ~CGUIEntityPreviewWidget() override;

  // A registered figure or building; continuous: rendered every frame.
  void SetEntity(const SGdEntityRef& entity, uint32_t continuous);
  // A figure from a head and equipment (party members off the map); the
  // direct form starts its first animation at 0 rather than 1.
  void SetFigure(const GUIPreviewEquipment& equipment, uint16_t head, uint32_t female, uint32_t continuous);
  void SetFigureDirect(const GUIPreviewEquipment& equipment, uint16_t head, uint32_t female, uint32_t continuous);
  // Shows nothing; the texture keeps its last picture.
  void Clear();
  // 1 "renderButton", 2 "equipment", 3 "selection", 4 "previewWidget".
  void SetSceneType(uint32_t type);
  void SetRenderKind(uint32_t kind) { SetSceneType(kind); }
  // Turns the shown object further about its own vertical axis.
  void Rotate(float degrees);
  void SetFrozen(uint32_t frozen);
  // The target lost its picture: rendered again when something is shown.
  void OnDeviceReset();

  void Update() override;
  void PostUpdate() override;
  void SetRect(const SUIRect& rect, int32_t notifyParent) override;
  void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t drawWhileDragged) override;

  uint32_t GetContent() const { return m_content; }
  const SGdEntityRef& GetEntity() const { return m_entity; }
  const GUIPreviewEquipment& GetEquipment() const { return m_equipment; }
  uint16_t GetHead() const { return m_head; }
  uint32_t GetFemale() const { return m_female; }
  uint32_t IsDirty() const { return m_dirty; }
  uint32_t IsFrozen() const { return m_frozen; }
  float GetScale() const { return m_scale; }
  uint32_t GetTextureDimension() const { return m_dimension; }
  uint32_t GetSceneType() const { return m_sceneType; }
  // Blue, green, red, alpha.
  const uint8_t* GetClearColor() const { return m_background; }
  // The part of the target the widget shows (u left, v bottom, u right, v top).
  const SUIRect& GetTextureRect() const { return m_textureRect; }
  IGUIPreviewScene* GetScene() const { return m_scene.get(); }
  CDspTexture* GetRenderTarget() const { return m_target.get(); }

 private:
  void ReadLayoutAttributes(CXmlHandle& element);
  void CreateRenderer();
  void UpdateViewport();
  void ShowFigure(const GUIPreviewEquipment& equipment, uint16_t head, uint32_t female, uint32_t continuous,
                  float start);

  std::unique_ptr<IGUIPreviewScene> m_scene;
  std::unique_ptr<CDspTexture> m_target;
  uint32_t m_content = kContentNone;
  SGdEntityRef m_entity;
  GUIPreviewEquipment m_equipment;
  uint16_t m_head = 0;
  uint32_t m_female = 0;
  uint32_t m_continuous = 0;
  uint32_t m_dirty = 0;
  float m_scale = 1.0f;
  uint32_t m_dimension = 256;
  uint32_t m_sceneType = 2;
  uint8_t m_background[4] = {255, 0, 255, 255};
  uint32_t m_frozen = 0;
  SUIRect m_textureRect;
  uint32_t m_deviceResets = 0;
};
