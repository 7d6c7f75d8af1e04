/* Calls the function generated from testdata/examples/text_sizes.json: the
   size output of an array whose size the step is given returns that size,
   and the input array sized by the parameter after it is passed whole.
   Exits non-zero on a wrong result. */
#include <stdio.h>

#include "text_sizes.h"

int main(void)
{
    static const double values[3] = {1.0, 2.0, 4.5};
    double made[4];
    int madeSize = 0;
    double total = 0;
    const int status = MakeAndSum (values, 3, made, &madeSize, &total);
    int failures = 0;
    int i;

    if (status != 0 || madeSize != 4 || total != 7.5) {
        fprintf (stderr, "status %d, madeSize %d, total %g; expected 0, 4, 7.5\n", status,
                 madeSize, total);
        failures++;
    }
    for (i = 0; i < 4; i++) {
        if (made[i] != 10.0 * (i + 1)) {
            fprintf (stderr, "made[%d]: %g, expected %g\n", i, made[i], 10.0 * (i + 1));
            failures++;
        }
    }
    return failures == 0 ? 0 : 1;
}
