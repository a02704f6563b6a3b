// KOLVANDRA: the program starts here and runs on the terminal back-end; the data tools run
// without it.
#include "console/launcher/launcher.h"
#include "datatools/backups.h"
#include "datatools/bible_tools.h"
#include "datatools/check_data.h"
#include "datatools/export_verses.h"
#include "datatools/import_verses.h"
#include "shell/start_up.h"

int main(int argc, char** argv) {
  console::launcher::DataTools tools;
  tools.export_verses = &datatools::ExportVerses;
  tools.import_verses = &datatools::ImportVerses;
  tools.check = &datatools::CheckData;
  tools.backup = &datatools::MakeBackup;
  tools.bibles = &datatools::ListBibles;
  tools.lookup = &datatools::LookUpReference;
  tools.add = &datatools::AddByReference;
  tools.choose_bible = &datatools::ChooseBible;
  tools.prune_backups = &datatools::PruneBackups;
  tools.own_files = &datatools::DataFileNames;
  return console::launcher::RunProgram(argc, argv, &shell::StartUp, tools);
}
