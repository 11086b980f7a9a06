/*
 * Checks which texture buttons show as the pointer, press, enabled flag and push state change, and
 * how labels treat the mouse and their text. The fixture gives every state its own image and
 * places widgets on one screen layer, and a shared delegate counts the clicks. Input is played
 * through the test desktop, after which the tests compare the shown state, the click count or the
 * label's rectangle.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/BaseMemoryStream.h"
#include "support/UiFakeTextures.h"
#include "support/UiFontKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIImageManager.h"
#include "ui/UIFont.h"
#include "ui/UILabel.h"
#include "ui/UILabelExt.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIToolkit.h"
#include "ui/UIRichText.h"

namespace {

// Counts delegate calls and notes the push state at the moment of the call. stateSeen stays -1
// when the sender is not a push button.
struct SClicks {
  void Take(CUIWidget* w, const CUIMouseEvent*) {
    ++count;
    if (auto* p = dynamic_cast<CUIPushButton*>(w)) stateSeen = p->GetState();
  }
  int count = 0;
  int32_t stateSeen = -1;
};

class UIButton : public ::testing::Test {
 protected:
  UIButton() {
    for (const char* name : {"ui\\0.tga", "ui\\1.tga", "ui\\2.tga", "ui\\3.tga", "ui\\4.tga", "ui\\5.tga"}) {
      textures.AddImage(name, 16, 16);
    }
  }
  // Runs before the members are destroyed, so the fake textures and the desktop still exist when
  // the image manager goes.
  ~UIButton() override { CUIImageManager::Destroy(); }

  // Builds a widget with textures for just the listed states, which lets a test leave one out.
  // Every widget gets the same rectangle, so two of them in one test overlap.
  template <class T>
  T* Make(const std::string& name, std::initializer_list<int> states) {
    auto* b = new T(name, u"", SUIRect{100, 100, 200, 140}, layer);
    for (int s : states) b->SetTexture("ui\\" + std::to_string(s) + ".tga", s);
    b->template SetRecord<kRecClick>(delegate);
    return b;
  }
  // The state whose texture GetTexture hands out (by its texture rectangle).
  static int Shown(CUIWidget& w) {
    // Works only while each state's image has a different texture rectangle; of two equal ones the
    // lower state would be reported. The result is -1 if nothing matches.
    SUIRect t, s;
    w.GetTexture(t, s);
    for (int state = 0; state <= 5; ++state) {
      if (const SUIStateTexture* r = w.GetStateTexture(state); r && r->textureRect == t) return state;
    }
    return -1;
  }

  CUiTestDesktop ui;
  CUiFakeTextures textures;
  // The initializer uses ui, so ui has to be declared above it.
  CUIScreenLayer* layer = new CUIScreenLayer("layer", u"", {0, 0, 1024, 768}, &ui.Desktop());
  SClicks clicks;
  CBaseDelegateImpl2<SClicks, CUIWidget*, const CUIMouseEvent*> delegate{&clicks, &SClicks::Take};
};

}  // namespace

TEST_F(UIButton, AHeldButtonShowsPressedOnlyWhileThePointerIsOverIt) {
  CUIButton* b = Make<CUIButton>("b", {0, 1, 2, 3});
  ui.PointAt("b");
  EXPECT_EQ(Shown(*b), 2);
  ui.Press();
  EXPECT_EQ(Shown(*b), 3);
  ui.PointAt(500, 500);
  EXPECT_TRUE(b->IsPressed());
  // Leaving does not end the press, but the button falls back to state 0 until the pointer
  // returns.
  EXPECT_EQ(Shown(*b), 0);
  ui.PointAt("b");
  EXPECT_EQ(Shown(*b), 3);
  ui.Release();
  EXPECT_EQ(clicks.count, 1);
  EXPECT_EQ(Shown(*b), 2);
  b->SetEnabled(0);
  EXPECT_EQ(Shown(*b), 1);
}

TEST_F(UIButton, WithoutAPressedTextureAHeldButtonShowsStateZeroAndEnablingUnderAHeldButtonShowsPressed) {
  CUIButton* plain = Make<CUIButton>("plain", {0, 2});
  ui.PointAt("plain");
  ui.Press();
  EXPECT_EQ(Shown(*plain), 0);  // not the mouse-over texture
  ui.Release();

  CUIButton* b = Make<CUIButton>("b", {0, 1, 2, 3});
  // Both buttons cover the same rectangle, so the first is hidden to let the pointer reach the
  // second.
  plain->SetVisible(0);
  b->SetEnabled(0);
  ui.PointAt("b");
  ui.Press();
  // The press began while the button was disabled and still counts once it is enabled.
  b->SetEnabled(1);
  EXPECT_EQ(Shown(*b), 3);
  ui.Release();
}

TEST_F(UIButton, PushButtonsToggleBeforeTheDelegateAndShowTheirPushedStates) {
  auto* p = Make<CUIPushButton>("p", {0, 1, 2, 3, 4, 5});
  p->SetClickSoundEnabled(0);
  ui.Click("p");
  EXPECT_EQ(clicks.count, 1);  // no sound, the delegate still fires
  // State 0 is pushed and 1 is released. Seeing 0 here shows that the toggle came before the
  // delegate.
  EXPECT_EQ(clicks.stateSeen, 0);
  EXPECT_EQ(Shown(*p), 5);
  ui.PointAt(500, 500);
  // Pushed buttons use textures 3 to 5: 3 at rest, 4 disabled, 5 under the pointer. Released ones
  // use 0 to 2 likewise.
  EXPECT_EQ(Shown(*p), 3);
  p->SetEnabled(0);
  EXPECT_EQ(Shown(*p), 4);
  p->SetState(1);
  EXPECT_EQ(Shown(*p), 1);
  p->SetEnabled(1);
  p->SetState(7);  // neither pushed nor released: shows released
  EXPECT_EQ(Shown(*p), 0);
  ui.Click("p");
  // A click on the odd state 7 leads to released, and the next click to pushed.
  EXPECT_EQ(p->GetState(), 1);
  ui.Click("p");
  EXPECT_EQ(p->GetState(), 0);
  p->Release();
  EXPECT_EQ(p->GetState(), 1);
}

TEST_F(UIButton, ALabelTracksThePointerButHandlesNoClick) {
  auto* label = new CUILabel("l", u"", SUIRect{100, 100, 200, 140}, layer);
  label->SetRecord<kRecClick>(delegate);
  SClicks entered;
  CBaseDelegateImpl2<SClicks, CUIWidget*, const CUIMouseEvent*> onEnter{&entered, &SClicks::Take};
  label->SetRecord<kRecMouseEnter>(onEnter);
  const CUIMouseEvent down(kUIEventLeftDown, {150, 120}, {}, 1, 0, 0);
  // The label answers 0, unhandled, but still records the pointer and fires its enter delegate.
  EXPECT_EQ(label->OnMouseEvent(const_cast<CUIMouseEvent*>(&down)), 0);
  EXPECT_TRUE(label->IsMouseOver());
  EXPECT_EQ(entered.count, 1);
  ui.Click("l");
  EXPECT_EQ(clicks.count, 0);
}

TEST_F(UIButton, ARichTextLabelIsAsHighAsItsTextPlusFiveAndLaysOutAgainWhenMoved) {
  SUiDftFont data = UiLetterFont(u"abcdefghijklmnopqrstuvwxyz");
  data.lineFactor = 1.0f;
  const std::string bytes = UiWriteDft(data);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
  CUIFont font(in, "letters.dft");
  auto* label = new CUILabelExt("rich", u"plain", SUIRect{100, 100, 300, 400}, layer);
  label->SetFont(&font);
  EXPECT_EQ(label->GetText(), u"");  // the constructor's text stays plain text
  label->SetText(u"ab<br>cd");
  // Two lines of 20 plus 5 make 45.
  EXPECT_FLOAT_EQ(label->GetRect().Height(), 2 * 20 + 5);
  ui.Frame();
  EXPECT_FALSE(label->IsLayoutDirty());
  const SUIRect before = label->GetRect();
  label->SetText(u"ab<br>cd");  // the same markup: nothing happens
  EXPECT_FALSE(label->IsLayoutDirty());
  // An empty string through SetTextA leaves the markup alone, whereas SetText with an empty string
  // further down does clear it.
  label->SetTextA("");
  EXPECT_EQ(label->GetText(), u"ab<br>cd");
  layer->SetRect({10, 0, 1024, 768}, 1);  // the parent moves
  // The label's own rectangle is relative to its parent and stays equal; Update is what notices
  // the move.
  label->Update();
  EXPECT_TRUE(label->IsLayoutDirty());
  EXPECT_EQ(label->GetRect(), before);
  label->SetText(u"");
  EXPECT_FLOAT_EQ(label->GetRect().Height(), 5);

  // On a smaller screen the label still ends where its text does (a list's
  // last row lost the bottom of its letters at 640 x 480), and its text
  // starts 5 units below its top, as at 1024 x 768.
  struct SScreen {
    // The destructor restores the screen size however the test is left, so later tests are not
    // affected.
    SScreen() { UISetScreenSize(640, 480); }
    ~SScreen() { UISetScreenSize(1024, 768); }
  } small;
  label->SetText(u"ab<br>cd");
  const float scale = UIGetScreenScale().virtualToPixelY;
  EXPECT_FLOAT_EQ(label->GetAbsoluteRect().bottom * scale, label->GetRichText().GetBottom());
  // The letters keep their pixel height, so the text part is divided by the scale: at 0.625, for
  // example, 40 / 0.625 + 5 = 69 units.
  EXPECT_FLOAT_EQ(label->GetRect().Height(), (2 * 20) / scale + 5);
}
