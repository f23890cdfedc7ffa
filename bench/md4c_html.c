/* A minimal md2html: converts the Markdown file named by argv[1] (or stdin) to HTML on stdout
 * with libmd4c-html's default flags. Debian ships the library but not md4c's own md2html tool,
 * so bench/compare builds this instead:
 *   cc -O2 md4c_html.c $(pkg-config --cflags --libs md4c-html) -o md2html */
#include <md4c-html.h>
#include <stdio.h>
#include <stdlib.h>

static void write_out(const MD_CHAR* text, MD_SIZE size, void* out) { fwrite(text, 1, size, out); }

int main(int argc, char** argv) {
  FILE* in = argc > 1 ? fopen(argv[1], "rb") : stdin;
  if (in == NULL) { perror(argv[1]); return 1; }
  /* md_html() wants the whole document at once: read it into one growing buffer. */
  size_t size = 0, capacity = 1 << 20;
  char* text = malloc(capacity);
  for (size_t got; text != NULL && (got = fread(text + size, 1, capacity - size, in)) > 0;) {
    size += got;
    if (size == capacity) text = realloc(text, capacity *= 2);
  }
  if (text == NULL || ferror(in)) { fputs("md2html: cannot read the input\n", stderr); return 1; }
  static char buffer[1 << 16];
  setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  if (md_html(text, (MD_SIZE)size, write_out, stdout, 0, 0) != 0) { fputs("md2html: parse failed\n", stderr); return 1; }
  return fflush(stdout) == 0 ? 0 : 1;
}
