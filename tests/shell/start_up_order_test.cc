// The steps of start-up in their order, seen at each key the program waits for on the way to
// the main menu.
#include <gtest/gtest.h>

#include <string>

#include "common/program.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace {

using test_support::TextFileBytes;

constexpr const char* kHistoryFiles[] = {"YEARCUR", "YEARBAK", "MONTHCUR", "MONTHBAK"};

class StartUpOrderTest : public test_support::ProgramTest {
 protected:
  bool AnyHistoryFile() {
    for (const char* name : kHistoryFiles)
      if (data().Exists(name)) return true;
    return false;
  }
  static bool AnyKeyBound() {
    for (int n = 1; n <= 10; ++n)
      if (console::machine().keyboard().bindings[n].function) return true;
    return false;
  }
};

TEST_F(StartUpOrderTest, EachStepHasRunWhenTheNextScreenWaits) {
  // 100 records and a stored start of 99 with a count of 20: the rotation starts today at 1.
  const std::string prevdata =
      TextFileBytes({"\"2026\",\"01\",\"01\",99,\"BACKREVW.DTA\",20,14,11,15,1"});
  data().Write("PREVDATA", prevdata);
  data().Write("BACKREVW.DTA", std::string(100 * 256, ' '));
  keys()
      .Then([&] {  // the title screen: nothing read yet, the layout fixed
        EXPECT_EQ(console::RowText(2), std::string(14, ' ') + "WELCOME TO");
        EXPECT_EQ(program.column_count, 40);
        EXPECT_EQ(program.left_margin, 1);
        EXPECT_EQ(settings.back_review_file, "");
        EXPECT_FALSE(AnyHistoryFile());
        EXPECT_FALSE(AnyKeyBound());
      })
      .Type(" ")
      .Then([&] {  // the acknowledgement screen
        EXPECT_EQ(program.column_count, 80);
        EXPECT_EQ(settings.back_review_file, "");
        EXPECT_FALSE(AnyHistoryFile());
      })
      .Type(" ")
      .Then([&] {  // the date question: settings, back review, history and rotation done
        EXPECT_EQ(program.column_count, 40);
        EXPECT_EQ(settings.back_review_count, 20);
        EXPECT_EQ(program.back_review_last, 99);
        for (const char* name : kHistoryFiles) EXPECT_EQ(data().Read(name), "\x1A") << name;
        EXPECT_EQ(settings.back_review_start, 1);
        EXPECT_EQ(program.back_review_next_start, 21);
        EXPECT_EQ(program.today_day, "");
        EXPECT_EQ(data().Read("PREVDATA"), prevdata);
        EXPECT_FALSE(AnyKeyBound());
      })
      .Type("Y")
      .Then([&] {  // the month-end question: today settled, PREVDATA not yet rewritten
        EXPECT_EQ(program.today_day, "02");
        EXPECT_EQ(data().Read("PREVDATA"), prevdata);
        EXPECT_FALSE(AnyKeyBound());
      })
      .Type("x")
      .Then([&] {  // the main menu: PREVDATA rewritten, the ten keys bound and enabled
        EXPECT_EQ(data().Read("PREVDATA"),
                  TextFileBytes({"\"2026\",\"01\",\"02\",21,\"BACKREVW.DTA\",20,14,11,15,1"}));
        for (int n = 1; n <= 10; ++n) {
          EXPECT_TRUE(console::machine().keyboard().bindings[n].function) << n;
          EXPECT_TRUE(console::machine().keyboard().bindings[n].enabled) << n;
        }
      })
      .Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
}

TEST_F(StartUpOrderTest, BackReviewFileIsOpenedBeforeTheHistoryFiles) {
  data().Write("PREVDATA",
               TextFileBytes({"\"2026\",\"01\",\"01\",1,\"B:BACKREVW.DTA\",5,14,11,15,1"}));
  keys().Type(test_support::kKeysToSettings);
  const console::ProgramEnd end = RunProgram();
  EXPECT_NE(end.message.find("(error 71 at location 1070)"), std::string::npos) << end.message;
  EXPECT_FALSE(AnyHistoryFile());
}

// The comparison the command line asked for reaches the drill's grading screen; without it the
// screen is as ever.
TEST_F(StartUpOrderTest, TheComparisonChosenReachesTheDrill) {
  data().Write("CURFILE.DTA",
               test_support::CurrentFileBytes({{"LOVE", "1 John 4:8", "God is love."}}));
  for (const bool compare : {false, true}) {
    SCOPED_TRACE(compare ? "on" : "off");
    NewRun()
        .Type(test_support::kKeysToMenu)
        .Press(console::FKey(2))
        .Type("God is")
        .Press(console::FKey(10))
        .Then([&] {
          EXPECT_EQ(console::RowText(12), compare ? "2 of 3 words" : "");
          EXPECT_EQ(program.compare, compare);
        })
        .Type("c#\r")
        .Press(console::FKey(10));
    RunProgram({.compare = compare});
  }
}

}  // namespace
