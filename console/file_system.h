// The file layer's housekeeping for the launcher.
#pragma once

namespace console {

// Removes the temporary files that a run ended by a crash or a power loss left behind in the
// data directory and the drive directories (their names begin with ".kolvandra-tmp-"). Call it
// once at start, after the data directory is settled and before any file is opened.
void ClearLeftoverTemporaries();

}  // namespace console
