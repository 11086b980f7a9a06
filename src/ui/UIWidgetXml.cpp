// Reading widgets from dialog files: the common attributes, colours, children
// and inactive areas.

#include <tinyxml.h>

#include <cmath>

#include "base/StringConversion.h"
#include "base/XmlHandle.h"
#include "ui/UIDesktop.h"
#include "ui/UIFactory.h"
#include "ui/UIFontManager.h"
#include "ui/UILocalization.h"
#include "ui/UIWidget.h"

namespace {

// Texts of dialog files hold at most this many characters.
constexpr size_t kMaxTextLength = 511;
// Deeper nesting is not read: a hostile file must not exhaust the stack.
constexpr int32_t kMaxNesting = 64;
// How deep the widgets being read sit: each widget reads its own children
// from its constructor, so the bound must count across them.
thread_local int32_t t_outerNesting = 0;

// ReadColor joins the prefix with a channel name, as in "bg_red". Groups are addressed by
// position: ReadXmlAttributes uses 0 for the background, 1 for the font and 2 for its outline, so
// the order is part of the contract.
struct SColorGroup {
  const char* prefix;
  uint32_t defaultColor;
};
constexpr SColorGroup kColorGroups[] = {{"bg_", 0xFFFFFFFF},        {"font_", 0xFF000000},
                                        {"font_outline_", 0},       {"edit_font_", 0},
                                        {"edit_font_outline_", 0},  {"cursor_", 0xFF000000}};

// Texts convert by the document's own encoding, never by the process locale:
// code page 1252 when the declaration names it, UTF-8 otherwise.
std::u16string DocumentText(const CXmlHandle& element, const std::string& bytes) {
  // An element outside a document, or a document without a declaration, is read as UTF-8.
  bool cp1252 = false;
  if (const TiXmlNode* node = element.GetNode()) {
    if (const TiXmlDocument* doc = node->GetDocument()) {
      for (const TiXmlNode* n = doc->FirstChild(); n; n = n->NextSibling()) {
        if (const TiXmlDeclaration* decl = n->ToDeclaration()) {
          const std::string encoding = StringToLower(decl->Encoding());
          cp1252 = encoding == "windows-1252" || encoding == "cp1252" || encoding == "iso-8859-1" ||
                   encoding == "latin1";
          // The first declaration decides; later ones are not looked at.
          break;
        }
      }
    }
  }
  std::u16string text = cp1252 ? AnsiToWide(bytes) : Utf8ToWide(bytes);
  // The limit counts UTF-16 units after conversion, not the bytes of the file.
  if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
  return text;
}

CUILocalization* Localization() {
  CUIDesktop* desktop = CUIDesktop::Instance();
  return desktop ? desktop->GetLocalization() : nullptr;
}

std::u16string Localized(const std::string& tag) {
  CUILocalization* loca = Localization();
  return loca ? loca->GetLocalizedText(tag) : std::u16string();
}

bool IsElement(const CXmlHandle& h) { return h.GetNode() && h.GetNode()->ToElement(); }

}  // namespace

// Returns false and leaves out untouched when the attribute is missing, so a default set by the
// caller survives.
bool CUIWidget::ReadTextAttribute(CXmlHandle& element, const std::string& name, std::u16string& out) {
  std::string bytes;
  if (!element.GetAttribute(name, bytes)) return false;
  out = DocumentText(element, bytes);
  return true;
}

// Starts from the group's default and replaces one byte for each channel present. With just
// font_red="255", 0xFF000000 becomes 0xFFFF0000. A group outside 0 to 5 is read as group 0.
uint32_t CUIWidget::ReadColor(CXmlHandle& element, int32_t group) {
  const SColorGroup& g = kColorGroups[group < 0 || group > 5 ? 0 : group];
  uint32_t color = g.defaultColor;
  static constexpr const char* kParts[] = {"red", "green", "blue", "alpha"};
  static constexpr int kShift[] = {16, 8, 0, 24};
  for (int i = 0; i < 4; ++i) {
    float value = 0;
    // Written as a negated comparison so that NaN is rejected too. Values of 2^31 or more have no
    // defined conversion to int32_t. A value of 300.7 passes, becomes 300 and leaves 44 in the low
    // byte.
    if (!element.GetAttribute(std::string(g.prefix) + kParts[i], value) || !(std::fabs(value) < 2147483648.0f)) continue;
    // Truncated to an integer; only its low byte counts.
    const uint32_t byte = static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFF;
    color = (color & ~(0xFFu << kShift[i])) | (byte << kShift[i]);
  }
  return color;
}

