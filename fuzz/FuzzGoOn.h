#pragma once
// Failed-assertion reports answered "go on" instead of ending the process,
// for readers whose damaged input is reported as a failed assertion:
//   FuzzGoOnAfterAssertions();  // at the top of LLVMFuzzerTestOneInput

#include <string>

#include "platform/MessageBox.h"

inline void FuzzGoOnAfterAssertions() {
  class CGoOn final : public plat::IPlatMessageBox {
   public:
    plat::EMessageBoxAnswer Show(const std::string&, const std::string&, plat::EMessageBoxButtons,
                                 plat::EMessageBoxIcon) override {
      return plat::EMessageBoxAnswer::Ignore;
    }
  };
  static CGoOn goOn;
  plat::SetMessageBox(&goOn);
}
