// The PC the program runs on: text screen, keyboard and function-key bindings, line input,
// printer, graphics, clock and equipment byte. Files are in console/files.h; failures in errors.h.
//
// Every operation changes the machine's model in memory (machine.h); the back-end in use shows
// it and delivers the keys. Rows and columns count from 1. Texts are bytes of code page 437.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/pc/errors.h"
#include "console/pc/numbers.h"
#include "console/pc/print_item.h"

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kKeep = -1;  // leave this value of a statement unchanged

// ---------------------------------------------------------------------------------------------
// Text screen

enum class Cursor { kKeep, kHide, kShow };

// SCREEN 0: text mode with the colour signal on or off. Changing the mode (from graphics, or the
// colour signal) clears the screen.
void TextMode(bool colour_signal);
// WIDTH: 40 or 80 columns (anything else is error 5). Changing the width clears the screen.
void Width(int columns);
int Columns();
// COLOR: foreground 0-31 (16-31 blink), background 0-7, border 0-15; kKeep leaves one as it is.
// A value out of range is error 5. In graphics mode use GraphicsColor.
void Color(int foreground, int background = kKeep, int border = kKeep);
// CLS: every cell blank in the current colours, cursor to row 1, column 1.
void Cls();
// LOCATE: place the cursor, show or hide it; each part optional. Out of range is error 5.
void Locate(int row = kKeep, int column = kKeep, Cursor cursor = Cursor::kKeep);
int CursorRow();     // CSRLIN
int CursorColumn();  // POS(0)

// PRINT: the items by the PC's print rules (see print_formatter.h). Print() alone ends a line.
void PrintItems(std::initializer_list<PrintItem> items);
template <class... Items>
void Print(const Items&... items) {
  PrintItems({PrintItem(items)...});
}

// ---------------------------------------------------------------------------------------------
// Keyboard

// A key as the poll returns it: "" for none, one byte, or two bytes: NUL and the scan code.
using Key = std::string;

inline constexpr int kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
                     kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83,
                     kScanF11 = 133, kScanF12 = 134;
constexpr int ScanOfF(int n) { return n <= 10 ? 58 + n : 122 + n; }  // F1 59 ... F10 68
inline Key Extended(int scan) { return Key{'\0', static_cast<char>(scan)}; }
inline Key FKey(int n) { return Extended(ScanOfF(n)); }

// INKEY$: returns at once. An enabled bound function key never arrives here: it is remembered
// as fired (RunFiredBinding). F12 never arrives either: the console prints the screen.
Key Inkey();

// ON KEY(n) GOSUB: binds F1-F10 to a function; a new binding replaces the old one.
void KeyBind(int n, std::function<void()> function);
// KEY(n) ON / KEY(n) OFF. A disabled key reaches Inkey as NUL plus its scan code.
void KeyOn(int n);
void KeyOff(int n);
// Runs the function of a binding that fired since the last call, if any, and says whether one
// ran. Waiting loops call it between two polls: do { Inkey(); } while (!RunFiredBinding());
bool RunFiredBinding();

// BEEP.
void Beep();

// ---------------------------------------------------------------------------------------------
// Line input (edited on the screen from the cursor; the line ends when Enter is pressed)

// LINE INPUT [prompt;] a$ — the whole line as typed, no "? ".
std::string LineInput(std::string_view prompt = {});
// INPUT "prompt"; a$ (question_mark true: the prompt is followed by "? ") or
// INPUT "prompt", a$ (no "? "). One item: blanks around it dropped, double quotes delimit it.
// A comma or a second item prints "?Redo from start" and asks again.
std::string InputText(std::string_view prompt, bool question_mark);
// The same for a number item: an answer that is not a number is also asked again. An empty
// answer gives 0.
double InputNumber(std::string_view prompt, bool question_mark);

// ---------------------------------------------------------------------------------------------
// Printer: LPRINT, the same print rules on 80-column lines. LPrint("\f") ejects the page.

void LPrintItems(std::initializer_list<PrintItem> items);
template <class... Items>
void LPrint(const Items&... items) {
  LPrintItems({PrintItem(items)...});
}

// ---------------------------------------------------------------------------------------------
// Graphics: SCREEN 1, 320 x 200 points, four colours, text in 40 columns by 25 rows.

void GraphicsMode();                                      // clears the screen
void GraphicsColor(int background, int palette = kKeep);  // COLOR in graphics mode
// LINE (x1,y1)-(x2,y2),colour and LINE ...,colour,BF (a filled box). Colour 0-3. Points
// outside the screen are clipped.
void Line(int x1, int y1, int x2, int y2, int colour);
void Box(int x1, int y1, int x2, int y2, int colour);

// ---------------------------------------------------------------------------------------------
// Clock and equipment

// The years the PC clock holds.
inline constexpr int kFirstClockYear = 1980, kLastClockYear = 2099;
// Whether `text` is exactly MM-DD-YYYY, a real calendar day in a year the clock holds.
bool IsClockDate(std::string_view text);
// Whether `year` is four digits naming a year the clock holds.
bool IsClockYear(std::string_view year);
// DATE$: "MM-DD-YYYY". A system date the PC clock cannot hold is error 5.
std::string Date();
void SetDate(std::string_view date);  // DATE$ = "MM-DD-YYYY"; an impossible date is error 5
int EquipmentByte();                  // PEEK(&H410)

}  // namespace console
