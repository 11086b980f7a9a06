#include "ui/UIEvent.h"

#include <new>

#include "ui/UIWidget.h"

namespace {

// Freed event blocks wait here for the next event of any class that fits.
// Under AddressSanitizer every event gets a block of its own, so that a use
// after delete is still caught.
constexpr std::size_t kSlotSize = 64;
struct SFreeBlock {
  SFreeBlock* next;
};
SFreeBlock* g_free = nullptr;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* CUIEvent::operator new(std::size_t size) {
  if (kPooled && size <= kSlotSize && g_free) {
    SFreeBlock* block = g_free;
    g_free = block->next;
    return block;
  }
  return ::operator new(kPooled && size <= kSlotSize ? kSlotSize : size);
}

void CUIEvent::operator delete(void* p, std::size_t size) {
  if (!p) return;
  if (kPooled && size <= kSlotSize) {
    auto* block = static_cast<SFreeBlock*>(p);
    block->next = g_free;
    g_free = block;
    return;
  }
  ::operator delete(p);
}

void CUIEvent::ReleasePool() {
  while (g_free) {
    SFreeBlock* next = g_free->next;
    ::operator delete(static_cast<void*>(g_free));
    g_free = next;
  }
}

CUICloseEvent::CUICloseEvent(const CUIWidget* sender)
    : CUIEvent(kUIEventClose, 0), m_widgetId(sender ? sender->GetId() : 0) {}
