// F1 in the whole program: from the main menu to a seed verse and a typed verse on disk, and
// back to the main menu with "#".
#include <gtest/gtest.h>

#include <string>

#include "common/verse_record.h"
#include "console/pc/console.h"
#include "tests/support/program_fixture.h"

namespace verses {
namespace {

std::string Line(const common::VerseRecord& verse) {
  return "\"" + verse.topic + "\",\"" + verse.reference + "\",\"" + verse.text + "\"";
}

class AddVerseProgramTest : public test_support::ProgramTest {
 protected:
  // F1, a seed verse with NEXT, a typed verse, "#" back to the main menu, F10.
  void AddTwoVersesFromTheMenu() {
    const std::string hvr = data().Read("HVR.DTA");
    const common::VerseRecord seed = common::FromRecordBytes(std::string_view(hvr).substr(0, 256));
    keys().Type(test_support::kKeysToMenu).Press(console::FKey(1)).Then([] {
      EXPECT_EQ(console::Columns(), 80);
      EXPECT_EQ(console::RowText(1), "NEVER USE QUOTATION MARKS--USE AN APOSTROPHE INSTEAD.");
    });
    keys().Type("NEXT\r ");
    keys().Type("Caf\x82\rRev 1:1\rThe \"word\"\r ");
    keys().Type("#\r").Then([] {
      EXPECT_EQ(console::RowText(1).find("NEVER USE"), std::string::npos);  // the main menu
    });
    keys().Press(console::FKey(10));
    EXPECT_EQ(RunProgram().status, 0);
    std::vector<std::string> lines{Line({"Caf\x82", "Rev 1:1", "The 'word'"}), Line(seed)};
    lines.resize(10, "\"\",\"\",\"\"");
    EXPECT_EQ(data().Read("CURFILE.DTA"), test_support::TextFileBytes(lines));
    EXPECT_EQ(data().Read("BACKREVW.DTA"), std::string(256, '\0'));
  }
};

TEST_F(AddVerseProgramTest, SeedAndTypedVerseFromTheMainMenuInColour) { AddTwoVersesFromTheMenu(); }

TEST_F(AddVerseProgramTest, SeedAndTypedVerseFromTheMainMenuInMono) {
  UseMono();
  AddTwoVersesFromTheMenu();
}

}  // namespace
}  // namespace verses
