/*
 * Exercises the widget tree through simulated mouse, keyboard and frames: clicks, modal layers,
 * dragging, focus, visibility, ownership, text placement and drawing order. Most tests build
 * CLogged widgets, which run the normal widget behaviour and then append "name:hook" to one global
 * log. Tests clear that log just before the action they ask about, then compare its entries or
 * look one up. Widget rectangles are relative to the parent, while pointer positions are desktop
 * coordinates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIToolkit.h"

namespace {

std::vector<std::string> g_log;

// Notes the hooks a test asks about as "name:hook".
class CLogged : public CUIWidget {
 public:
  CLogged(const std::string& name, const SUIRect& rect, CUIWidget* parent) : CUIWidget(name, u"", rect, parent) {
    // Puts the id into the colour bits under an opaque alpha, so the drawing test can tell from
    // the vertices which widget was drawn. Ids must stay below 2^24 or they would spill into the
    // alpha.
    SetBackgroundColor(0xFF000000u | static_cast<uint32_t>(GetId()));
  }
  // The base hook is an argument of Log and so runs before the entry is written. Entries made by
  // hooks nested inside the base call therefore come first.
  int32_t OnMouseEnter(const CUIMouseEvent* e) override { return Log("enter", CUIWidget::OnMouseEnter(e)); }
  int32_t OnMouseLeave(const CUIMouseEvent* e) override { return Log("leave", CUIWidget::OnMouseLeave(e)); }
  int32_t OnMouseDown(const CUIMouseEvent* e) override { return Log("down", CUIWidget::OnMouseDown(e)); }
  int32_t OnMouseUp(const CUIMouseEvent* e) override { return Log("up", CUIWidget::OnMouseUp(e)); }
  int32_t OnClick(const CUIMouseEvent* e) override {
    return Log(e->GetKind() == kUIEventRightUp ? "rclick" : "click", CUIWidget::OnClick(e));
  }
  int32_t OnGotFocus(CUIWidget* w, CUIWidget* old) override { return Log("got", CUIWidget::OnGotFocus(w, old)); }
  int32_t OnLostFocus(CUIWidget* w, CUIWidget* next) override {
    // Tells focus moving on to another widget from focus that is taken away with no successor.
    return Log(next ? "lost" : "lost:null", CUIWidget::OnLostFocus(w, next));
  }
  int32_t OnDragEnd(const CUIMouseEvent* e, uint8_t dropped) override {
    return Log(dropped ? "dropped" : "notdropped", CUIWidget::OnDragEnd(e, dropped));
  }
  bool AcceptsDrop(CUIWidget* /*dragged*/) override { return accepts; }
  // The name is still readable here because the CUIWidget part is destroyed after this body.
  ~CLogged() override { g_log.push_back(GetName() + ":deleted"); }

  bool accepts = false;

 private:
  int32_t Log(const char* what, int32_t result) {
    g_log.push_back(GetName() + ":" + what);
    return result;
  }
};

class UIWidget : public ::testing::Test {
 protected:
  // Cleared here as well as in TearDown, because widgets destroyed along with the fixture can
  // still log their deletion after TearDown.
  void SetUp() override { g_log.clear(); }
  void TearDown() override { g_log.clear(); }
  CLogged* Make(const std::string& name, const SUIRect& rect, CUIWidget* parent = nullptr) {
    return new CLogged(name, rect, parent ? parent : layer);
  }
  bool Logged(const std::string& entry) const { return std::find(g_log.begin(), g_log.end(), entry) != g_log.end(); }
  int Count(const std::string& entry) const { return static_cast<int>(std::count(g_log.begin(), g_log.end(), entry)); }

  // Must stay ahead of layer, whose initialiser uses this desktop.
  CUiTestDesktop ui;
  CUIScreenLayer* layer = new CUIScreenLayer("layer", u"", {0, 0, 1024, 768}, &ui.Desktop());
};

using Log = std::vector<std::string>;

}  // namespace

