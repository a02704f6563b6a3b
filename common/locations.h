// Location numbers: the program step a failure reports (with the error number) when the
// error handler ends the program. Each subsystem has its own range.
#pragma once

namespace common {

enum Location : int {
  // Start-up and shell.
  kLocStartUp = 1000,
  kLocTitleScreen = 1010,
  kLocAcknowledgement = 1020,
  kLocReadSettings = 1060,
  kLocCheckSettings = 1065,
  kLocMeasureBackReview = 1070,
  kLocLoadYearCur = 1081,  // the four history-file openings of start-up, told apart
  kLocLoadYearBak = 1082,
  kLocLoadMonthCur = 1083,
  kLocLoadMonthBak = 1084,
  kLocDateDialog = 1100,
  kLocSetDate = 1105,
  kLocWriteSettings = 1110,
  kLocMainMenu = 1200,
  kLocQuit = 1300,
  kLocErrorTrap = 1400,

  // Verses.
  kLocLoadCurrentReview = 2010,
  kLocSaveCurrentReview = 2020,
  kLocAppendBackRecord = 2030,
  kLocReadBackRecord = 2040,
  kLocPrintVerse = 2050,
  kLocAddVerse = 2100,
  kLocSeedNextVerse = 2150,
  kLocMeasureSeedFile = 2160,
  kLocDrillVerse = 2200,
  kLocCurrentReview = 2300,
  kLocBackReview = 2400,
  kLocReviewMisses = 2500,
  kLocPrintMissedVerse = 2550,

  // Records.
  kLocReadScoreFile = 3010,
  kLocAppendScore = 3020,
  kLocFoldMonth = 3030,
  kLocDeleteMonth = 3035,
  kLocDeleteYear = 3040,
  kLocCreateYear = 3045,
  kLocReadYearAfterFold = 3050,
  kLocShowProfile = 3100,
  kLocMissedDayZeros = 3200,
  kLocZerosMonthCur = 3210,
  kLocZerosMonthBak = 3220,
  kLocPrintTodaysVerses = 3300,
  kLocPrintHeading = 3310,
  kLocMeasureTodaysBack = 3320,
  kLocPrintFormFeed = 3330,

  // Parameters and search.
  kLocChangeParameters = 4010,
  kLocReadParameters = 4020,
  kLocSaveParameters = 4030,
  kLocColourDialog = 4100,
  kLocSaveColours = 4110,
  kLocWordSearch = 4200,
  kLocSearchBlock = 4210,
  kLocPrintMatch = 4220,
};

}  // namespace common