// Without a font manager the widget keeps the font it has.
void CUIWidget::SetFontByName(const std::string& name) {
  if (CUIFontManager* fonts = CUIFontManager::Instance()) SetFont(fonts->GetFont(name));
}

// Most fields keep their present value when the attribute is missing. The rectangle and the three
// colours are set regardless, from defaults. Children come last, when this widget's own attributes
// are in place.
void CUIWidget::ReadXmlAttributes(CXmlHandle& element) {
  std::string text;
  float value = 0;
  element.GetAttribute("name", m_name);
  if (element.GetAttribute("visible", value)) m_visible = value != 0 ? 1 : 0;
  float x = 0, y = 0, w = 1, h = 1;
  element.GetAttribute("pos_x", x);
  element.GetAttribute("pos_y", y);
  element.GetAttribute("width", w);
  element.GetAttribute("height", h);
  // The file gives position and size, the rectangle holds edges: pos_x 10 and width 100 give left
  // 10 and right 110. A missing size counts as 1.
  SetRect({x, y, x + w, y + h}, 1);

  // A localisation tag wins over literal text, even when its lookup gives an empty string; the
  // tooltip below follows the same rule.
  if (element.GetAttribute("loca_tag", m_locaTag)) {
    m_text = Localized(m_locaTag);
  } else if (element.GetAttribute("text", text)) {
    SetText(DocumentText(element, text));
  }
  if (element.GetAttribute("quickinfo_loca_tag", m_quickInfoLocaTag)) m_quickInfoText = Localized(m_quickInfoLocaTag);
  if (element.GetAttribute("tooltip_loca_tag", m_tooltipLocaTag)) {
    SetTooltipText(Localized(m_tooltipLocaTag));
  } else if (element.GetAttribute("tooltip", text)) {
    SetTooltipText(DocumentText(element, text));
  }
  element.GetAttribute("tooltip_delay", m_tooltipDelay);
  element.GetAttribute("tooltip_width", m_tooltipWidth);
  if (element.GetAttribute("tooltip_width_bestfit", value)) SetTooltipBestFit(value != 0 ? 1 : 0);
  // The corner is compared in upper case, so "ul" works as well; an unknown name leaves the corner
  // as it was. The tooltip position is read just when a corner is given.
  if (element.GetAttribute("tooltip_corner", text)) {
    const std::string corner = StringToUpper(text);
    if (corner == "UL") m_tooltipCorner = 1;
    else if (corner == "UR") m_tooltipCorner = 2;
    else if (corner == "LR") m_tooltipCorner = 3;
    else if (corner == "LL") m_tooltipCorner = 4;
    element.GetAttribute("tooltip_pos_x", m_tooltipPos.x);
    element.GetAttribute("tooltip_pos_y", m_tooltipPos.y);
  }
  // The offsets take effect with the alignment "user" alone; the other alignments pass 0. These
  // names are compared exactly, in lower case.
  float offsetX = 0, offsetY = 0;
  element.GetAttribute("text_x_offset", offsetX);
  element.GetAttribute("text_y_offset", offsetY);
  if (element.GetAttribute("text_align_horiz", text)) {
    if (text == "left") SetTextAlignHoriz(kAlignLeft, 0);
    else if (text == "right") SetTextAlignHoriz(kAlignRight, 0);
    else if (text == "center") SetTextAlignHoriz(kAlignCenter, 0);
    else if (text == "user") SetTextAlignHoriz(kAlignUser, offsetX);
  }
  if (element.GetAttribute("text_align_vert", text)) {
    if (text == "top") SetTextAlignVert(kAlignTop, 0);
    else if (text == "bottom") SetTextAlignVert(kAlignBottom, 0);
    else if (text == "center") SetTextAlignVert(kAlignCenter, 0);
    else if (text == "user") SetTextAlignVert(kAlignUser, offsetY);
  }
  if (element.GetAttribute("font", text)) SetFontByName(text);
  SetBackgroundColor(ReadColor(element, 0));
  SetFontColor(ReadColor(element, 1));
  SetFontOutlineColor(ReadColor(element, 2));
  // The bound stays below the int32_t limit, beyond which the conversion is undefined. A value of
  // 2.9 gives 2 and -1.5 gives -1.
  if (element.GetAttribute("focus_idx", value) && std::isfinite(value) && std::fabs(value) < 2e9f) {
    SetFocusIndex(static_cast<int32_t>(value));  // toward zero
  }
  if (element.GetAttribute("texture", text)) SetTexture(text, 0);
  else SetBackgroundColor(m_backgroundColor);
  if (element.GetAttribute("texture_mouseover", text)) SetTexture(text, 2);
  if (element.GetAttribute("texture_disabled", text)) SetTexture(text, 1);

  // ToFirstChild moves the handle, so a copy is moved and element stays on this widget.
  CXmlHandle child(element);
  if (child.ToFirstChild()) ReadChildren(child, this, 0);
}

