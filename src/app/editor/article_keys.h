// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

class QKeyEvent;

// Windows virtual-key codes: the editor's key rule is stated in them.
namespace VirtualKey {
inline constexpr int None = 0;
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Clear = 12;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18; // Alt
inline constexpr int Pause = 19;
inline constexpr int Capital = 20; // Caps Lock
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Prior = 33; // Page Up
inline constexpr int Next = 34; // Page Down
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Select = 41;
inline constexpr int Print = 42;
inline constexpr int Execute = 43;
inline constexpr int Snapshot = 44; // Print Screen
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int Help = 47;
inline constexpr int Digit0 = 48;
inline constexpr int LetterA = 65;
inline constexpr int LeftWindows = 91;
inline constexpr int RightWindows = 92;
inline constexpr int Apps = 93; // the context-menu key
inline constexpr int Sleep = 95;
inline constexpr int Numpad0 = 96;
inline constexpr int Multiply = 106;
inline constexpr int Add = 107;
inline constexpr int Subtract = 109;
inline constexpr int Decimal = 110;
inline constexpr int Divide = 111;
inline constexpr int F1 = 112;
inline constexpr int F10 = 121;
inline constexpr int NumLock = 144;
inline constexpr int Scroll = 145; // Scroll Lock
inline constexpr int Oem1 = 186; // ;:
inline constexpr int OemPlus = 187;
inline constexpr int OemComma = 188;
inline constexpr int OemMinus = 189;
inline constexpr int OemPeriod = 190;
inline constexpr int Oem2 = 191; // /?
inline constexpr int Oem3 = 192; // `~
inline constexpr int Oem4 = 219; // [{
inline constexpr int Oem5 = 220; // \|
inline constexpr int Oem6 = 221; // ]}
inline constexpr int Oem7 = 222; // '"
inline constexpr int Oem8 = 223; // any other character key of a national layout
inline constexpr int Packet = 231; // a character with no key of its own
} // namespace VirtualKey

// The virtual-key code a Windows keyboard would report for the key of event. Character keys
// report their unshifted key (Shift+1 is the key "1", 49), as Windows does.
int VirtualKeyCode(const QKeyEvent& event);

// The modifiers the key rule looks at: Shift, Ctrl, Alt and the Windows key.
Qt::KeyboardModifiers RuleModifiers(Qt::KeyboardModifiers modifiers);

enum class TArticleKeyAction {
    None,
    CleanClipboard, // clean the clipboard's text; the editor then pastes as usual
    // To the tree when the editor takes Tab, else a tab character: handled here either way, as
    // Qt's editor inserts nothing for Ctrl+Tab.
    CtrlTab,
    ContextMenu, // the article's context menu at (50, 100) from the editor's top-left
    ScrollLineUp, // the view moves, the caret stays; the key goes on to the editor
    ScrollLineDown,
};

enum class TArticleKeyMarks {
    No,
    Yes,
    // Ctrl+Tab changes the text only when plain Tab switches panes.
    UnlessTabsAllowed,
};

// One row of the key rule; the first row that matches a key applies.
struct TArticleKeyRule
{
    // A virtual-key code, or one of the two classes below.
    int Key;
    // Modifiers that must be held; with ModifiersOnly, no others may be.
    Qt::KeyboardModifiers Modifiers;
    bool ModifiersOnly;
    TArticleKeyAction Action;
    bool Consumed;
    TArticleKeyMarks Marks;
};

inline constexpr int kPrintingKeys = -1; // 48 and up, Backspace, Tab, Enter, Space, Delete
inline constexpr int kAnyKey = -2;

const TArticleKeyRule& ArticleKeyRule(int virtualKey, Qt::KeyboardModifiers modifiers);
