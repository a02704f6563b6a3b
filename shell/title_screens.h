// The title screen and the acknowledgement screen shown at every start.
#pragma once

#include <array>
#include <string_view>

#include "common/data_files.h"
#include "common/program.h"

namespace shell {

inline constexpr std::string_view kAcknowledgementFile = common::kAcknowledgementFile;

// The credit lines of the title screen (36 and 20 characters).
inline constexpr std::string_view kCreditYearsAndMaker = "Copyright (C) 2026 KOLVANDRA Project";
inline constexpr std::string_view kCreditAuthor = "KOLVANDRA developers";
// The lines about the rights in the verse set (54, 54, 54 and 33 characters).
inline constexpr std::array<std::string_view, 4> kVerseSetRights = {
    "The sixty HALVERIN verses are quoted from the Bible in",
    "the King James Version, a text in the public domain in",
    "most of the world.  In the United Kingdom rights to it",
    "belong to the Crown under patent.",
};

// The title screen in fixed colours, then AcknowledgementScreen; each waits for a key.
// column_count is as before when it returns; the screen is 80 columns wide.
void TitleScreen(common::ProgramValues& program);
// The first item of BV.DTA centred on row 10 and the rights lines, 80 columns wide; keeps
// column_count for TitleScreen and sets it to 80.
void AcknowledgementScreen(common::ProgramValues& program);

}  // namespace shell