// Uses no fixture, since the fixture's layer is a widget and would take an id. The counter is
// shared by all widgets, so it is reset before counting and again at the end.
TEST(UIWidgetIds, TheFirstWidgetGetsOneAndIdsAreNeverReused) {
  CUIWidget::ResetToolkitState();
  auto* first = new CUIWidget();
  EXPECT_EQ(first->GetId(), 1);
  delete first;
  CUIWidget second;
  EXPECT_EQ(second.GetId(), 2);
  CUIWidget::ResetToolkitState();
}

TEST_F(UIWidget, ClicksNeedPressAndReleaseOnTheSameWidgetWithAnyButton) {
  Make("a", {100, 100, 200, 150});
  Make("b", {300, 100, 400, 150});
  ui.Click("a", SDL_BUTTON_RIGHT);
  EXPECT_TRUE(Logged("a:rclick"));
  g_log.clear();
  ui.PointAt("a");
  ui.Press();
  // The press captures the mouse for a, so the release over b still goes to a. That gives a its
  // "up", but no click, as the pointer is no longer over it.
  EXPECT_EQ(CUIWidget::GetMouseCapture(), &ui.Find("a"));
  ui.PointAt("b");
  ui.Release();
  EXPECT_TRUE(Logged("a:up"));
  EXPECT_FALSE(Logged("a:click") || Logged("b:click") || Logged("b:up"));
  EXPECT_EQ(CUIWidget::GetMouseCapture(), nullptr);
}

TEST_F(UIWidget, AModalLayerTakesAClickOutsideItsRectangle) {
  Make("behind", {0, 0, 200, 200});
  auto* dialog = new CLogged("dialog", {400, 300, 600, 400}, &ui.Desktop());
  auto* modal = new CUIScreenLayer("modal", u"", {400, 300, 600, 400}, &ui.Desktop());
  modal->AddChild(dialog);
  modal->SetModal(1);
  // The pointer goes to a place inside "behind" but outside the modal rectangle, so only the modal
  // flag can keep the click away.
  ui.Click("behind");
  EXPECT_FALSE(Logged("behind:down") || Logged("behind:click") || Logged("dialog:down"));
  modal->SetModal(0);
  ui.Click("behind");
  EXPECT_TRUE(Logged("behind:click"));
}

TEST_F(UIWidget, OfOverlappingSiblingsTheLaterGetsTheMouseUnlessAnInactiveAreaPassesItOn) {
  CLogged* a = Make("a", {100, 100, 300, 200});
  CLogged* b = Make("b", {200, 100, 400, 200});
  ui.PointAt(150, 150);
  EXPECT_EQ(g_log, (Log{"a:enter"}));
  ui.PointAt(250, 150);
  // The later sibling b wins the overlap from 200 to 300. It hears its enter before a hears its
  // leave.
  EXPECT_EQ(g_log, (Log{"a:enter", "b:enter", "a:leave"}));
  EXPECT_TRUE(b->IsMouseOver());
  EXPECT_FALSE(a->IsMouseOver());

  // The area is in b's own coordinates: 0 to 100 is 200 to 300 on the desktop, so the pointer at
  // 250 falls inside it.
  b->AddInactiveArea({0, 0, 100, 100});  // b's left half, where it overlaps a
  g_log.clear();
  ui.PointAt(250, 150);  // in b's inactive area: a takes the click
  ui.Press();
  ui.Release();
  EXPECT_TRUE(Logged("a:click"));
  EXPECT_FALSE(Logged("b:click"));
}

TEST_F(UIWidget, ADropOnAnAcceptingTargetReparentsAtTheDroppedPlaceElsewhereItReturns) {
  auto* source = new CUIWidget("source", u"", {0, 0, 300, 300}, layer);
  CLogged* item = Make("item", {10, 20, 60, 70}, source);
  item->SetDraggable(1);
  CLogged* target = Make("target", {500, 400, 900, 700});
  target->accepts = true;
  Make("plain", {500, 100, 900, 300});

  // Dropped on a widget that refuses: back where it was.
  ui.PointAt(30, 40);
  ui.Press();
  // Dragging starts with the press itself, before any movement.
  EXPECT_TRUE(item->IsDragging());
  ui.PointAt(600, 150);
  ui.Release();
  EXPECT_FALSE(item->IsDragging());
  EXPECT_EQ(item->GetParent(), source);
  EXPECT_EQ(item->GetRect(), (SUIRect{10, 20, 60, 70}));
  EXPECT_TRUE(Logged("item:notdropped"));

  ui.PointAt(30, 40);
  ui.Press();
  // The item was grabbed 20 units in from its corner on both axes, but that offset is not kept, as
  // the rectangle below shows.
  ui.PointAt(600, 500);
  ui.Release();
  EXPECT_TRUE(Logged("item:dropped"));
  EXPECT_EQ(item->GetParent(), target);
  EXPECT_EQ(target->GetChildren().back(), item);
  EXPECT_EQ(source->IndexOfChild(item), -1);
  // The item's top-left followed the pointer: (600, 500) is (100, 100) in the target.
  EXPECT_EQ(item->GetRect(), (SUIRect{100, 100, 150, 150}));
  EXPECT_EQ(CUIWidget::GetMouseCapture(), nullptr);
}

