// trelvana_copy_sample SAMPLE TEXTS: the build's copy of the sample glossary into the build's
// Texts folder, by the rule of the installed program's first start (CopySampleGlossary): a
// Texts folder that has its Files.list is the user's and is left as it is.
#include <cstdio>
#include <cstring>

#include "program_folder/program_folder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: trelvana_copy_sample SAMPLE TEXTS\n");
    return 2;
  }
  if (const int error = CopySampleGlossary(argv[1], argv[2])) {
    std::fprintf(stderr, "trelvana_copy_sample: %s -> %s: %s\n", argv[1], argv[2],
                 std::strerror(error));
    return 1;
  }
  return 0;
}
