/*
 * Loads one dialog that holds every widget element the factory knows from the snippet list, finds
 * each widget by its element name and checks its class, then reads back attributes of three of
 * them.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "support/UiDialogKit.h"
#include "support/UiDialogSnippets.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIFactory.h"
#include "ui/UIScreenLayer.h"
#include "ui/UISlider.h"

TEST(UIFactoryClasses, EveryOneOfTheEighteenClassesComesFromItsElementWithItsAttributes) {
  CUiTestDesktop ui;
  const auto snippets = UiDialogSnippets();
  ASSERT_EQ(snippets.size(), 18u);
  const auto layer = UiLoadDialog(UiDialogDocument(UiDialogAllClasses()));
  ASSERT_NE(layer, nullptr);
  // typeid on the dereferenced pointer gives the object's real class. Its text depends on the
  // compiler, so the name is searched for, not compared: "UIEdit" loses its first two letters and
  // is looked up as "CUIEdit".
  for (const SUiDialogSnippet& s : snippets) {
    SCOPED_TRACE(s.elementName);
    CUIWidget* w = layer->FindChild(s.elementName);
    ASSERT_NE(w, nullptr);
    // The class name is the element name with a C in front.
    EXPECT_NE(std::string(typeid(*w).name()).find("CUI" + s.elementName.substr(2)), std::string::npos);
  }
  auto* slider = dynamic_cast<CUISlider*>(layer->FindChild("UISlider"));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetSteps(), 7u);
  auto* edit = dynamic_cast<CUIEdit*>(layer->FindChild("UIEdit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetAllowedChars(), u"abc123");
  auto* drop = dynamic_cast<CUIDropDownStatic*>(layer->FindChild("UIDropDownStatic"));
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->GetItemCount(), 2);
  EXPECT_FLOAT_EQ(drop->GetDropDownHeight(), 120);
}
