// The print rules shared by PRINT and LPRINT.
#include "console/pc/print_formatter.h"

#include "console/pc/numbers.h"

namespace console {
namespace {

// Lays out print items on a device that knows its own width and column. PrintOn takes the items in
// order, turns tabs and zones into blanks or line ends, and sends text and numbers as the bytes of
// ItemText. No column is kept here: the device is asked afresh for each item, since writing moves
// its cursor.
constexpr int kZoneWidth = 14;

void PrintText(PrintDevice& device, const std::string& text) {
  // Counts the cursor's own cell: at column 71 of 80, ten bytes still fit.
  const int rest = device.Width() - device.Column() + 1;
  if (device.Column() != 1 && static_cast<int>(text.size()) > rest) device.LineEnd();
  device.BeginItem();
  for (char c : text) device.Write(static_cast<std::uint8_t>(c));
  device.EndItem();
}

void PrintTab(PrintDevice& device, long long column) {
  const int width = device.Width();
  // The PC takes a column beyond the width modulo the width, and one below 1 as 1.
  int target = column < 1 ? 1 : static_cast<int>((column - 1) % width) + 1;
  if (device.Column() > target) device.LineEnd();
  // Counted once, after any line end, because each blank moves the column.
  for (int n = target - device.Column(); n > 0; --n) device.Write(' ');
}

void PrintZone(PrintDevice& device) {
  // Columns 1 to 14 give 15; column 71 of 80 gives 85, so the line ends instead.
  const int next = ((device.Column() - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  if (next > device.Width()) {
    device.LineEnd();
    return;
  }
  for (int n = next - device.Column(); n > 0; --n) device.Write(' ');
}

}  // namespace

std::string ItemText(const PrintItem& item) {
  switch (item.kind()) {
    case PrintItem::Kind::kText:
      return std::string(item.text());
    case PrintItem::Kind::kInteger:
      return PrintForm(item.integer());
    case PrintItem::Kind::kSingle:
      return PrintForm(item.single());
    case PrintItem::Kind::kUsing:
      return UsingForm(item.text(), item.real());
    default:
      return {};
  }
}

void PrintOn(PrintDevice& device, std::initializer_list<PrintItem> items) {
  // An empty list leaves this true and prints a bare line end.
  bool end_line = true;
  for (const PrintItem& item : items) {
    end_line = true;
    switch (item.kind()) {
      case PrintItem::Kind::kTab:
        PrintTab(device, item.integer());
        break;
      case PrintItem::Kind::kZone:
        PrintZone(device);
        end_line = false;
        break;
      case PrintItem::Kind::kStay:
        end_line = false;
        break;
      default:
        PrintText(device, ItemText(item));
        break;
    }
  }
  if (end_line) device.LineEnd();
}

}  // namespace console
