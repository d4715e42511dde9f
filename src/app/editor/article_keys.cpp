// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editor/article_keys.h"

#include <QKeyEvent>

#include <iterator>

namespace {

using namespace VirtualKey;

// Keys without a character of their own.
int FunctionKeyCode(int key)
{
    // Zero is the result for a key that isn't listed, and VirtualKeyCode reads it as "go on to the
    // next test". Qt reports Shift+Tab as Key_Backtab, so both names must give Tab for the rule
    // table to see one key.
    switch (key) {
    case Qt::Key_Backspace:
        return Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return Tab;
    case Qt::Key_Clear:
        return Clear;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Return;
    case Qt::Key_Shift:
        return Shift;
    case Qt::Key_Control:
        return Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return Menu;
    case Qt::Key_Pause:
        return Pause;
    case Qt::Key_CapsLock:
        return Capital;
    case Qt::Key_Escape:
        return Escape;
    case Qt::Key_PageUp:
        return Prior;
    case Qt::Key_PageDown:
        return Next;
    case Qt::Key_End:
        return End;
    case Qt::Key_Home:
        return Home;
    case Qt::Key_Left:
        return Left;
    case Qt::Key_Up:
        return Up;
    case Qt::Key_Right:
        return Right;
    case Qt::Key_Down:
        return Down;
    case Qt::Key_Select:
        return Select;
    case Qt::Key_Printer:
        return Print;
    case Qt::Key_Execute:
        return Execute;
    case Qt::Key_Print:
    case Qt::Key_SysReq:
        return Snapshot;
    case Qt::Key_Insert:
        return Insert;
    case Qt::Key_Delete:
        return Delete;
    case Qt::Key_Help:
        return Help;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return LeftWindows;
    case Qt::Key_Super_R:
        return RightWindows;
    case Qt::Key_Menu:
        return Apps;
    case Qt::Key_Sleep:
        return Sleep;
    case Qt::Key_NumLock:
        return NumLock;
    case Qt::Key_ScrollLock:
        return Scroll;
    case Qt::Key_Back:
        // The codes from here down have no names in VirtualKey. All are above Digit0, so
        // IsPrintingKey accepts them.
        return 166;
    case Qt::Key_Forward:
        return 167;
    case Qt::Key_Refresh:
        return 168;
    case Qt::Key_Stop:
        return 169;
    case Qt::Key_Search:
        return 170;
    case Qt::Key_Favorites:
        return 171;
    case Qt::Key_HomePage:
        return 172;
    case Qt::Key_VolumeMute:
        return 173;
    case Qt::Key_VolumeDown:
        return 174;
    case Qt::Key_VolumeUp:
        return 175;
    case Qt::Key_MediaNext:
        return 176;
    case Qt::Key_MediaPrevious:
        return 177;
    case Qt::Key_MediaStop:
        return 178;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        return 179;
    case Qt::Key_LaunchMail:
        return 180;
    case Qt::Key_LaunchMedia:
        return 181;
    case Qt::Key_Launch0:
        return 182;
    case Qt::Key_Launch1:
        return 183;
    default:
        return None;
    }
}

// Asked only for keys that carry the keypad modifier, because the same characters on the main
// block have other codes: "+" is 107 here and 187 in CharacterKeyCode. Keypad Enter and the keypad
// arrows give None and are found by FunctionKeyCode afterwards.
int KeypadOperatorCode(int key)
{
    switch (key) {
    case Qt::Key_Asterisk:
        return Multiply;
    case Qt::Key_Plus:
        return Add;
    case Qt::Key_Minus:
        return Subtract;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return Decimal;
    case Qt::Key_Slash:
        return Divide;
    default:
        return None;
    }
}

// A character key other than a letter or digit, by its place on a US keyboard; a shifted digit
// is its digit's key.
int CharacterKeyCode(int key)
{
    // Never answers None: a character not listed becomes Oem8, so the caller can return the result
    // untested. Both characters of a key share one code, as "=" and "+" do with 187.
    switch (key) {
    case ' ':
        return Space;
    case ')':
        return Digit0;
    case '!':
        return Digit0 + 1;
    case '@':
        return Digit0 + 2;
    case '#':
        return Digit0 + 3;
    case '$':
        return Digit0 + 4;
    case '%':
        return Digit0 + 5;
    case '^':
        return Digit0 + 6;
    case '&':
        return Digit0 + 7;
    case '*':
        return Digit0 + 8;
    case '(':
        return Digit0 + 9;
    case ';':
    case ':':
        return Oem1;
    case '=':
    case '+':
        return OemPlus;
    case ',':
    case '<':
        return OemComma;
    case '-':
    case '_':
        return OemMinus;
    case '.':
    case '>':
        return OemPeriod;
    case '/':
    case '?':
        return Oem2;
    case '`':
    case '~':
        return Oem3;
    case '[':
    case '{':
        return Oem4;
    case '\\':
    case '|':
        return Oem5;
    case ']':
    case '}':
        return Oem6;
    case '\'':
    case '"':
        return Oem7;
    default:
        return Oem8;
    }
}

// A range test that relies on Qt numbering its dead keys in one run between these two.
bool IsDeadKey(int key)
{
    return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
}

// Wider than keys that type: with everything from 48 up, F1 (112) and Num Lock (144) pass too. The
// arrows (37 to 40) and Insert (45) don't.
bool IsPrintingKey(int virtualKey)
{
    return virtualKey >= Digit0 || virtualKey == Back || virtualKey == Tab || virtualKey == Return
        || virtualKey == Space || virtualKey == Delete;
}

using Action = TArticleKeyAction;
using Marks = TArticleKeyMarks;

// Key, modifiers held, no others allowed, action, consumed, marks.
constexpr TArticleKeyRule kArticleKeyRules[] = {
    { Insert, Qt::ShiftModifier, false, Action::CleanClipboard, false, Marks::Yes },
    { Tab, Qt::ControlModifier, true, Action::CtrlTab, true, Marks::UnlessTabsAllowed },
    { F10, Qt::ShiftModifier, true, Action::ContextMenu, true, Marks::No },
    { Up, Qt::ControlModifier, true, Action::ScrollLineUp, false, Marks::No },
    { Down, Qt::ControlModifier, true, Action::ScrollLineDown, false, Marks::No },
    { kPrintingKeys, {}, false, Action::None, false, Marks::Yes },
    { kAnyKey, {}, false, Action::None, false, Marks::No },
};

bool Matches(const TArticleKeyRule& rule, int virtualKey, Qt::KeyboardModifiers held)
{
    // The two class values are negative and key codes are not, so a class can't be mistaken for a
    // key.
    const bool keyMatches = rule.Key == kAnyKey
        || (rule.Key == kPrintingKeys ? IsPrintingKey(virtualKey) : rule.Key == virtualKey);
    if (!keyMatches)
        return false;
    // With ModifiersOnly, Ctrl+Shift+Tab misses the Ctrl+Tab row and falls to the printing row.
    // Without it, extra modifiers are let through: Ctrl+Shift+Insert still matches the
    // Shift+Insert row, and a row with no modifiers matches whatever is held.
    return rule.ModifiersOnly ? held == rule.Modifiers : (held & rule.Modifiers) == rule.Modifiers;
}

} // namespace

int VirtualKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // Key_5 gives 96 + 5 = 101 on the keypad and 48 + 5 = 53 on the main block.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? Numpad0 : Digit0) + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return LetterA + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return F1 + (key - Qt::Key_F1);
    // Must come before the character test below, which would turn the keypad's "*" into the digit
    // key 8 (56) instead of Multiply (106).
    if (keypad) {
        if (const int code = KeypadOperatorCode(key))
            return code;
    }
    if (const int code = FunctionKeyCode(key))
        return code;
    // Qt names a character key by its character.
    if (key >= Qt::Key_Space && key < Qt::Key_Escape)
        return CharacterKeyCode(key);
    if (IsDeadKey(key))
        return Oem8;
    // A key Qt does not know that still types something, as an input method may send.
    const QString text = event.text();
    // Control characters are left out. A character beyond the 16-bit range starts with a surrogate
    // half, which isPrint refuses, hence the second test.
    if (!text.isEmpty() && (text.front().isPrint() || text.front().isSurrogate()))
        return Packet;
    // None matches only the kAnyKey row, so such a key is neither consumed nor marked.
    return None;
}

Qt::KeyboardModifiers RuleModifiers(Qt::KeyboardModifiers modifiers)
{
    // Qt also flags keypad keys as a modifier. Left in, that flag would make the exact comparison
    // in Matches fail, for example for Ctrl with a keypad arrow.
    return modifiers
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// The reference is to a row of the constant table, so it stays valid. Row order matters: Tab is
// also a printing key, so the Ctrl+Tab row has to stand above the kPrintingKeys row.
const TArticleKeyRule& ArticleKeyRule(int virtualKey, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = RuleModifiers(modifiers);
    for (const TArticleKeyRule& rule : kArticleKeyRules) {
        if (Matches(rule, virtualKey, held))
            return rule;
    }
    // The last row accepts any key with any modifiers, so the loop has already returned by here. A
    // new row belongs above it, since nothing after it would be reached.
    return *std::prev(std::end(kArticleKeyRules));
}
