#include "platform/window/SdlMessageBox.h"

#include <SDL.h>

#include <vector>

#include "platform/window/Window.h"

namespace plat {

namespace {

struct SButton {
  EMessageBoxAnswer answer;
  const char* label;
};

std::vector<SButton> ButtonsOf(EMessageBoxButtons buttons) {
  switch (buttons) {
    case EMessageBoxButtons::Ok: return {{EMessageBoxAnswer::Ok, "OK"}};
    case EMessageBoxButtons::OkCancel: return {{EMessageBoxAnswer::Ok, "OK"}, {EMessageBoxAnswer::Cancel, "Cancel"}};
    case EMessageBoxButtons::RetryCancel:
      return {{EMessageBoxAnswer::Retry, "Retry"}, {EMessageBoxAnswer::Cancel, "Cancel"}};
    case EMessageBoxButtons::AbortRetryIgnore:
      return {{EMessageBoxAnswer::Abort, "Abort"}, {EMessageBoxAnswer::Retry, "Retry"},
              {EMessageBoxAnswer::Ignore, "Ignore"}};
    case EMessageBoxButtons::CancelTryContinue:
      return {{EMessageBoxAnswer::Cancel, "Cancel"}, {EMessageBoxAnswer::TryAgain, "Try Again"},
              {EMessageBoxAnswer::Continue, "Continue"}};
    case EMessageBoxButtons::YesNo: return {{EMessageBoxAnswer::Yes, "Yes"}, {EMessageBoxAnswer::No, "No"}};
  }
  return {{EMessageBoxAnswer::Ok, "OK"}};
}

uint32_t FlagsOf(EMessageBoxIcon icon) {
  switch (icon) {
    case EMessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case EMessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case EMessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case EMessageBoxIcon::None: break;
  }
  return 0;
}

CSdlMessageBox g_sdlBox;

}  // namespace

EMessageBoxAnswer CSdlMessageBox::Show(const std::string& text, const std::string& caption,
                                       EMessageBoxButtons buttons, EMessageBoxIcon icon) {
  const std::vector<SButton> list = ButtonsOf(buttons);
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < list.size(); ++i) {
    uint32_t flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape answers Cancel or No, or OK where that is the only button.
    if (list[i].answer == EMessageBoxAnswer::Cancel || list[i].answer == EMessageBoxAnswer::No ||
        buttons == EMessageBoxButtons::Ok) {
      flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    data.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(i), list[i].label});
  }
  const SDL_MessageBoxData box{FlagsOf(icon), nullptr, caption.c_str(), text.c_str(), static_cast<int>(data.size()),
                               data.data(), nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    // No dialog could be shown (no helper program, no screen): answer as a headless run would.
    return GetHeadlessMessageBox().Show(text, caption, buttons, icon);
  }
  if (pressed < 0 || static_cast<size_t>(pressed) >= list.size()) {
    // Closed without a button: the way out.
    return MessageBoxWayOut(buttons);
  }
  return list[static_cast<size_t>(pressed)].answer;
}

bool InstallSdlMessageBox() {
  if (IsHeadless()) return false;
  SetMessageBox(&g_sdlBox);
  return true;
}

}  // namespace plat
