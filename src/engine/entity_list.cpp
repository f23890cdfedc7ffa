#include "engine/entity_list.h"

#include "base/executable_path.h"
#include "base/file_io.h"

namespace quillpress {

// Empty table until the entity list lands.
EntityList EntityList::FromText(std::string_view /*text*/) { return EntityList(); }

EntityList EntityList::LoadFromFile(const std::string& path) {
  return FromText(ReadWholeFile(path).view());
}

std::string EntityListFilePath() { return ExecutableTwin(".ent"); }

}  // namespace quillpress
