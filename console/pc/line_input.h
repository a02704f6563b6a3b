// Line input: an answer edited on the screen from the cursor; the line ends when Enter is pressed.
#pragma once

#include <string>
#include <string_view>

namespace console {

// LINE INPUT [prompt;] a$ — the whole line as typed, no "? ".
std::string LineInput(std::string_view prompt = {});
// INPUT "prompt"; a$ (question_mark true: the prompt is followed by "? ") or
// INPUT "prompt", a$ (no "? "). One item: blanks around it dropped, double quotes delimit it.
// A comma or a second item prints "?Redo from start" and asks again.
std::string InputText(std::string_view prompt, bool question_mark);
// The same for a number item: an answer that is not a number is also asked again. An empty
// answer gives 0.
double InputNumber(std::string_view prompt, bool question_mark);

}  // namespace console
