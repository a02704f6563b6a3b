// Placeholder until recording is built.
#include "records/history_files.h"

namespace records {

void RecordReviewResult(ReviewKind) {}

}  // namespace records
