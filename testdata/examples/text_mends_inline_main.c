/* Calls the function generated from testdata/examples/text_mends_inline.json,
   whose steps are inline bodies that never use the error macro: it has no
   error label, which nothing could jump to.  Exits non-zero on a wrong
   result. */
#include <stdio.h>

#include "text_mends_inline.h"

int main(void)
{
    TxConfig config = {0, 0, 1};
    double clipped = 0;
    const int status = ConfigureAndClip (&config, &clipped);
    int failures = 0;

    if (status != 0 || config.count != 2 || config.level != 7 || config.mode != 0) {
        fprintf (stderr, "status %d, config %d %d %d, expected 0, config 2 7 0\n", status,
                 config.count, config.level, config.mode);
        failures++;
    }
    if (clipped != 2.5) {
        fprintf (stderr, "clipped: %g, expected 2.5\n", clipped);
        failures++;
    }
    return failures == 0 ? 0 : 1;
}
