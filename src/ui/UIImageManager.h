#pragma once
// The interface's texture cache. It lives from first use until the shell is
// torn down.

#include "base/BaseSingleton.h"

class CUIImageManager : public CBaseSingletonT<CUIImageManager> {
 private:
  friend class CBaseSingletonT<CUIImageManager>;
  CUIImageManager() = default;
};
