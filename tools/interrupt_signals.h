#pragma once

namespace tavo::report {

// Sets how the tool meets the signals that may come while it saves the page:
// SIGXFSZ is ignored, so that a write beyond the file-size limit (ulimit -f)
// fails as a write and is reported as one; SIGINT, SIGTERM and SIGHUP first
// take away the temporary file of a save under way, then end the process as
// they would have. The old page stays as it was either way.
void PrepareSignalsForSaving();

} // namespace tavo::report
