/* Calls the function generated from testdata/examples/literal_links.json:
   three gain steps on the values 1, 2, 3, 4, where the later steps take the
   signal, its count and the gain from the step before, although that step
   passed the count and the gain as literals or took them from a link itself.
   Exits non-zero on a wrong result. */
#include <stdio.h>

#include "literal_links.h"

static int failures = 0;

static void expectBlock(const char *what, const double actual[], double first, double step)
{
    int i;

    for (i = 0; i < 4; i++) {
        if (actual[i] != first + i * step) {
            fprintf (stderr, "%s[%d]: %g, expected %g\n", what, i, actual[i], first + i * step);
            failures++;
        }
    }
}

int main(void)
{
    double first[DAQ_MAX_SAMPLES];
    double second[DAQ_MAX_SAMPLES];
    double third[DAQ_MAX_SAMPLES];
    DaqStatus status = ThreeGains (first, second, third);

    if (status != DAQ_OK) {
        fprintf (stderr, "ThreeGains returned %d\n", status);
        return 1;
    }
    /* Gain 2 throughout, offsets 0.5, -1 and 10. */
    expectBlock ("first", first, 2.5, 2.0);
    expectBlock ("second", second, 1.0, 2.0);
    expectBlock ("third", third, 12.0, 2.0);
    return failures == 0 ? 0 : 1;
}
