#pragma once
// The widgets' shared input state (mouse capture, keyboard focus) lives with
// their input handling (UIWidgetInput.cpp); the toolkit's reset starts it
// afresh without telling any hook.

void UIResetWidgetInputState();