// Handles one element per call, the first found from node on; siblings are walked inside a
// Children element. Any name other than Children and InactiveArea goes to the widget factory.
// depth counts levels within this widget, t_outerNesting those of the widgets around it, and their
// sum is held to kMaxNesting.
void CUIWidget::ReadChildren(CXmlHandle& node, CUIWidget* parent, int32_t depth) {
  if (t_outerNesting + depth > kMaxNesting) return;
  CXmlHandle h(node);
  // The first element from here on; comments and text are skipped.
  while (!IsElement(h)) {
    if (!h.ToNext()) return;
  }
  const std::string name = h.GetName();
  if (name == "Children") {
    CXmlHandle child(h);
    if (!child.ToFirstChild()) return;
    // Text and comments are filtered out here because the call would skip ahead from them to the
    // next element, which this loop would then read a second time.
    do {
      if (IsElement(child)) ReadChildren(child, parent, depth + 1);
    } while (child.ToNext());
  } else if (name == "InactiveArea") {
    // A missing size stays 0 and gives an area without extent.
    float x = 0, y = 0, w = 0, hgt = 0;
    h.GetAttribute("pos_x", x);
    h.GetAttribute("pos_y", y);
    h.GetAttribute("width", w);
    h.GetAttribute("height", hgt);
    AddInactiveArea({x, y, x + w, y + hgt});
  } else if (!name.empty()) {
    CUIDesktop* desktop = CUIDesktop::Instance();
    // A widget in a Children element sits at depth 1 and adds 2 to the outer count. Starting from
    // 0, 32 widgets can thus nest below the first one before the sum would pass 64.
    if (!desktop || t_outerNesting + depth + 1 > kMaxNesting) return;
    // Restored however the widget's construction ends.
    struct SNestingScope {
      // Member initialisers run before the constructor body, so this saves the count from before
      // the addition.
      int32_t outer = t_outerNesting;
      explicit SNestingScope(int32_t inner) { t_outerNesting += inner; }
      ~SNestingScope() { t_outerNesting = outer; }
    };
    CUIWidget* widget = nullptr;
    {
      const SNestingScope scope(depth + 1);
      // The new widget receives the handle of its own element, and reading its children may come
      // back into ReadChildren with a depth that starts again at 0.
      widget = desktop->GetFactory().CreateWidget(name, parent, h);
    }
    // When no widget results, this element is dropped and its siblings are still read.
    if (widget) parent->AddChild(widget);
  }
}
