#pragma once
// Base of the detail view's panels (one building, one figure, several
// figures). The detail view asks them in turn to take the selection; the one
// that does is the current panel until the selection changes again.

#include <cstdint>
#include <string>

class CDspView;
class CGUIDetailView;
class CGUISelection;
class CUIMouseEvent;
class CUIWidget;

class CGUIDetailView_Base {
 public:
  explicit CGUIDetailView_Base(CGUIDetailView* owner) : m_owner(owner) {}
  virtual ~CGUIDetailView_Base() = default;
  CGUIDetailView_Base(const CGUIDetailView_Base&) = delete;
  CGUIDetailView_Base& operator=(const CGUIDetailView_Base&) = delete;

  // Every frame while current.
  virtual void Update() {}
  // Once per new simulation step while current.
  virtual void OnStep(uint32_t /*step*/) {}
  // Takes the active selection (slot 0) and its inactive remainder (slot 1),
  // or refuses them.
  virtual bool Show(const CGUISelection& active, const CGUISelection& remainder) = 0;
  // Every frame before the detail view's batches are drawn.
  virtual void OnRender(CDspView* /*view*/) {}
  virtual void Hide() = 0;
  virtual void OnPreviewClick(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {}
  virtual std::u16string GetPreviewTooltip() const { return {}; }

 protected:
  CGUIDetailView* m_owner;
};
