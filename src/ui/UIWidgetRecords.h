/*
 * Ties each event number to one argument list at compile time. SUIRecord<R> inherits its Delegate
 * type and its Fire function from a single SUIRecordSignature, so code that binds and code that
 * fires through the same R agree on the arguments. The mapping is chosen by constrained and
 * explicit specialisations, which leaves no run-time lookup.
 */
#pragma once
// The 27 event records of a widget: which operation fires each and the
// arguments its bound function receives.

#include <cstdint>

#include "ui/BaseDelegate.h"

class CUIWidget;
class CUIMouseEvent;
class CUIKeyboardEvent;
class CUICloseEvent;
class CUI_WM_CHAR_Event;
class CUI_WM_KEYDOWN_Event;

// The values are array-like numbers that the specialisations below compare as ranges, so inserting
// or moving one can silently give a record another signature.
enum EUIWidgetRecord : int32_t {
  kRecMouseEnter = 0,
  kRecMouseLeave = 1,
  kRecMouseMove = 2,
  kRecDoubleClick = 3,
  kRecMouseDown = 4,
  kRecMouseUp = 5,
  kRecClick = 6,
  kRecMouseWheel = 7,
  kRecTimer = 8,
  kRecDragStart = 9,
  kRecDragEnd = 10,
  kRecDrag = 11,
  kRecDragOver = 12,
  kRecDrop = 13,
  kRecDragEnter = 14,
  kRecDragLeave = 15,
  kRecVisibleChanged = 16,
  kRecEnabledChanged = 17,
  kRecKeyDown = 18,
  kRecKeyUp = 19,
  kRecKeyRepeat = 20,
  kRecChar = 21,
  kRecWmKeyDown = 22,
  kRecGotFocus = 23,
  kRecLostFocus = 24,
  kRecClose = 25,
  kRecSelectionState = 26,
  kRecCount = 27,
};

template <class... A>
struct SUIRecordSignature {
  using Delegate = CBaseDelegateN<A...>;
  // Callers may pass other types than A: the cast turns a bool into the int32_t of a flag record
  // before the binding is invoked.
  template <class... B>
  static void Fire(const SBaseDelegateBinding& binding, B... args) {
    InvokeBinding<A...>(binding, static_cast<A>(args)...);
  }
};

using SUIMouseRecord = SUIRecordSignature<CUIWidget*, const CUIMouseEvent*>;
using SUIKeyRecord = SUIRecordSignature<CUIWidget*, const CUIKeyboardEvent*>;
using SUIWidgetPairRecord = SUIRecordSignature<CUIWidget*, CUIWidget*>;
using SUIFlagRecord = SUIRecordSignature<int32_t>;

// Left undefined, so a number without a specialisation, such as kRecCount, fails to compile
// instead of firing with wrong arguments.
template <int R>
struct SUIRecord;
// Timer (8) and drag end (10) lie between these ranges and have their own signatures.
template <int R>
  requires(R <= kRecMouseWheel || R == kRecDragStart || R == kRecDrag || (R >= kRecDragOver && R <= kRecDragLeave))
struct SUIRecord<R> : SUIMouseRecord {};
template <>
struct SUIRecord<kRecTimer> : SUIRecordSignature<int32_t> {};
template <>
struct SUIRecord<kRecDragEnd> : SUIRecordSignature<CUIWidget*, const CUIMouseEvent*, uint8_t> {};
template <>
struct SUIRecord<kRecVisibleChanged> : SUIFlagRecord {};
template <>
struct SUIRecord<kRecEnabledChanged> : SUIFlagRecord {};
template <int R>
  requires(R >= kRecKeyDown && R <= kRecKeyRepeat)
struct SUIRecord<R> : SUIKeyRecord {};
template <>
struct SUIRecord<kRecChar> : SUIRecordSignature<CUIWidget*, const CUI_WM_CHAR_Event*> {};
template <>
struct SUIRecord<kRecWmKeyDown> : SUIRecordSignature<CUIWidget*, const CUI_WM_KEYDOWN_Event*> {};
template <>
struct SUIRecord<kRecGotFocus> : SUIWidgetPairRecord {};
template <>
struct SUIRecord<kRecLostFocus> : SUIWidgetPairRecord {};
template <>
struct SUIRecord<kRecClose> : SUIRecordSignature<CUIWidget*, const CUICloseEvent*> {};
template <>
struct SUIRecord<kRecSelectionState> : SUIRecordSignature<CUIWidget*, int32_t> {};
