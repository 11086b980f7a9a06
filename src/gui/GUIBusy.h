#pragma once
// The busy mouse cursor around long work (listing folders, loading files):
// "Busy_Cursor" while the scope lives, then the cursor from before, unless
// someone chose another cursor meanwhile.

#include <string>

class CGUIBusy {
 public:
  static constexpr const char* kBusyCursor = "Busy_Cursor";

  CGUIBusy();
  virtual ~CGUIBusy();
  CGUIBusy(const CGUIBusy&) = delete;
  CGUIBusy& operator=(const CGUIBusy&) = delete;

 private:
  std::string m_previous;
};
