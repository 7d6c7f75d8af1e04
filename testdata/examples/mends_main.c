/* Calls the function generated from testdata/examples/mends.json and checks
   what plain template rules would get wrong: the string value arrives byte
   for byte; sizes and initial values that name literal parameters use the
   literals; linked outputs are updated in place; an output bound to a
   parameter of the generated function is written through it; an input array
   of a size only the caller knows is passed as it is; the widest 64-bit
   values arrive whole; a negative argument after a minus is subtracted.
   Exits non-zero on a wrong result. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mends.h"

static int failures = 0;

static void expectInt(const char *what, int actual, int expected)
{
    if (actual != expected) {
        fprintf (stderr, "%s: %d, expected %d\n", what, actual, expected);
        failures++;
    }
}

int main(void)
{
    int calls = 10;
    char label[64];
    double values[5];
    int filled = -1;
    int remaining = -1;
    char *sentence = NULL;
    double samples[3] = {1.0, 2.0, 4.5};
    double total = 0;
    unsigned long long bigValue = 0;
    long long smallValue = 0;
    int loweredValue = 0;
    const char expectedLabel[] = "say \"hi\" C:\\new ?\?= \001\177\ttab end\\";
    int status = MendTask (&calls, samples, 3, label, values, &filled, &remaining,
                           &sentence, &total, &bigValue, &smallValue, &loweredValue);
    int i;

    expectInt ("status", status, 0);
    if (strcmp (label, expectedLabel) != 0) {
        fprintf (stderr, "label: \"%s\", expected \"%s\"\n", label, expectedLabel);
        failures++;
    }
    for (i = 0; i < 5; i++) {
        if (values[i] != 3.5) {
            fprintf (stderr, "values[%d]: %g, expected 3.5\n", i, values[i]);
            failures++;
        }
    }
    expectInt ("filled", filled, 6);       /* 5 set, then one more in place */
    expectInt ("remaining", remaining, -2); /* starts at 0-(-3), less 5 */
    expectInt ("calls", calls, 12);        /* two steps count through the input */
    if (sentence == NULL || strcmp (sentence, "in place") != 0) {
        fprintf (stderr, "sentence: \"%s\", expected \"in place\"\n",
                 sentence != NULL ? sentence : "(null)");
        failures++;
    }
    free (sentence);
    if (total != 7.5) {
        fprintf (stderr, "total: %g, expected 7.5\n", total);
        failures++;
    }
    if (bigValue != 18446744073709551615u) {
        fprintf (stderr, "bigValue: %llu, expected 18446744073709551615\n", bigValue);
        failures++;
    }
    if (smallValue != -9223372036854775807 - 1) {
        fprintf (stderr, "smallValue: %lld, expected -9223372036854775808\n", smallValue);
        failures++;
    }
    expectInt ("lowered", loweredValue, 15); /* 10 less -5 */
    return failures == 0 ? 0 : 1;
}
