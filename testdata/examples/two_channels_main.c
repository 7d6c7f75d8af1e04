/* Calls the function generated from examples/daq/two_channels.json: two
   channels of the simulated device read through the same templates, each
   with its own variables.  Exits non-zero on the first wrong result. */
#include <stdio.h>

#include "two_channels.h"

static int failures = 0;

static void expectNear(const char *what, double actual, double expected)
{
    double difference = actual - expected;

    if (difference < -1e-9 || difference > 1e-9) {
        fprintf (stderr, "%s: %.9g, expected %.9g\n", what, actual, expected);
        failures++;
    }
}

static void expectStatus(const char *what, DaqStatus actual, DaqStatus expected)
{
    if (actual != expected) {
        fprintf (stderr, "%s returned %d, expected %d\n", what, actual, expected);
        failures++;
    }
}

int main(void)
{
    double dcMean = 0.0;
    double acMean = 0.0;

    /* A whole period of the staircase averages to half the 4 V range; DC
       coupling keeps the 1 V offset of the simulated signal, AC removes it. */
    expectStatus ("CompareChannels with 8 samples",
                  CompareChannels (500.0, 8, &dcMean, &acMean), DAQ_OK);
    expectNear ("DC mean of 8 samples", dcMean, 3.0);
    expectNear ("AC mean of 8 samples", acMean, 2.0);

    /* Half a period: sim0/ai0 reads the rising half 0, 1, 2, 3 (plus 1 V),
       sim0/ai2, four steps later, the falling half 4, 3, 2, 1. */
    expectStatus ("CompareChannels with 4 samples",
                  CompareChannels (500.0, 4, &dcMean, &acMean), DAQ_OK);
    expectNear ("DC mean of 4 samples", dcMean, 2.5);
    expectNear ("AC mean of 4 samples", acMean, 2.5);

    /* More samples than a block holds fail in the first read. */
    dcMean = -1.0;
    expectStatus ("CompareChannels with too many samples",
                  CompareChannels (500.0, DAQ_MAX_SAMPLES + 1, &dcMean, &acMean),
                  DAQ_ERR_ARGUMENT);
    expectNear ("DC mean after a failed read", dcMean, -1.0);
    return failures == 0 ? 0 : 1;
}
