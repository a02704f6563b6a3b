/*
 * Holds one shared set of scores; resetting assigns a fresh, all-zero one.
 */
#include "records/score_records.h"

namespace records {

ScoreSummary score_summary;

void ResetScores() { score_summary = ScoreSummary{}; }

}  // namespace records
