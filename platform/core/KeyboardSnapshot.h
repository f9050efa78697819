#pragma once

#include <cstdint>

// The system's view of the keyboard, one byte per key code (platform/VirtualKeys.h): bit
// 0x80 while the key is down, bit 0x01 while a lock key (caps, num, scroll) is toggled on.
// Keys the system does not report stay 0.
void ReadKeyboardSnapshot(std::uint8_t (&keys)[256]);

// Tests supply their own keyboard (nullptr restores the system's).
using KeyboardSnapshotSource = void (*)(std::uint8_t (&keys)[256]);
void SetKeyboardSnapshotSource(KeyboardSnapshotSource source);
