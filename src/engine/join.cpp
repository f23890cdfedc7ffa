#include "engine/stages.h"
#include "settings/keys.h"
#include "settings/settings_store.h"

namespace quillpress {

// Pass-through until the joiner lands.
LineList JoinLines(LineList lines, int /*minLineLength*/) { return lines; }

LineList JoinLines(LineList lines) {
  const int minLineLength =
      Settings ? Settings->ReadInteger(keys::kMain, keys::kMinLineLength, keys::kMinLineLengthDefault)
               : keys::kMinLineLengthDefault;
  return JoinLines(std::move(lines), minLineLength);
}

}  // namespace quillpress
