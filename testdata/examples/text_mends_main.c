/* Calls the function generated from testdata/examples/text_mends.json and
   checks what the generated text got wrong before: member names in an inline
   body stay, and the output reached through its address is set; INIT and
   DISCARD code read the literals passed and what the caller's pointer points
   to; the linked array's size is the feeding array's; a text initialises a
   char array; the clip after an unbraced if; a constant array is passed
   without a cast, and a pointer to constant text is returned.  Exits non-zero on a wrong result. */
#include <stdio.h>
#include <string.h>

#include "text_mends.h"

static int failures = 0;

static void expectInt(const char *what, int actual, int expected)
{
    if (actual != expected) {
        fprintf (stderr, "%s: %d, expected %d\n", what, actual, expected);
        failures++;
    }
}

static void expectReal(const char *what, double actual, double expected)
{
    if (actual != expected) {
        fprintf (stderr, "%s: %g, expected %g\n", what, actual, expected);
        failures++;
    }
}

int main(void)
{
    static const double values[3] = {1.0, 2.0, 4.5};
    int calls = 42;
    TxConfig config = {0, 0, 0};
    TxHandle opened;
    double doubled[5];
    double clipped = 0;
    char label[16];
    int textLength = 0;
    double total = 0;
    const char *unitName = NULL;
    int i;
    const int status = TextMends (&calls, values, 3, &config, &opened, doubled, &clipped, label,
                                  &textLength, &total, &unitName);

    expectInt ("status", status, 0);
    expectInt ("config.count", config.count, 3);
    expectInt ("config.level", config.level, 7);
    expectInt ("config.mode", config.mode, 1);
    expectInt ("opened.range", opened.range, 2);
    expectInt ("opened.closed", opened.closed, 0); /* copied out before DISCARD closed it */
    if (strcmp (opened.name, "probe") != 0) {
        fprintf (stderr, "opened.name: \"%s\", expected \"probe\"\n", opened.name);
        failures++;
    }
    for (i = 0; i < 5; i++)
        expectReal ("doubled[i]", doubled[i], 2.0 * (i + 1));
    expectReal ("clipped", clipped, 2.5);
    /* INIT set the caller's counter to -1, the step counted one, DISCARD added 100. */
    expectInt ("calls", calls, 100);
    if (strcmp (label, "abc") != 0) {
        fprintf (stderr, "label: \"%s\", expected \"abc\"\n", label);
        failures++;
    }
    expectInt ("textLength", textLength, 5);
    expectReal ("total", total, 7.5);
    if (unitName == NULL || strcmp (unitName, "volt") != 0) {
        fprintf (stderr, "unitName: \"%s\", expected \"volt\"\n", unitName != NULL ? unitName : "(null)");
        failures++;
    }
    return failures == 0 ? 0 : 1;
}
