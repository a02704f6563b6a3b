// LINE INPUT and INPUT: a prompt, then an answer edited on the screen from the cursor.
#include "console/pc/line_input.h"

#include <cstdint>
#include <string>

#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "console/pc/numbers.h"
#include "console/pc/screen.h"

namespace console {
namespace {

constexpr std::size_t kMaxAnswer = 255;
constexpr int kScrollRows = 24;

// The answer on the screen: its first character sits at (row, column), the rest follow in
// reading order over as many rows as they need. The cell after the last character is part of
// it too, so the cursor can stand behind the answer.
class AnswerEditor {
 public:
  AnswerEditor() : row_(machine().screen().text.row), column_(machine().screen().text.column) {}

  std::string Run() {
    // The cursor shows while the answer is typed, as it did on the PC.
    const bool visible = machine().screen().text.cursor_visible;
    {
      ScreenOp op;
      machine().screen().text.cursor_visible = true;
    }
    Show(0);
    for (;;) {
      Key key = Inkey();
      if (key.empty()) continue;
      const std::size_t shown = answer_.size();
      if (key.size() == 1) {
        const auto byte = static_cast<std::uint8_t>(key[0]);
        if (byte == 13) break;
        if (byte == 8) {
          if (cursor_ == 0) continue;
          answer_.erase(--cursor_, 1);
        } else if (byte == 27) {
          answer_.clear();
          cursor_ = 0;
        } else if (byte >= 32 && byte != 127) {
          if (answer_.size() >= kMaxAnswer || !Fits(answer_.size() + 1)) {
            Beep();
            continue;
          }
          answer_.insert(cursor_++, 1, key[0]);
        } else {
          Beep();
          continue;
        }
      } else if (key.size() == 2 && key[0] == '\0') {
        switch (static_cast<std::uint8_t>(key[1])) {
          case kScanLeft:
            cursor_ -= cursor_ > 0;
            break;
          case kScanRight:
            cursor_ += cursor_ < answer_.size();
            break;
          case kScanHome:
            cursor_ = 0;
            break;
          case kScanEnd:
            cursor_ = answer_.size();
            break;
          default:
            Beep();
            continue;
        }
      } else {
        Beep();
        continue;
      }
      Show(shown);
    }
    Finish(visible);
    return answer_;
  }

 private:
  int Width() const { return machine().screen().text.width; }
  int RowOf(std::size_t index) const {
    return row_ + static_cast<int>((column_ - 1 + index) / Width());
  }
  int ColumnOf(std::size_t index) const {
    return static_cast<int>((column_ - 1 + index) % Width()) + 1;
  }
  // An answer that starts on row 25 keeps to that row: it never scrolls.
  bool Fits(std::size_t size) const { return row_ <= kScrollRows || RowOf(size) == row_; }

  // Redraws the answer, blanking the cells of a longer answer shown before, and places the
  // cursor; scrolls first when the answer has grown below row 24.
  void Show(std::size_t shown) {
    ScreenOp op;
    while (row_ <= kScrollRows && RowOf(answer_.size()) > kScrollRows) {
      ScrollUp();
      --row_;
    }
    for (std::size_t i = 0; i < answer_.size(); ++i) {
      WriteCell(RowOf(i), ColumnOf(i), static_cast<std::uint8_t>(answer_[i]));
    }
    for (std::size_t i = answer_.size(); i < shown; ++i) WriteCell(RowOf(i), ColumnOf(i), ' ');
    MoveCursor(RowOf(cursor_), ColumnOf(cursor_));
  }

  // The cursor goes to column 1 of the row below the answer's last character.
  void Finish(bool visible) {
    ScreenOp op;
    machine().screen().text.cursor_visible = visible;
    const std::size_t last = answer_.empty() ? 0 : answer_.size() - 1;
    MoveCursor(RowOf(last), ColumnOf(last));
    LineEnd();
  }

  int row_, column_;
  std::string answer_;
  std::size_t cursor_ = 0;
};

std::string Ask(std::string_view prompt, bool question_mark) {
  std::string text(prompt);
  if (question_mark) text += "? ";
  if (!text.empty()) Print(text, kStay);
  return AnswerEditor().Run();
}

bool IsBlank(char c) { return c == ' '; }

// The one item of an answer, or false when the answer holds a comma or a second item.
bool OneItem(const std::string& answer, std::string& item) {
  std::size_t begin = 0, end = answer.size();
  while (begin < end && IsBlank(answer[begin])) ++begin;
  while (end > begin && IsBlank(answer[end - 1])) --end;
  if (begin < end && answer[begin] == '"') {
    const std::size_t close = answer.find('"', begin + 1);
    if (close == std::string::npos || close >= end) {
      item = answer.substr(begin + 1, end - begin - 1);  // no closing quote: to the end
      return true;
    }
    item = answer.substr(begin + 1, close - begin - 1);
    return close + 1 == end;
  }
  item = answer.substr(begin, end - begin);
  return item.find(',') == std::string::npos;
}

void RedoFromStart() { Print("?Redo from start"); }

}  // namespace

std::string LineInput(std::string_view prompt) { return Ask(prompt, false); }

std::string InputText(std::string_view prompt, bool question_mark) {
  for (;;) {
    std::string item;
    if (OneItem(Ask(prompt, question_mark), item)) return item;
    RedoFromStart();
  }
}

double InputNumber(std::string_view prompt, bool question_mark) {
  for (;;) {
    std::string item;
    const std::string answer = Ask(prompt, question_mark);
    const std::size_t first = answer.find_first_not_of(' ');
    const bool quoted = first != std::string::npos && answer[first] == '"';
    if (!quoted && OneItem(answer, item)) {
      if (item.empty()) return 0;
      const NumberScan scan = ScanNumber(item);
      if (scan.length == item.size()) return scan.value;
    }
    RedoFromStart();
  }
}

}  // namespace console
