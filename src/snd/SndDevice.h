#pragma once
// Which sound output opens: the system's device, none (silent), or the
// loopback device that tests and tools render themselves.

enum class ESndDevice { Default, None, Loopback };

// MB2_SOUND_DEVICE: "none" switches sound off, anything else is the default.
ESndDevice SndDeviceFromEnvironment();
