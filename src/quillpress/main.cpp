#include "quillpress/startup.h"

#ifdef _WIN32
#include <string>
#include <vector>

#include "base/native_path.h"

// The narrow arguments hold only what the ANSI code page can spell ("日本語.txt" reaches main() as
// "???.txt"): the program takes the wide ones and holds them in UTF-8, as every name inside it.
int wmain(int argc, wchar_t** wideArgv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i)
    arguments.push_back(quillpress::Narrow(wideArgv[i]));
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  return quillpress::Run(argc, argv.data());
}
#else
int main(int argc, char** argv) {
  return quillpress::Run(argc, argv);
}
#endif
