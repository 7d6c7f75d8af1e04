/* Calls the function generated from testdata/examples/name_collisions.json:
   the function input data feeds the first step while the second step declares
   its own data, and both steps have an output parameter called error beside
   the generated function's error variable.  Exits non-zero on a wrong
   result. */
#include <stdio.h>

#include "name_collisions.h"

int main(void)
{
    double data[DAQ_MAX_SAMPLES] = { 1.25, 2.0, 3.75, 4.0 };
    double deviation = -1.0;
    double fixedDeviation = -1.0;
    DaqStatus status = CompareWithReferences (data, 4, &deviation, &fixedDeviation);

    if (status != DAQ_OK) {
        fprintf (stderr, "CompareWithReferences returned %d\n", status);
        return 1;
    }
    /* Against 1, 2, 3, 4 the input is off by at most 0.75; the second
       step's own data 1.5, 2, 2.75 against 1, 2, 3 by at most 0.5. */
    if (deviation != 0.75 || fixedDeviation != 0.5) {
        fprintf (stderr, "deviation %g (expected 0.75), fixedDeviation %g (expected 0.5)\n",
                 deviation, fixedDeviation);
        return 1;
    }
    return 0;
}
