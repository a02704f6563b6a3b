// Fault injection for tests: makes the file layer fail as a full, write-protected or missing
// disk would, without touching the real file system's permissions.
#pragma once

namespace console {

enum class FileOp { kOpen, kWrite, kRename, kDelete, kAny };

// The next `count` operations of kind `op` fail as the system error `errno_value` would
// (ENOSPC, EROFS, EIO ...). count 0 clears every fault.
void InjectFileFault(FileOp op, int errno_value, int count = 1);
void ClearFileFaults();

}  // namespace console
