// The print formatter, any items on a device of any width, on the screen and on the printer;
// the PC number reader's partner forms are in numbers_fuzz.
//
// An item that fits a line is never split unless it starts in column 1; a tab lands on its
// column (beyond the width taken modulo the width, below 1 as 1); a zone separator lands on a
// zone start; the cursor never leaves the device; the printer's lines are at most 80 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/pc/console.h"
#include "console/pc/print_formatter.h"
#include "tests/fuzz/harness.h"

namespace {

using console::PrintItem;

// A device of any width whose every byte is a glyph; it wraps after its last column.
class ModelDevice : public console::PrintDevice {
 public:
  explicit ModelDevice(int width) : width_(width) {}
  int Width() const override { return width_; }
  int Column() const override { return column_; }
  void Write(std::uint8_t) override {
    fuzz::Require(++writes_ < 10'000'000, "the formatter writes without end");
    just_wrapped_ = false;
    if (++column_ > width_) {
      column_ = 1;
      just_wrapped_ = true;
    }
  }
  void LineEnd() override {
    if (!just_wrapped_) column_ = 1;
    just_wrapped_ = false;
  }
  void BeginItem() override { item_column_ = column_; }
  void EndItem() override { ended_item_ = true; }

  int item_column_ = 0;
  bool ended_item_ = false;

 private:
  int width_;
  int column_ = 1;
  bool just_wrapped_ = false;
  long writes_ = 0;
};

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool done() const { return at >= size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  template <class T>
  T Value() {
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    for (auto& b : bytes) b = Byte();
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
};

struct Item {
  enum Kind { kText, kWhole, kSingle, kTab, kZone, kStay, kUsing } kind;
  std::string text;
  long long whole = 0;
  float single = 0;
  double real = 0;
  PrintItem AsPrintItem() const {
    switch (kind) {
      case kText:
        return PrintItem(text);
      case kWhole:
        return PrintItem(whole);
      case kSingle:
        return PrintItem(single);
      case kTab:
        return PrintItem(console::Tab{static_cast<int>(whole)});
      case kZone:
        return PrintItem(console::kZone);
      case kStay:
        return PrintItem(console::kStay);
      case kUsing:
        return PrintItem(console::Using{text, real});
    }
    return PrintItem(console::kStay);
  }
};

// One PRINT statement's items; the statement ends at byte 7 or at the end of the input.
std::vector<Item> Statement(Reader& in) {
  std::vector<Item> items;
  while (!in.done() && items.size() < 16) {
    Item item{};
    switch (in.Byte() % 8) {
      case 0: {
        item.kind = Item::kText;
        const int length = in.Byte() % 100;
        for (int i = 0; i < length && !in.done(); ++i) item.text += static_cast<char>(in.Byte());
        break;
      }
      case 1:
        item.kind = Item::kWhole;
        item.whole = in.Value<long long>();
        break;
      case 2:
        item.kind = Item::kSingle;
        item.single = in.Value<float>();
        break;
      case 3:
        item.kind = Item::kTab;
        item.whole = in.Value<std::int16_t>();
        break;
      case 4:
        item.kind = Item::kZone;
        break;
      case 5:
        item.kind = Item::kStay;
        break;
      case 6:
        item.kind = Item::kUsing;
        item.text = in.Byte() % 2 ? "###" : "###.#";
        item.real = in.Value<double>();
        break;
      default:
        return items;
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Prints the statement's items one at a time, each but the last followed by a semicolon, which
// prints as the whole statement does; `after` runs after each item, told whether it was the last.
template <class Print, class After>
void PrintStatement(const std::vector<Item>& items, Print&& print, After&& after) {
  if (items.empty()) print({});
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i + 1 < items.size()) {
      print({items[i].AsPrintItem(), PrintItem(console::kStay)});
    } else {
      print({items[i].AsPrintItem()});
    }
    after(items[i], i + 1 == items.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int width = data[0] % 120 + 1;
  const bool wide = (data[1] & 1) != 0;
  Reader in{data + 2, size - 2};
  std::vector<std::vector<Item>> statements;
  while (!in.done() && statements.size() < 64) statements.push_back(Statement(in));

  ModelDevice device(width);
  for (const std::vector<Item>& items : statements) {
    PrintStatement(
        items, [&device](std::initializer_list<PrintItem> list) { console::PrintOn(device, list); },
        [&device, width](const Item& item, bool last) {
          const int column = device.Column();
          fuzz::Require(column >= 1 && column <= width, "the cursor left the device");
          // A statement ends its line unless its last item is a separator.
          const bool separator = item.kind == Item::kZone || item.kind == Item::kStay;
          if (last && !separator) fuzz::Require(column == 1, "a statement did not end its line");
          switch (last && !separator ? Item::kStay : item.kind) {
            case Item::kTab: {
              const int target =
                  item.whole < 1 ? 1 : static_cast<int>((item.whole - 1) % width) + 1;
              fuzz::Require(column == target, "a tab did not land on its column");
              break;
            }
            case Item::kZone:
              fuzz::Require((column - 1) % 14 == 0, "a zone separator did not land on a zone");
              break;
            default:
              break;
          }
          switch (item.kind) {
            case Item::kText:
            case Item::kWhole:
            case Item::kSingle:
            case Item::kUsing: {
              const auto length = static_cast<int>(console::ItemText(item.AsPrintItem()).size());
              if (length <= width && device.item_column_ != 1)
                fuzz::Require(device.item_column_ + length - 1 <= width,
                              "an item that fits a line was split");
              break;
            }
            default:
              break;
          }
        });
  }

  // The same statements on the screen and on the printer.
  static auto env = fuzz::InstalledEnv();
  fuzz::Process process(*env);
  console::Width(wide ? 80 : 40);
  console::Cls();
  for (const std::vector<Item>& items : statements) {
    PrintStatement(
        items, [](std::initializer_list<PrintItem> list) { console::PrintItems(list); },
        [wide](const Item&, bool) {
          fuzz::Require(console::CursorRow() >= 1 && console::CursorRow() <= 25 &&
                            console::CursorColumn() >= 1 &&
                            console::CursorColumn() <= (wide ? 80 : 40),
                        "the screen's cursor left the screen");
        });
    PrintStatement(
        items, [](std::initializer_list<PrintItem> list) { console::LPrintItems(list); },
        [&process](const Item&, bool) {
          fuzz::Require(process.keys().longest_printed <= 80, "a printer line of more than 80");
        });
  }
  return 0;
}
