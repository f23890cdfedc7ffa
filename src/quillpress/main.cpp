#include "quillpress/startup.h"

int main(int argc, char** argv) {
  return quillpress::Run(argc, argv);
}
