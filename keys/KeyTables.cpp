/*
 * Holds three constant key tables and linear searches over them. kKeyTable gives each assignable
 * key a text id, a virtual-key value and the three-byte code the devices use. kScanCodeTable lists
 * the first 113 of those keys in the same row order, each with its scan code, its extended flag
 * and its Linux evdev key from linux/input-event-codes.h. A row found by scan code or evdev key
 * therefore indexes the matching kKeyTable row too. kLayoutKeyTable lists codes by layout position
 * and carries no names. Every search returns the first matching index, so duplicate entries
 * resolve to the lowest one.
 */
#include "keys/KeyTables.h"

#include <linux/input-event-codes.h>

#include <iterator>

namespace koru::keys {
namespace {

// Builds a keyboard code with only modifier bits and usage 0. Modifier(0x20) gives {0x20, 0x20,
// 0x00}, packed as 0x202000, which is row 5.
constexpr KeyCode Modifier(uint8_t bit) { return KeyCode::Keyboard(bit, 0x00); }
// Builds a keyboard code with no modifier bits. Usage(0x04) gives {0x20, 0x00, 0x04}.
constexpr KeyCode Usage(uint8_t usage) { return KeyCode::Keyboard(0x00, usage); }
// Puts the usage's low byte in p1 and its high byte in p2. Consumer(0x0192) gives {0x30, 0x92,
// 0x01}.
constexpr KeyCode Consumer(uint16_t usage) { return KeyCode::Consumer(usage); }

// clang-format off
constexpr KeyTableRow kKeyTable[] = {
    {.name = "keyboard_key_LCtrl", .virtualKey = 0xA2, .code = Modifier(0x01)},  // 0
    {.name = "keyboard_key_LShift", .virtualKey = 0xA0, .code = Modifier(0x02)},  // 1
    {.name = "keyboard_key_LAlt", .virtualKey = 0xA4, .code = Modifier(0x04)},  // 2
    {.name = "keyboard_key_LWin", .virtualKey = 0x5B, .code = Modifier(0x08)},  // 3
    {.name = "keyboard_key_RCtrl", .virtualKey = 0xA3, .code = Modifier(0x10)},  // 4
    {.name = "keyboard_key_RShift", .virtualKey = 0xA1, .code = Modifier(0x20)},  // 5
    {.name = "keyboard_key_RAlt", .virtualKey = 0xA5, .code = Modifier(0x40)},  // 6
    {.name = "keyboard_key_RWin", .virtualKey = 0x5C, .code = Modifier(0x80)},  // 7
    {.name = "keyboard_key_A", .virtualKey = 0x41, .code = Usage(0x04)},  // 8
    {.name = "keyboard_key_B", .virtualKey = 0x42, .code = Usage(0x05)},  // 9
    {.name = "keyboard_key_C", .virtualKey = 0x43, .code = Usage(0x06)},  // 10
    {.name = "keyboard_key_D", .virtualKey = 0x44, .code = Usage(0x07)},  // 11
    {.name = "keyboard_key_E", .virtualKey = 0x45, .code = Usage(0x08)},  // 12
    {.name = "keyboard_key_F", .virtualKey = 0x46, .code = Usage(0x09)},  // 13
    {.name = "keyboard_key_G", .virtualKey = 0x47, .code = Usage(0x0A)},  // 14
    {.name = "keyboard_key_H", .virtualKey = 0x48, .code = Usage(0x0B)},  // 15
    {.name = "keyboard_key_I", .virtualKey = 0x49, .code = Usage(0x0C)},  // 16
    {.name = "keyboard_key_J", .virtualKey = 0x4A, .code = Usage(0x0D)},  // 17
    {.name = "keyboard_key_K", .virtualKey = 0x4B, .code = Usage(0x0E)},  // 18
    {.name = "keyboard_key_L", .virtualKey = 0x4C, .code = Usage(0x0F)},  // 19
    {.name = "keyboard_key_M", .virtualKey = 0x4D, .code = Usage(0x10)},  // 20
    {.name = "keyboard_key_N", .virtualKey = 0x4E, .code = Usage(0x11)},  // 21
    {.name = "keyboard_key_O", .virtualKey = 0x4F, .code = Usage(0x12)},  // 22
    {.name = "keyboard_key_P", .virtualKey = 0x50, .code = Usage(0x13)},  // 23
    {.name = "keyboard_key_Q", .virtualKey = 0x51, .code = Usage(0x14)},  // 24
    {.name = "keyboard_key_R", .virtualKey = 0x52, .code = Usage(0x15)},  // 25
    {.name = "keyboard_key_S", .virtualKey = 0x53, .code = Usage(0x16)},  // 26
    {.name = "keyboard_key_T", .virtualKey = 0x54, .code = Usage(0x17)},  // 27
    {.name = "keyboard_key_U", .virtualKey = 0x55, .code = Usage(0x18)},  // 28
    {.name = "keyboard_key_V", .virtualKey = 0x56, .code = Usage(0x19)},  // 29
    {.name = "keyboard_key_W", .virtualKey = 0x57, .code = Usage(0x1A)},  // 30
    {.name = "keyboard_key_X", .virtualKey = 0x58, .code = Usage(0x1B)},  // 31
    {.name = "keyboard_key_Y", .virtualKey = 0x59, .code = Usage(0x1C)},  // 32
    {.name = "keyboard_key_Z", .virtualKey = 0x5A, .code = Usage(0x1D)},  // 33
    {.name = "keyboard_key_1", .virtualKey = 0x31, .code = Usage(0x1E)},  // 34
    {.name = "keyboard_key_2", .virtualKey = 0x32, .code = Usage(0x1F)},  // 35
    {.name = "keyboard_key_3", .virtualKey = 0x33, .code = Usage(0x20)},  // 36
    {.name = "keyboard_key_4", .virtualKey = 0x34, .code = Usage(0x21)},  // 37
    {.name = "keyboard_key_5", .virtualKey = 0x35, .code = Usage(0x22)},  // 38
    {.name = "keyboard_key_6", .virtualKey = 0x36, .code = Usage(0x23)},  // 39
    {.name = "keyboard_key_7", .virtualKey = 0x37, .code = Usage(0x24)},  // 40
    {.name = "keyboard_key_8", .virtualKey = 0x38, .code = Usage(0x25)},  // 41
    {.name = "keyboard_key_9", .virtualKey = 0x39, .code = Usage(0x26)},  // 42
    {.name = "keyboard_key_0", .virtualKey = 0x30, .code = Usage(0x27)},  // 43
    {.name = "keyboard_key_Enter", .virtualKey = 0x0D, .code = Usage(0x28)},  // 44
    {.name = "keyboard_key_Esc", .virtualKey = 0x1B, .code = Usage(0x29)},  // 45
    {.name = "keyboard_key_BackSpace", .virtualKey = 0x08, .code = Usage(0x2A)},  // 46
    {.name = "keyboard_key_Tab", .virtualKey = 0x09, .code = Usage(0x2B)},  // 47
    {.name = "keyboard_key_Space", .virtualKey = 0x20, .code = Usage(0x2C)},  // 48
    {.name = "keyboard_key_-", .virtualKey = 0xBD, .code = Usage(0x2D)},  // 49
    {.name = "keyboard_key_=", .virtualKey = 0xBB, .code = Usage(0x2E)},  // 50
    {.name = "keyboard_key_[", .virtualKey = 0xDB, .code = Usage(0x2F)},  // 51
    {.name = "keyboard_key_]", .virtualKey = 0xDD, .code = Usage(0x30)},  // 52
    {.name = "keyboard_key_xiegang", .virtualKey = 0xDC, .code = Usage(0x31)},  // 53
    {.name = "keyboard_key_;", .virtualKey = 0xBA, .code = Usage(0x33)},  // 54
    {.name = "keyboard_key_'", .virtualKey = 0xDE, .code = Usage(0x34)},  // 55
    {.name = "keyboard_key_`", .virtualKey = 0xC0, .code = Usage(0x35)},  // 56
    {.name = "keyboard_key_<", .virtualKey = 0xBC, .code = Usage(0x36)},  // 57
    {.name = "keyboard_key_.", .virtualKey = 0xBE, .code = Usage(0x37)},  // 58
    {.name = "keyboard_key_/", .virtualKey = 0xBF, .code = Usage(0x38)},  // 59
    {.name = "keyboard_key_Caplk", .virtualKey = 0x14, .code = Usage(0x39)},  // 60
    {.name = "keyboard_key_F1", .virtualKey = 0x70, .code = Usage(0x3A)},  // 61
    {.name = "keyboard_key_F2", .virtualKey = 0x71, .code = Usage(0x3B)},  // 62
    {.name = "keyboard_key_F3", .virtualKey = 0x72, .code = Usage(0x3C)},  // 63
    {.name = "keyboard_key_F4", .virtualKey = 0x73, .code = Usage(0x3D)},  // 64
    {.name = "keyboard_key_F5", .virtualKey = 0x74, .code = Usage(0x3E)},  // 65
    {.name = "keyboard_key_F6", .virtualKey = 0x75, .code = Usage(0x3F)},  // 66
    {.name = "keyboard_key_F7", .virtualKey = 0x76, .code = Usage(0x40)},  // 67
    {.name = "keyboard_key_F8", .virtualKey = 0x77, .code = Usage(0x41)},  // 68
    {.name = "keyboard_key_F9", .virtualKey = 0x78, .code = Usage(0x42)},  // 69
    {.name = "keyboard_key_F10", .virtualKey = 0x79, .code = Usage(0x43)},  // 70
    {.name = "keyboard_key_F11", .virtualKey = 0x7A, .code = Usage(0x44)},  // 71
    {.name = "keyboard_key_F12", .virtualKey = 0x7B, .code = Usage(0x45)},  // 72
    {.name = "keyboard_key_Print Scr", .virtualKey = 0x2C, .code = Usage(0x46)},  // 73
    {.name = "keyboard_key_Scroll Lock", .virtualKey = 0x91, .code = Usage(0x47)},  // 74
    {.name = "keyboard_key_Pause", .virtualKey = 0x13, .code = Usage(0x48)},  // 75
    {.name = "keyboard_key_Insert", .virtualKey = 0x2D, .code = Usage(0x49)},  // 76
    {.name = "keyboard_key_Home", .virtualKey = 0x24, .code = Usage(0x4A)},  // 77
    {.name = "keyboard_key_Page Up", .virtualKey = 0x21, .code = Usage(0x4B)},  // 78
    {.name = "keyboard_key_Delete", .virtualKey = 0x2E, .code = Usage(0x4C)},  // 79
    {.name = "keyboard_key_End", .virtualKey = 0x23, .code = Usage(0x4D)},  // 80
    {.name = "keyboard_key_Page Down", .virtualKey = 0x22, .code = Usage(0x4E)},  // 81
    {.name = "keyboard_key_Right", .virtualKey = 0x27, .code = Usage(0x4F)},  // 82
    {.name = "keyboard_key_Left", .virtualKey = 0x25, .code = Usage(0x50)},  // 83
    {.name = "keyboard_key_Down", .virtualKey = 0x28, .code = Usage(0x51)},  // 84
    {.name = "keyboard_key_Up", .virtualKey = 0x26, .code = Usage(0x52)},  // 85
    {.name = "keyboard_key_Num Lock", .virtualKey = 0x90, .code = Usage(0x53)},  // 86
    {.name = "keyboard_key_Num /", .virtualKey = 0x6F, .code = Usage(0x54)},  // 87
    {.name = "keyboard_key_Num *", .virtualKey = 0x6A, .code = Usage(0x55)},  // 88
    {.name = "keyboard_key_Num -", .virtualKey = 0x6D, .code = Usage(0x56)},  // 89
    {.name = "keyboard_key_Num +", .virtualKey = 0x6B, .code = Usage(0x57)},  // 90
    {.name = "keyboard_key_Num Enter", .virtualKey = 0x101, .code = Usage(0x58)},  // 91
    {.name = "keyboard_key_Num 1", .virtualKey = 0x61, .code = Usage(0x59)},  // 92
    {.name = "keyboard_key_Num 2", .virtualKey = 0x62, .code = Usage(0x5A)},  // 93
    {.name = "keyboard_key_Num 3", .virtualKey = 0x63, .code = Usage(0x5B)},  // 94
    {.name = "keyboard_key_Num 4", .virtualKey = 0x64, .code = Usage(0x5C)},  // 95
    {.name = "keyboard_key_Num 5", .virtualKey = 0x65, .code = Usage(0x5D)},  // 96
    {.name = "keyboard_key_Num 6", .virtualKey = 0x66, .code = Usage(0x5E)},  // 97
    {.name = "keyboard_key_Num 7", .virtualKey = 0x67, .code = Usage(0x5F)},  // 98
    {.name = "keyboard_key_Num 8", .virtualKey = 0x68, .code = Usage(0x60)},  // 99
    {.name = "keyboard_key_Num 9", .virtualKey = 0x69, .code = Usage(0x61)},  // 100
    {.name = "keyboard_key_Num 0", .virtualKey = 0x60, .code = Usage(0x62)},  // 101
    {.name = "keyboard_key_Decimal", .virtualKey = 0x6E, .code = Usage(0x63)},  // 102
    {.name = "keyboard_key_App", .virtualKey = 0x5D, .code = Usage(0x65)},  // 103
    {.name = "keyboard_key_K45", .virtualKey = 0xE2, .code = Usage(0x64)},  // 104
    {.name = "keyboard_key_K56", .virtualKey = 0xC1, .code = Usage(0x87)},  // 105
    {.name = "keyboard_key_K14", .virtualKey = 0xFF, .code = Usage(0x89)},  // 106
    {.name = "keyboard_key_K107", .virtualKey = 0xC2, .code = Usage(0x85)},  // 107
    {.name = "keyboard_key_K131", .virtualKey = 0xEB, .code = Usage(0x8B)},  // 108
    {.name = "keyboard_key_K132", .virtualKey = 0xFF, .code = Usage(0x8A)},  // 109
    {.name = "keyboard_key_K133", .virtualKey = 0xFF, .code = Usage(0x88)},  // 110
    {.name = "keyboard_key_K150", .virtualKey = 0xE9, .code = Usage(0x91)},  // 111
    {.name = "keyboard_key_K151", .virtualKey = 0xFF, .code = Usage(0x90)},  // 112
    {.name = "keyboard_key_K42", .virtualKey = 0xBF, .code = Usage(0x32)},  // 113
    {.name = "keyboard_key_Launch App2", .virtualKey = 0xB7, .code = Consumer(0x0192)},  // 114
    {.name = "keyboard_key_Browaer Home", .virtualKey = 0xAC, .code = Consumer(0x0223)},  // 115
    {.name = "keyboard_key_Media Play Pause", .virtualKey = 0xB3, .code = Consumer(0x00CD)},  // 116
    {.name = "keyboard_key_Browser Search", .virtualKey = 0xAA, .code = Consumer(0x0221)},  // 117
    {.name = "keyboard_key_Launch Mail", .virtualKey = 0xB4, .code = Consumer(0x018A)},  // 118
    {.name = "keyboard_key_Volume Up", .virtualKey = 0xAF, .code = Consumer(0x00E9)},  // 119
    {.name = "keyboard_key_Volume Mute", .virtualKey = 0xAD, .code = Consumer(0x00E2)},  // 120
    {.name = "keyboard_key_Media Stop", .virtualKey = 0xB2, .code = Consumer(0x00B7)},  // 121
    {.name = "keyboard_key_Volume Down", .virtualKey = 0xAE, .code = Consumer(0x00EA)},  // 122
    {.name = "keyboard_key_Browser Favorites", .virtualKey = 0xAB, .code = Consumer(0x022A)},  // 123
    {.name = "keyboard_key_Browser ForWard", .virtualKey = 0xA7, .code = Consumer(0x0225)},  // 124
    {.name = "keyboard_key_Browser Back", .virtualKey = 0xA6, .code = Consumer(0x0224)},  // 125
    {.name = "keyboard_key_Media Prev Track", .virtualKey = 0xB1, .code = Consumer(0x00B6)},  // 126
    {.name = "keyboard_key_Media Next Track", .virtualKey = 0xB0, .code = Consumer(0x00B5)},  // 127
    {.name = "keyboard_key_Computer", .virtualKey = 0xB6, .code = Consumer(0x0194)},  // 128
    {.name = "keyboard_key_Browser Refresh", .virtualKey = 0xA8, .code = Consumer(0x0227)},  // 129
    {.name = "wed_stop", .virtualKey = 0xA9, .code = Consumer(0x0226)},  // 130
    {.name = "keyboard_key_Launch Media Select", .virtualKey = 0xB5, .code = Consumer(0x0183)},  // 131
    {.name = "keyboard_key_Power", .virtualKey = 0x103, .code = {0x40, 0x01, 0x00}},  // 132
    {.name = "keyboard_key_Sleep", .virtualKey = 0x104, .code = {0x40, 0x02, 0x00}},  // 133
    {.name = "keyboard_key_Wakeup", .virtualKey = 0x105, .code = {0x40, 0x04, 0x00}},  // 134
    {.name = "keyboard_key_M1", .virtualKey = 0x00, .code = {0xD0, 0xA2, 0x01}},  // 135
    {.name = "keyboard_key_M2", .virtualKey = 0x00, .code = {0xD0, 0xA2, 0x02}},  // 136
    {.name = "keyboard_key_M3", .virtualKey = 0x00, .code = {0xD0, 0xA2, 0x03}},  // 137
    {.name = "keyboard_key_M4", .virtualKey = 0x00, .code = {0xD0, 0xA2, 0x04}},  // 138
    {.name = "keyboard_key_M5", .virtualKey = 0x00, .code = {0xD0, 0xA2, 0x05}},  // 139
    {.name = "keyboard_key_FN", .virtualKey = 0x00, .code = {0xA0, 0x01, 0x00}},  // 140
    {.name = "keyboard_key_GM", .virtualKey = 0x00, .code = {0xA0, 0x1B, 0x00}},  // 141
};
// This holds only if kKeyTableRows is 142 (rows 0..141). Rows 0..7 are modifiers, with the bit in
// p1 and usage 0. Rows 8..113 are usages with p1 0, and rows 114..131 are consumer codes. Rows
// 132..141 are written as raw bytes with types 0x40, 0xD0 and 0xA0. Rows 135..141 carry virtualKey
// 0x00. The trailing number on each row is the index FindKeyTableRow returns. The type 0x40 rows
// repeat the codes of kSystemActions in ActionTables.cpp, and the consumer rows reuse media action
// codes, so one code can appear in both places.
static_assert(std::size(kKeyTable) == kKeyTableRows);

// Windows reports Right Shift with the extended flag, so it is listed so.
constexpr ScanCodeRow kScanCodeTable[] = {
    {.virtualKey = 0xA2, .scanCode = 0x1D, .extended = 0, .evdev = KEY_LEFTCTRL},  // 0 LCtrl
    {.virtualKey = 0xA0, .scanCode = 0x2A, .extended = 0, .evdev = KEY_LEFTSHIFT},  // 1 LShift
    {.virtualKey = 0xA4, .scanCode = 0x38, .extended = 0, .evdev = KEY_LEFTALT},  // 2 LAlt
    {.virtualKey = 0x5B, .scanCode = 0x5B, .extended = 1, .evdev = KEY_LEFTMETA},  // 3 LWin
    {.virtualKey = 0xA3, .scanCode = 0x1D, .extended = 1, .evdev = KEY_RIGHTCTRL},  // 4 RCtrl
    {.virtualKey = 0xA1, .scanCode = 0x36, .extended = 1, .evdev = KEY_RIGHTSHIFT},  // 5 RShift
    {.virtualKey = 0xA5, .scanCode = 0x38, .extended = 1, .evdev = KEY_RIGHTALT},  // 6 RAlt
    {.virtualKey = 0x5C, .scanCode = 0x5C, .extended = 1, .evdev = KEY_RIGHTMETA},  // 7 RWin
    {.virtualKey = 0x41, .scanCode = 0x1E, .extended = 0, .evdev = KEY_A},  // 8 A
    {.virtualKey = 0x42, .scanCode = 0x30, .extended = 0, .evdev = KEY_B},  // 9 B
    {.virtualKey = 0x43, .scanCode = 0x2E, .extended = 0, .evdev = KEY_C},  // 10 C
    {.virtualKey = 0x44, .scanCode = 0x20, .extended = 0, .evdev = KEY_D},  // 11 D
    {.virtualKey = 0x45, .scanCode = 0x12, .extended = 0, .evdev = KEY_E},  // 12 E
    {.virtualKey = 0x46, .scanCode = 0x21, .extended = 0, .evdev = KEY_F},  // 13 F
    {.virtualKey = 0x47, .scanCode = 0x22, .extended = 0, .evdev = KEY_G},  // 14 G
    {.virtualKey = 0x48, .scanCode = 0x23, .extended = 0, .evdev = KEY_H},  // 15 H
    {.virtualKey = 0x49, .scanCode = 0x17, .extended = 0, .evdev = KEY_I},  // 16 I
    {.virtualKey = 0x4A, .scanCode = 0x24, .extended = 0, .evdev = KEY_J},  // 17 J
    {.virtualKey = 0x4B, .scanCode = 0x25, .extended = 0, .evdev = KEY_K},  // 18 K
    {.virtualKey = 0x4C, .scanCode = 0x26, .extended = 0, .evdev = KEY_L},  // 19 L
    {.virtualKey = 0x4D, .scanCode = 0x32, .extended = 0, .evdev = KEY_M},  // 20 M
    {.virtualKey = 0x4E, .scanCode = 0x31, .extended = 0, .evdev = KEY_N},  // 21 N
    {.virtualKey = 0x4F, .scanCode = 0x18, .extended = 0, .evdev = KEY_O},  // 22 O
    {.virtualKey = 0x50, .scanCode = 0x19, .extended = 0, .evdev = KEY_P},  // 23 P
    {.virtualKey = 0x51, .scanCode = 0x10, .extended = 0, .evdev = KEY_Q},  // 24 Q
    {.virtualKey = 0x52, .scanCode = 0x13, .extended = 0, .evdev = KEY_R},  // 25 R
    {.virtualKey = 0x53, .scanCode = 0x1F, .extended = 0, .evdev = KEY_S},  // 26 S
    {.virtualKey = 0x54, .scanCode = 0x14, .extended = 0, .evdev = KEY_T},  // 27 T
    {.virtualKey = 0x55, .scanCode = 0x16, .extended = 0, .evdev = KEY_U},  // 28 U
    {.virtualKey = 0x56, .scanCode = 0x2F, .extended = 0, .evdev = KEY_V},  // 29 V
    {.virtualKey = 0x57, .scanCode = 0x11, .extended = 0, .evdev = KEY_W},  // 30 W
    {.virtualKey = 0x58, .scanCode = 0x2D, .extended = 0, .evdev = KEY_X},  // 31 X
    {.virtualKey = 0x59, .scanCode = 0x15, .extended = 0, .evdev = KEY_Y},  // 32 Y
    {.virtualKey = 0x5A, .scanCode = 0x2C, .extended = 0, .evdev = KEY_Z},  // 33 Z
    {.virtualKey = 0x31, .scanCode = 0x02, .extended = 0, .evdev = KEY_1},  // 34 1
    {.virtualKey = 0x32, .scanCode = 0x03, .extended = 0, .evdev = KEY_2},  // 35 2
    {.virtualKey = 0x33, .scanCode = 0x04, .extended = 0, .evdev = KEY_3},  // 36 3
    {.virtualKey = 0x34, .scanCode = 0x05, .extended = 0, .evdev = KEY_4},  // 37 4
    {.virtualKey = 0x35, .scanCode = 0x06, .extended = 0, .evdev = KEY_5},  // 38 5
    {.virtualKey = 0x36, .scanCode = 0x07, .extended = 0, .evdev = KEY_6},  // 39 6
    {.virtualKey = 0x37, .scanCode = 0x08, .extended = 0, .evdev = KEY_7},  // 40 7
    {.virtualKey = 0x38, .scanCode = 0x09, .extended = 0, .evdev = KEY_8},  // 41 8
    {.virtualKey = 0x39, .scanCode = 0x0A, .extended = 0, .evdev = KEY_9},  // 42 9
    {.virtualKey = 0x30, .scanCode = 0x0B, .extended = 0, .evdev = KEY_0},  // 43 0
    {.virtualKey = 0x0D, .scanCode = 0x1C, .extended = 0, .evdev = KEY_ENTER},  // 44 Enter
    {.virtualKey = 0x1B, .scanCode = 0x01, .extended = 0, .evdev = KEY_ESC},  // 45 Esc
    {.virtualKey = 0x08, .scanCode = 0x0E, .extended = 0, .evdev = KEY_BACKSPACE},  // 46 BackSpace
    {.virtualKey = 0x09, .scanCode = 0x0F, .extended = 0, .evdev = KEY_TAB},  // 47 Tab
    {.virtualKey = 0x20, .scanCode = 0x39, .extended = 0, .evdev = KEY_SPACE},  // 48 Space
    {.virtualKey = 0xBD, .scanCode = 0x0C, .extended = 0, .evdev = KEY_MINUS},  // 49 -
    {.virtualKey = 0xBB, .scanCode = 0x0D, .extended = 0, .evdev = KEY_EQUAL},  // 50 =
    {.virtualKey = 0xDB, .scanCode = 0x1A, .extended = 0, .evdev = KEY_LEFTBRACE},  // 51 [
    {.virtualKey = 0xDD, .scanCode = 0x1B, .extended = 0, .evdev = KEY_RIGHTBRACE},  // 52 ]
    {.virtualKey = 0xDC, .scanCode = 0x2B, .extended = 0, .evdev = KEY_BACKSLASH},  // 53 xiegang
    {.virtualKey = 0xBA, .scanCode = 0x27, .extended = 0, .evdev = KEY_SEMICOLON},  // 54 ;
    {.virtualKey = 0xDE, .scanCode = 0x28, .extended = 0, .evdev = KEY_APOSTROPHE},  // 55 '
    {.virtualKey = 0xC0, .scanCode = 0x29, .extended = 0, .evdev = KEY_GRAVE},  // 56 `
    {.virtualKey = 0xBC, .scanCode = 0x33, .extended = 0, .evdev = KEY_COMMA},  // 57 <
    {.virtualKey = 0xBE, .scanCode = 0x34, .extended = 0, .evdev = KEY_DOT},  // 58 .
    {.virtualKey = 0xBF, .scanCode = 0x35, .extended = 0, .evdev = KEY_SLASH},  // 59 /
    {.virtualKey = 0x14, .scanCode = 0x3A, .extended = 0, .evdev = KEY_CAPSLOCK},  // 60 Caplk
    {.virtualKey = 0x70, .scanCode = 0x3B, .extended = 0, .evdev = KEY_F1},  // 61 F1
    {.virtualKey = 0x71, .scanCode = 0x3C, .extended = 0, .evdev = KEY_F2},  // 62 F2
    {.virtualKey = 0x72, .scanCode = 0x3D, .extended = 0, .evdev = KEY_F3},  // 63 F3
    {.virtualKey = 0x73, .scanCode = 0x3E, .extended = 0, .evdev = KEY_F4},  // 64 F4
    {.virtualKey = 0x74, .scanCode = 0x3F, .extended = 0, .evdev = KEY_F5},  // 65 F5
    {.virtualKey = 0x75, .scanCode = 0x40, .extended = 0, .evdev = KEY_F6},  // 66 F6
    {.virtualKey = 0x76, .scanCode = 0x41, .extended = 0, .evdev = KEY_F7},  // 67 F7
    {.virtualKey = 0x77, .scanCode = 0x42, .extended = 0, .evdev = KEY_F8},  // 68 F8
    {.virtualKey = 0x78, .scanCode = 0x43, .extended = 0, .evdev = KEY_F9},  // 69 F9
    {.virtualKey = 0x79, .scanCode = 0x44, .extended = 0, .evdev = KEY_F10},  // 70 F10
    {.virtualKey = 0x7A, .scanCode = 0x57, .extended = 0, .evdev = KEY_F11},  // 71 F11
    {.virtualKey = 0x7B, .scanCode = 0x58, .extended = 0, .evdev = KEY_F12},  // 72 F12
    {.virtualKey = 0x2C, .scanCode = 0x37, .extended = 1, .evdev = KEY_SYSRQ},  // 73 Print Scr
    {.virtualKey = 0x91, .scanCode = 0x46, .extended = 0, .evdev = KEY_SCROLLLOCK},  // 74 Scroll Lock
    {.virtualKey = 0x13, .scanCode = 0x45, .extended = 0, .evdev = KEY_PAUSE},  // 75 Pause
    {.virtualKey = 0x2D, .scanCode = 0x52, .extended = 1, .evdev = KEY_INSERT},  // 76 Insert
    {.virtualKey = 0x24, .scanCode = 0x47, .extended = 1, .evdev = KEY_HOME},  // 77 Home
    {.virtualKey = 0x21, .scanCode = 0x49, .extended = 1, .evdev = KEY_PAGEUP},  // 78 Page Up
    {.virtualKey = 0x2E, .scanCode = 0x53, .extended = 1, .evdev = KEY_DELETE},  // 79 Delete
    {.virtualKey = 0x23, .scanCode = 0x4F, .extended = 1, .evdev = KEY_END},  // 80 End
    {.virtualKey = 0x22, .scanCode = 0x51, .extended = 1, .evdev = KEY_PAGEDOWN},  // 81 Page Down
    {.virtualKey = 0x27, .scanCode = 0x4D, .extended = 1, .evdev = KEY_RIGHT},  // 82 Right
    {.virtualKey = 0x25, .scanCode = 0x4B, .extended = 1, .evdev = KEY_LEFT},  // 83 Left
    {.virtualKey = 0x28, .scanCode = 0x50, .extended = 1, .evdev = KEY_DOWN},  // 84 Down
    {.virtualKey = 0x26, .scanCode = 0x48, .extended = 1, .evdev = KEY_UP},  // 85 Up
    {.virtualKey = 0x90, .scanCode = 0x45, .extended = 1, .evdev = KEY_NUMLOCK},  // 86 Num Lock
    {.virtualKey = 0x6F, .scanCode = 0x35, .extended = 1, .evdev = KEY_KPSLASH},  // 87 Num /
    {.virtualKey = 0x6A, .scanCode = 0x37, .extended = 0, .evdev = KEY_KPASTERISK},  // 88 Num *
    {.virtualKey = 0x6D, .scanCode = 0x4A, .extended = 0, .evdev = KEY_KPMINUS},  // 89 Num -
    {.virtualKey = 0x6B, .scanCode = 0x4E, .extended = 0, .evdev = KEY_KPPLUS},  // 90 Num +
    {.virtualKey = 0x101, .scanCode = 0x1C, .extended = 1, .evdev = KEY_KPENTER},  // 91 Num Enter
    {.virtualKey = 0x61, .scanCode = 0x4F, .extended = 0, .evdev = KEY_KP1},  // 92 Num 1
    {.virtualKey = 0x62, .scanCode = 0x50, .extended = 0, .evdev = KEY_KP2},  // 93 Num 2
    {.virtualKey = 0x63, .scanCode = 0x51, .extended = 0, .evdev = KEY_KP3},  // 94 Num 3
    {.virtualKey = 0x64, .scanCode = 0x4B, .extended = 0, .evdev = KEY_KP4},  // 95 Num 4
    {.virtualKey = 0x65, .scanCode = 0x4C, .extended = 0, .evdev = KEY_KP5},  // 96 Num 5
    {.virtualKey = 0x66, .scanCode = 0x4D, .extended = 0, .evdev = KEY_KP6},  // 97 Num 6
    {.virtualKey = 0x67, .scanCode = 0x47, .extended = 0, .evdev = KEY_KP7},  // 98 Num 7
    {.virtualKey = 0x68, .scanCode = 0x48, .extended = 0, .evdev = KEY_KP8},  // 99 Num 8
    {.virtualKey = 0x69, .scanCode = 0x49, .extended = 0, .evdev = KEY_KP9},  // 100 Num 9
    {.virtualKey = 0x60, .scanCode = 0x52, .extended = 0, .evdev = KEY_KP0},  // 101 Num 0
    {.virtualKey = 0x6E, .scanCode = 0x53, .extended = 0, .evdev = KEY_KPDOT},  // 102 Decimal
    {.virtualKey = 0x5D, .scanCode = 0x5D, .extended = 1, .evdev = KEY_COMPOSE},  // 103 App
    {.virtualKey = 0xE2, .scanCode = 0x56, .extended = 0, .evdev = KEY_102ND},  // 104 K45
    {.virtualKey = 0xC1, .scanCode = 0x73, .extended = 0, .evdev = KEY_RO},  // 105 K56
    {.virtualKey = 0xFF, .scanCode = 0x7D, .extended = 0, .evdev = KEY_YEN},  // 106 K14
    {.virtualKey = 0xC2, .scanCode = 0x7E, .extended = 0, .evdev = KEY_KPCOMMA},  // 107 K107
    {.virtualKey = 0xEB, .scanCode = 0x7B, .extended = 0, .evdev = KEY_MUHENKAN},  // 108 K131
    {.virtualKey = 0xFF, .scanCode = 0x79, .extended = 0, .evdev = KEY_HENKAN},  // 109 K132
    {.virtualKey = 0xFF, .scanCode = 0x70, .extended = 0, .evdev = KEY_KATAKANAHIRAGANA},  // 110 K133
    {.virtualKey = 0xE9, .scanCode = 0x71, .extended = 0, .evdev = KEY_HANJA},  // 111 K150
    {.virtualKey = 0xFF, .scanCode = 0x72, .extended = 0, .evdev = KEY_HANGEUL},  // 112 K151
};
// This holds only if kScanCodeRows is 113. Scan codes repeat: 0x1D is both Ctrl keys, 0x1C is
// Enter and Num Enter, 0x37 is Print Scr and Num *, and 0x45 is Pause and Num Lock. Only the
// extended flag tells each pair apart, so FindScanCodeRow must compare both fields.
static_assert(std::size(kScanCodeTable) == kScanCodeRows);

// The table has 126 entries by position. Position 0 is Usage(0x29), 58 is Usage(0x04), 74 is
// Modifier(0x02), and 96 is {0xA0, 0x01, 0x00}. Positions 106..110 hold the five 0xD0 0xA2 codes,
// and 104 and 115..125 hold Usage(0x00). Positions differ from kKeyTable rows, so the two index
// spaces are not interchangeable.
constexpr KeyCode kLayoutKeyTable[] = {
    Usage(0x29), Usage(0x3A), Usage(0x3B), Usage(0x3C), Usage(0x3D),  // 0
    Usage(0x3E), Usage(0x3F), Usage(0x40), Usage(0x41), Usage(0x42),  // 5
    Usage(0x43), Usage(0x44), Usage(0x45), Usage(0x46), Usage(0x47),  // 10
    Usage(0x48), Usage(0x35), Usage(0x1E), Usage(0x1F), Usage(0x20),  // 15
    Usage(0x21), Usage(0x22), Usage(0x23), Usage(0x24), Usage(0x25),  // 20
    Usage(0x26), Usage(0x27), Usage(0x2D), Usage(0x2E), Usage(0x2A),  // 25
    Usage(0x49), Usage(0x4A), Usage(0x4B), Usage(0x53), Usage(0x54),  // 30
    Usage(0x55), Usage(0x56), Usage(0x2B), Usage(0x14), Usage(0x1A),  // 35
    Usage(0x08), Usage(0x15), Usage(0x17), Usage(0x1C), Usage(0x18),  // 40
    Usage(0x0C), Usage(0x12), Usage(0x13), Usage(0x2F), Usage(0x30),  // 45
    Usage(0x31), Usage(0x4C), Usage(0x4D), Usage(0x4E), Usage(0x5F),  // 50
    Usage(0x60), Usage(0x61), Usage(0x39), Usage(0x04), Usage(0x16),  // 55
    Usage(0x07), Usage(0x09), Usage(0x0A), Usage(0x0B), Usage(0x0D),  // 60
    Usage(0x0E), Usage(0x0F), Usage(0x33), Usage(0x34), Usage(0x28),  // 65
    Usage(0x5C), Usage(0x5D), Usage(0x5E), Usage(0x57), Modifier(0x02),  // 70
    Usage(0x1D), Usage(0x1B), Usage(0x06), Usage(0x19), Usage(0x05),  // 75
    Usage(0x11), Usage(0x10), Usage(0x36), Usage(0x37), Usage(0x38),  // 80
    Modifier(0x20), Usage(0x52), Usage(0x59), Usage(0x5A), Usage(0x5B),  // 85
    Usage(0x58), Modifier(0x01), Modifier(0x08), Modifier(0x04), Usage(0x2C),  // 90
    Modifier(0x40), {0xA0, 0x01, 0x00}, Usage(0x65), Modifier(0x10), Usage(0x50),  // 95
    Usage(0x51), Usage(0x4F), Usage(0x62), Usage(0x63), Usage(0x00),  // 100
    Modifier(0x80), {0xD0, 0xA2, 0x01}, {0xD0, 0xA2, 0x02}, {0xD0, 0xA2, 0x03}, {0xD0, 0xA2, 0x04},  // 105
    {0xD0, 0xA2, 0x05}, Usage(0x87), Usage(0x89), Usage(0x64), Usage(0x85),  // 110
    Usage(0x00), Usage(0x00), Usage(0x00), Usage(0x00), Usage(0x00),  // 115
    Usage(0x00), Usage(0x00), Usage(0x00), Usage(0x00), Usage(0x00),  // 120
    Usage(0x00),  // 125
};
// clang-format on
static_assert(std::size(kLayoutKeyTable) == kLayoutKeys);

}  // namespace

// Each accessor returns a read-only span over a constexpr array with static storage. The view
// stays valid for the whole run and carries its length: 142, 113 and 126 entries.
std::span<const KeyTableRow> KeyTable() { return kKeyTable; }
std::span<const ScanCodeRow> ScanCodeTable() { return kScanCodeTable; }
std::span<const KeyCode> LayoutKeyTable() { return kLayoutKeyTable; }

// Compares all three bytes through KeyCode's defaulted ==. Consumer(0x00CD) gives row 116 and
// Usage(0x04) gives row 8. A code with both modifier bits and a usage, such as Keyboard(0x01,
// 0x04), matches no row, because modifier rows have usage 0 and usage rows have p1 0.
std::optional<int> FindKeyTableRow(KeyCode code) {
  // The scan runs in row order over all 142 rows and stops at the first match.
  for (int row = 0; row < kKeyTableRows; ++row) {
    if (kKeyTable[row].code == code) return row;
  }
  // Returned for any code outside the table, including {0, 0, 0}, since no row is all zero.
  return std::nullopt;
}

// Example: (0x1D, false) gives row 0 and (0x1D, true) gives row 4. Likewise (0x45, false) gives 75
// and (0x45, true) gives 86.
std::optional<int> FindScanCodeRow(uint8_t scanCode, bool extended) {
  for (int row = 0; row < kScanCodeRows; ++row) {
    // The extended field holds 0 or 1. Comparing it with != 0 turns it into a bool, so any
    // non-zero value counts as set.
    if (kScanCodeTable[row].scanCode == scanCode && (kScanCodeTable[row].extended != 0) == extended) return row;
  }
  // Returned when the scan code and flag pair is absent: (0x01, true) has no row, because 0x01 is
  // listed only without the flag.
  return std::nullopt;
}

// Maps an evdev key to its row: KEY_ENTER gives 44 and KEY_KPENTER gives 91.
std::optional<int> FindEvdevRow(int evdev) {
  // Zero and negative values are rejected first. EvdevOfRow returns 0 for rows it cannot map, so
  // that 0 never maps back to a row.
  if (evdev <= 0) return std::nullopt;
  for (int row = 0; row < kScanCodeRows; ++row) {
    if (kScanCodeTable[row].evdev == evdev) return row;
  }
  // Also returned for evdev keys that no row lists, such as KEY_F13.
  return std::nullopt;
}

// The inverse of FindEvdevRow for rows 0..112: EvdevOfRow(4) is KEY_RIGHTCTRL. Any other row gives
// 0, including -1 and kKeyTable rows 113..141, which have no scan-code row (EvdevOfRow(120) is 0).
int EvdevOfRow(int row) { return row >= 0 && row < kScanCodeRows ? kScanCodeTable[row].evdev : 0; }

// Compares p1 and p2 only; the type byte is never read. Usage(0x04) gives position 58, where
// FindKeyTableRow gives row 8 for the same code. Consumer(0x00CD) has p1 0xCD and p2 0x00, which
// no position holds, so it gives std::nullopt.
std::optional<int> FindLayoutKey(KeyCode code) {
  for (int key = 0; key < kLayoutKeys; ++key) {
    // The first match wins. A search for p1 0 and p2 0 stops at 104, before the Usage(0x00)
    // entries at 115..125.
    if (kLayoutKeyTable[key].p1 == code.p1 && kLayoutKeyTable[key].p2 == code.p2) return key;
  }
  // Returned when no position holds that p1 and p2 pair.
  return std::nullopt;
}

}  // namespace koru::keys
