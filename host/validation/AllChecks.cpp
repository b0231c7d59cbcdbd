/*
 * Gathers every group's checks into one list, in the order the groups are listed here.
 */
#include "host/validation/Check.h"

namespace validation {

std::vector<Check> allChecks() {
    std::vector<Check> checks;
    for (auto&& group : {lifecycleChecks(), textChecks(), processingChecks(), automationChecks(),
                         stateChecks(), realtimeChecks(), localeChecks(), editorChecks()}) {
        checks.insert(checks.end(), group.begin(), group.end());
    }
    return checks;
}

} // namespace validation
