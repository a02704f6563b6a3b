// The PC's print rules, shared by the screen (PRINT) and the printer (LPRINT): the devices
// differ only in width and in what a byte does.
//
// - A text or number item that does not fit in the rest of the line starts a new line first,
//   unless the cursor is in column 1; longer items wrap on the device.
// - Tab(n) starts a new line when the cursor is past n, then pads with blanks up to n.
// - Zone pads to the next 14-column zone start right of the cursor, or starts a new line when no
//   zone start is left within the width. Padding never starts a new line by itself.
// - A print ends the line unless its last item is Zone or Stay.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "console/pc/print_item.h"

namespace console {

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  virtual int Width() const = 0;
  virtual int Column() const = 0;  // 1 to Width()
  // One byte of an item or a padding blank, by the device's character rules.
  virtual void Write(std::uint8_t byte) = 0;
  virtual void LineEnd() = 0;
  // Around the bytes of one text or number item.
  virtual void BeginItem() {}
  virtual void EndItem() {}
};

void PrintOn(PrintDevice& device, std::initializer_list<PrintItem> items);

// The bytes a text, number or Using item prints ("" for the other kinds).
std::string ItemText(const PrintItem& item);

}  // namespace console
