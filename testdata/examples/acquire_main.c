/* Calls the function generated from examples/daq/acquire.json with real data
   and checks every result against the simulated device's signal.  Exits with
   a non-zero status and a message on the first wrong result. */
#include <stdio.h>
#include <string.h>

#include "acquire.h"

static int failures = 0;

static void expectNear(const char *what, double actual, double expected)
{
    double difference = actual - expected;

    if (difference < -1e-9 || difference > 1e-9) {
        fprintf (stderr, "%s: %.9g, expected %.9g\n", what, actual, expected);
        failures++;
    }
}

int main(void)
{
    /* sim0/ai1 with AC coupling and a 2 V range: the staircase of the
       simulated device, two steps in, without the DC offset. */
    static const double expectedRaw[8] = { 1.0, 1.5, 2.0, 1.5, 1.0, 0.5, 0.0, 0.5 };
    const char *expectedHeader = "sim0/ai1 AC 2 V, calibrated 2023-11-14,"
                                 " started 2024-05-06 14:30:00 (day 127), 8 samples";
    double raw[8];
    double millivolts[8];
    double average = -1.0;
    char header[DAQ_HEADER_LENGTH];
    char name[32];
    DaqStatus status;
    int i;

    memset (raw, 0, sizeof raw);
    memset (millivolts, 0, sizeof millivolts);
    status = AcquireBlock (1000.0, 8, raw, &average, millivolts, header);
    if (status != DAQ_OK) {
        fprintf (stderr, "AcquireBlock returned %d\n", status);
        return 1;
    }
    for (i = 0; i < 8; i++) {
        sprintf (name, "raw[%d]", i);
        expectNear (name, raw[i], expectedRaw[i]);
        sprintf (name, "millivolts[%d]", i);
        expectNear (name, millivolts[i], expectedRaw[i] * 1000.0 - 1000.0);
    }
    expectNear ("average", average, 1.0);
    if (strcmp (header, expectedHeader) != 0) {
        fprintf (stderr, "header: \"%s\"\nexpected \"%s\"\n", header, expectedHeader);
        failures++;
    }

    /* The steps check their arguments: a rate of zero stops the task at
       DaqRead with the range error, and the average is left alone. */
    average = -1.0;
    status = AcquireBlock (0.0, 8, raw, &average, millivolts, header);
    if (status != DAQ_ERR_ARGUMENT) {
        fprintf (stderr, "AcquireBlock with rate 0 returned %d, expected %d\n", status,
                 DAQ_ERR_ARGUMENT);
        failures++;
    }
    expectNear ("average after a failed read", average, -1.0);
    return failures == 0 ? 0 : 1;
}
