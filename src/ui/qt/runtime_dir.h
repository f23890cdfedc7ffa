#pragma once

namespace quillpress {

// Where a session has no $XDG_RUNTIME_DIR (su, ssh -X, a script started by cron), Qt warns on
// stderr and falls back to a folder of its own in /tmp. This names such a folder for Qt before it
// looks, private to the user, so that the warning does not appear: /tmp/runtime-<uid> when it is
// the user's own folder and nobody else's, else a fresh one. Does nothing when the variable is set.
void ProvideRuntimeDir();

}  // namespace quillpress
