#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillpress {

class EntityList;

// The open emphasis elements. They run on from line to line and from one job to the next.
struct EmphasisState {
  bool italicOpen = false;
  bool boldOpen = false;
};

// What the escaper and the emphasis stage do to each byte, for one combination of the two: the
// markup characters become numeric references, bytes with an entry in the entity list become its
// replacement, underscores and asterisks toggle italic and strong elements. The escaper runs first,
// so a replacement's own underscores and asterisks are markers too.
//
// One table serves both stages at once: the job runs them as one pass over each line.
class RewriteTable {
 public:
  RewriteTable(const EntityList* entities, bool escape, bool emphasis);

  // The escaper alone, without an entity list; the emphasis stage alone.
  static const RewriteTable& EscapeOnly();
  static const RewriteTable& EmphasisOnly();

  bool emphasis() const { return emphasis_; }

 private:
  friend struct RewriteLoop;
  enum Action : std::uint8_t { kCopy, kMarkup, kEntity, kUnderscore, kAsterisk };

  std::array<std::uint8_t, 256> actions_{};
  const EntityList* entities_ = nullptr;
  bool escape_ = false;
  bool emphasis_ = false;
  bool highBytes_ = false;  // bytes above 0x7F may have an entry
  bool blockSkip_ = true;   // blocks without a marked byte can be passed over whole
};

// What a rewrite met on its way.
struct RewriteOutcome {
  // A trigger word ("http", "www", "i>" or "strong>", any case) was found; with it the rewrite
  // stopped, and what it wrote is to be thrown away. Only looked for when asked.
  bool trigger = false;
  // An entity replacement was written that may spell "http" or "www" together with its
  // neighbours (EntityList::mayFormWebWord).
  bool mayFormWebWord = false;
};

// Appends `text` to `out` with every byte rewritten as `table` says; `state` carries the open
// elements when the table marks emphasis. With `findTriggers`, also looks for the trigger words
// in the same pass and stops at the first.
RewriteOutcome Rewrite(std::string_view text, const RewriteTable& table, EmphasisState* state,
                       std::string& out, bool findTriggers = false);

}  // namespace quillpress
