/*
 * Builds one XML element description for each widget class, and a screen element that holds them
 * all. An element starts from Base, which gives it a name, a size and a grid place, and then takes
 * the attributes of its class. The order of the add calls decides the grid place, so an element
 * inserted in the middle shifts the ones after it. UiDialogAllClasses asks for a fresh list and
 * copies its elements below one Children element; nothing is kept between calls.
 */
#include "support/UiDialogSnippets.h"

namespace {

// The grid has 16 columns, filled row by row: index 17 gives column 1 and row 1, so pos_x is 60
// and pos_y is 70.
CUiDialogElement Base(const std::string& elementName, int index) {
  CUiDialogElement e(elementName);
  e.Attr("name", elementName)
      .Attr("pos_x", 10 + 50 * (index % 16))
      .Attr("pos_y", 10 + 60 * (index / 16))
      .Attr("width", 120)
      .Attr("height", 24);
  return e;
}

// Adds four attributes whose names double as file names: the prefix slider_texture gives
// slider_texture_pressed with the value ui\slider_texture_pressed.tga.
void StateTextures(CUiDialogElement& e, const std::string& prefix) {
  for (const char* state : {"_default", "_mouseover", "_pressed", "_disabled"}) {
    e.Attr(prefix + state, "ui\\" + prefix + state + ".tga");
  }
}

}  // namespace

std::vector<SUiDialogSnippet> UiDialogSnippets() {
  std::vector<SUiDialogSnippet> all;
  int index = 0;
  // The returned reference points into the vector, so it holds only until the next add, which may
  // move the elements.
  auto add = [&](const std::string& name) -> CUiDialogElement& {
    all.push_back({name, Base(name, index++)});
    return all.back().element;
  };
  add("UIBinkPlayer").Attr("binkfile", "video\\intro.bik");
  add("UIDShowPlayer").Attr("binkfile", "video\\credits.wmv");
  // The literal 0 selects the number overload of Attr, since int to double is a standard
  // conversion and ranks above building a string.
  add("UIButton")
      .Attr("texture_pressed", "ui\\pressed.tga")
      .Attr("click_sound", "base/sound/click.wav")
      .Attr("click_sound_enabled", 0);
  add("UIButtonExt").Attr("text", "<b>bold</b> &amp; plain");
  add("UIDialog").Attr("bg_alpha", 128);
  for (const char* drop : {"UIDropDown", "UIDropDownEdit", "UIDropDownStatic"}) {
    add(drop)
        .Attr("dropdown_height", 120)
        .Attr("dropdown_bg_red", 10)
        .Attr("dropdown_bg_green", 20)
        .Attr("dropdown_bg_blue", 30)
        .Attr("dropdown_bg_alpha", 200)
        .Child(CUiDialogElement("Children")
                   .Child(CUiDialogElement("UILabel").Attr("name", "entry_a").Attr("text", "a").Attr("width", 100).Attr("height", 20))
                   .Child(CUiDialogElement("UILabel").Attr("name", "entry_b").Attr("text", "b").Attr("width", 100).Attr("height", 20)));
  }
  add("UIEdit")
      .Attr("password", 1)
      .Attr("password_char", 35)
      .Attr("excluded_chars", "<>&")
      .Attr("allowed_chars", "abc123")
      .Attr("edit_font_red", 255)
      .Attr("edit_font_alpha", 255)
      .Attr("edit_font_outline_blue", 200)
      .Attr("cursor_green", 128);
  add("UILabel").Attr("text", "Start").Attr("text_align", "ul");
  add("UILabelExt").Attr("text", "<p style=\"color:ffd9d9d9\">rich</p>");
  add("UIListView").Attr("vscroll_btn_texture", "ui\\thumb.tga").Attr("hscroll_btn_texture", "ui\\hthumb.tga");
  add("UIProgressBar")
      .Attr("prog_bg_red", 255)
      .Attr("prog_bg_green", 0)
      .Attr("prog_bg_blue", 0)
      .Attr("prog_bg_alpha", 255)
      .Attr("prog_texture", "ui\\progress.tga");
  add("UIPushButton").Attr("texture_pressed_disabled", "ui\\pd.tga").Attr("texture_pressed_mouseover", "ui\\pm.tga");
  add("UIScreenLayer").Child(CUiDialogElement("UIWidget").Attr("name", "inner"));
  // The reference must be used up before the add of UISlider below.
  CUiDialogElement& scroll = add("UIScrollView");
  for (const char* a : {"vscroll_back_texture", "hscroll_back_texture", "vscroll_up_texture", "hscroll_left_texture",
                        "vscroll_down_texture", "hscroll_right_texture", "vscroll_btn_texture", "hscroll_btn_texture"}) {
    scroll.Attr(a, std::string("ui\\") + a + ".tga");
  }
  scroll.Child(CUiDialogElement("Children").Child(
      CUiDialogElement("UIWidget").Attr("name", "scroll_entry").Attr("pos_y", 200).Attr("height", 30)));
  CUiDialogElement& slider = add("UISlider");
  slider.Attr("step_btn_width", 16).Attr("slider_btn_width", 12).Attr("slider_steps", 7);
  for (const char* p : {"step_left_texture", "step_right_texture", "slider_texture", "slidearea_texture"}) {
    StateTextures(slider, p);
  }
  add("UIWidget").Attr("tooltip_loca_tag", "tip").Attr("focus_idx", 2);
  return all;
}

CUiDialogElement UiDialogAllClasses() {
  CUiDialogElement root("Screen");
  CUiDialogElement children("Children");
  // Child stores a copy, so the loop has to fill children before root takes it; later additions
  // would not reach root.
  for (const SUiDialogSnippet& s : UiDialogSnippets()) children.Child(s.element);
  root.Child(children);
  return root;
}
