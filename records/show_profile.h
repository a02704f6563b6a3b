// F4: the six scores of the run as a bar graph or a table, and the scale they are shown on.
#pragma once

#include <string>
#include <string_view>

#include "common/program.h"
#include "records/score_records.h"

namespace records {

// The graph (40-column layout) or the table (80-column layout) until the space bar.
void ShowProfile(const common::ProgramValues& program, const ScoreSummary& score_summary);

// A score fraction as the graph shows it: 100 x value (in single precision, so .285 gives 28.5),
// rounded to a whole number with halves upwards (.125 gives 13, .285 gives 29). A value that is
// not a number counts as 0.
double ProfilePercentage(float value);
// The pixel row of a bar's top for a whole percentage p: the integer part of
// (120 - p) x 199 / 140, so 100 lies on row 28 and 0 on row 170. Percentages beyond the graph
// give a row just outside the screen (-1 or 200), where the box is clipped.
int ProfileBarTop(double percentage);
// The text of a percentage printed with `mask` ("###" or "###.#") into a field of `room`
// columns: the PRINT USING form, "%" and the number where it is too wide for the mask. A form
// too wide even for the room shows as "%" followed by asterisks filling the room, so that it
// never runs into the next field or onto the next row.
std::string ProfileField(std::string_view mask, double value, int room);

}  // namespace records
