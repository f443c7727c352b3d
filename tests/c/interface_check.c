/* The public header from plain C: declare, link and call a few exports. */
#include <stdio.h>
#include <string.h>

#include "lumitag.h"

int main(void) {
  const char* version = BibVersion();
  int model = LtGetDataModel();
  int unsupported = BibGetUserID(0, 0);
  const char* text = BibResult();
  if (strcmp(version, "1.14") != 0 || model != 0 || unsupported != -99 || text == NULL) {
    fprintf(stderr, "unexpected: version %s model %d unsupported %d\n", version, model,
            unsupported);
    return 1;
  }
  return 0;
}
