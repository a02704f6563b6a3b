// --check: every data file read, none changed, and what the program could not use or what looks
// damaged said one line each.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "console/env/env.h"

namespace datatools {

struct Finding {
  std::string file;   // as the program names it ("PREVDATA", "B:BACKREVW.DTA"), or a path
  std::string where;  // "item 6", "line 3", "record 12", or "" for the whole file
  std::string what;

  bool operator==(const Finding&) const = default;
};

// "FILE: WHERE: WHAT", or "FILE: WHAT" for the whole file.
std::string FindingLine(const Finding& finding);

// The findings of the current machine's data directory and drives, file by file:
// - PREVDATA: missing or empty, fewer than ten items, an item a start refuses (the working year
//   when the date is typed, then the start's own check of each item, the colour statement's
//   ranges at the main menu), a back review file name that is no DOS name, names one of the
//   program's own files or a drive without its directory; and an item a start takes that a later
//   use is certain to refuse (a count above 40, an other colour whose blinking form is no
//   colour), and no other;
// - CURFILE.DTA: missing, not ten lines, a line that is not three fields in double quotes, a
//   field longer than the program takes;
// - the back review file and HVR.DTA: a length that is not a multiple of 256, a record that is
//   neither blank (zero bytes) nor whole text (no zero byte);
// - BV.DTA: missing, or no heading to read;
// - the four history files: a line that is not a number, a value outside 0 to 1, a line longer
//   than the 255 characters its reader takes;
// - every text file: no end-of-file byte 0x1A;
// - leftover temporary files of a rewrite, and leftover half-made backups.
// A file the file layer cannot read says the failure in words. Files are read a record at a
// time and lines never held whole: an item shown is cut to 80 characters, and the damaged lines
// or records of a file beyond the first 20 are counted in one finding. Changes nothing.
std::vector<Finding> CheckDataFiles(console::env::Env& env);

// The tool: each finding one line on `out`, or "all data files are sound"; status 0 when there
// is nothing to say, 1 otherwise.
int CheckData(console::env::Env& env, const std::string& file, std::istream& in, std::ostream& out,
              std::ostream& err);

}  // namespace datatools