TEST_F(UIWidget, TabVisitsTheFocusListInIndexOrderAndSkipsAWidgetThatCannotTakeTheFocus) {
  // The children are made in the order two, zero, one, so a list in creation order would fail the
  // check.
  auto* panel = new CUIWidget("panel", u"", {0, 0, 500, 500}, layer);
  CLogged* two = Make("two", {0, 0, 10, 10}, panel);
  CLogged* zero = Make("zero", {0, 20, 10, 30}, panel);
  CLogged* one = Make("one", {0, 40, 10, 50}, panel);
  two->SetFocusIndex(2);
  zero->SetFocusIndex(0);
  one->SetFocusIndex(1);
  for (CLogged* w : {two, zero, one}) w->SetFocusable(1);
  // SetFocusable enters the widget in its parent's focus list; repeating it must not add a
  // duplicate, or Tab would stop there twice.
  two->SetFocusable(1);  // again: still one entry
  ASSERT_EQ(panel->GetFocusList(), (std::vector<CUIWidget*>{zero, one, two}));

  panel->FocusChild(zero);
  std::vector<CUIWidget*> visited;
  for (int i = 0; i < 3; ++i) {
    ui.Key(SDL_SCANCODE_TAB);
    visited.push_back(CUIWidget::GetKeyboardFocus());
  }
  // Starting from zero, the third Tab wraps from the last entry to the first.
  EXPECT_EQ(visited, (std::vector<CUIWidget*>{one, two, zero}));
  // With Shift held Tab goes backwards, and from the first entry it wraps to two. Shift is let go
  // straight after so that it does not affect later keys.
  ui.Input().Key(SDL_SCANCODE_LSHIFT, true);
  ui.Key(SDL_SCANCODE_TAB);
  ui.Input().Key(SDL_SCANCODE_LSHIFT, false);
  EXPECT_EQ(CUIWidget::GetKeyboardFocus(), two);

  // An entry whose container was hidden cannot take the focus: it is skipped,
  // and the current focus hears of every attempt.
  panel->FocusChild(zero);
  auto* box = new CUIWidget("box", u"", {0, 60, 10, 70}, panel);
  CLogged* hidden = Make("hidden", {0, 0, 5, 5}, box);
  hidden->SetFocusable(1);
  hidden->SetFocusIndex(0);
  // SetFocusable entered it in the list of box, so it is added to the panel's list by hand. Its
  // index 0 equals that of zero, and it lands behind it.
  panel->AddToFocusList(hidden);
  box->SetVisible(0);
  g_log.clear();
  panel->FocusNext();  // zero -> hidden (refused) -> one
  // One loss for the refused attempt on hidden and one for the real move to one.
  EXPECT_EQ(Count("zero:lost"), 2);
  EXPECT_EQ(CUIWidget::GetKeyboardFocus(), one);
}

TEST_F(UIWidget, TreeRulesHiddenParentsRemovalAndOneOwner) {
  auto* parent = new CUIWidget("parent", u"", {100, 100, 300, 300}, layer);
  CLogged* child = Make("child", {10, 10, 50, 50}, parent);
  child->SetFocusable(1);
  parent->SetFocus(child);
  ui.Frame();
  const size_t drawnVisible = ui.Display().GetDrawn().size();
  EXPECT_GT(drawnVisible, 0u);

  parent->SetVisible(0);
  // Hiding an ancestor takes the focus from the child without passing it to anyone, hence the null
  // successor.
  EXPECT_EQ(g_log.back(), "child:lost:null");
  EXPECT_EQ(CUIWidget::GetKeyboardFocus(), nullptr);
  ui.Display().Clear();
  ui.Frame();
  EXPECT_TRUE(ui.Display().GetDrawn().empty());  // neither the parent nor its child
  // The point lies inside the child, which spans 110 to 150 on the desktop. While the parent is
  // hidden the search falls through to the layer.
  EXPECT_EQ(ui.Desktop().GetWidgetAtPoint({120, 120}), layer);
  parent->SetVisible(1);
  EXPECT_EQ(ui.Desktop().GetWidgetAtPoint({120, 120}), child);

  // A new parent takes the child out of the old one's list.
  auto* other = new CUIWidget("other", u"", {0, 0, 10, 10}, layer);
  other->AddChild(child);
  EXPECT_EQ(parent->IndexOfChild(child), -1);
  EXPECT_TRUE(parent->GetFocusList().empty());
  // The focus entry moves with the child, so Tab in the old parent can no longer reach it.
  EXPECT_EQ(other->GetFocusList(), (std::vector<CUIWidget*>{child}));

  // Removing with delete deletes even a widget that is not a child.
  parent->RemoveChild(child, 1);
  // The child pointer is dead from here on; what remains to check is that its actual parent,
  // other, has dropped it.
  EXPECT_EQ(g_log.back(), "child:deleted");
  EXPECT_TRUE(other->GetChildren().empty());
}

TEST_F(UIWidget, CentredTwoLineTextSitsWithItsFirstBaselineAtFifty) {
  CUiFixedFont font(8, 20);
  auto* label = new CUIWidget("label", u"", {0, 0, 200, 100}, layer);
  label->SetFont(&font);
  label->SetText(u"one\ntwo");
  EXPECT_FLOAT_EQ(label->GetTextHeight(), 40);
  // Two 20-unit lines make 40, which centred in 100 start at 30. The offset names the baseline,
  // one line height lower: 50.
  EXPECT_FLOAT_EQ(label->GetTextOffset().y, 50);
  // Three letters of 8 units are 24 wide, so the text starts 12 left of the middle.
  EXPECT_FLOAT_EQ(label->GetTextOffset().x, 100 - 12);
  label->SetText(u"a text far wider than the label itself is");
  label->SetTextAlignHoriz(CUIWidget::kAlignRight, 0);
  // On one line, 41 characters of 8 units take 328, and right alignment in 200 would start at
  // -128. The offset is held at 0 so that the beginning stays visible.
  EXPECT_FLOAT_EQ(label->GetTextOffset().x, 0);
}

TEST_F(UIWidget, LayersDrawInOrderAndAnInputCaptureLayerLast) {
  auto* front = new CUIScreenLayer("front", u"", {0, 0, 1024, 768}, &ui.Desktop());
  Make("low", {0, 0, 100, 100});
  new CLogged("high", {0, 0, 100, 100}, front);
  // Without this the layer, made before front, would be drawn first and the two colours below
  // would change places.
  layer->SetInputCapture(1);  // drawn after every normal layer
  ui.Display().Clear();
  ui.Frame();
  const auto& drawn = ui.Display().GetDrawn();
  ASSERT_EQ(drawn.size(), 2u);
  auto color = [](const CUiFakeDisplay::SDrawn& d) {
    uint32_t c = 0;
    // Reads the colour from bytes 12 to 15 of the first vertex, by memcpy as the byte buffer need
    // not be aligned. Masking off the alpha leaves the widget id.
    std::memcpy(&c, d.bytes.data() + 12, 4);
    return c & 0xFFFFFFu;
  };
  EXPECT_EQ(color(drawn[0]), static_cast<uint32_t>(ui.Find("high").GetId()));
  EXPECT_EQ(color(drawn[1]), static_cast<uint32_t>(ui.Find("low").GetId()));
  // Two triangles for one rectangle.
  EXPECT_EQ(drawn[0].vertexCount, 6u);
  EXPECT_EQ(drawn[0].vertexFormat, 0x28001u);
}
