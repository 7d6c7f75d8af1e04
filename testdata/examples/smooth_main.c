/* Calls the function generated from examples/daq/smooth.json: a moving
   average over three values, then the peak of the smoothed block.  The
   generated function takes the number of values beside each block.  Exits
   non-zero on the first wrong result. */
#include <stdio.h>

#include "smooth.h"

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
    static const double expectedSmoothed[8] = { 3.0, 4.0, 3.0, 2.0, 3.0, 6.0, 7.0, 6.0 };
    double signal[DAQ_MAX_SAMPLES] = { 0.0, 3.0, 6.0, 3.0, 0.0, 3.0, 6.0, 9.0, 6.0, 3.0 };
    double smoothed[DAQ_MAX_SAMPLES];
    int smoothedSize = 0;
    double peakValue = 0.0;
    int peakIndex = -1;
    char name[32];
    DaqStatus status;
    int i;

    status = SmoothAndFindPeak (signal, 10, smoothed, &smoothedSize, &peakValue, &peakIndex);
    if (status != DAQ_OK) {
        fprintf (stderr, "SmoothAndFindPeak returned %d\n", status);
        return 1;
    }
    if (smoothedSize != 8) {
        fprintf (stderr, "smoothedSize: %d, expected 8\n", smoothedSize);
        return 1;
    }
    for (i = 0; i < smoothedSize; i++) {
        sprintf (name, "smoothed[%d]", i);
        expectNear (name, smoothed[i], expectedSmoothed[i]);
    }
    expectNear ("peakValue", peakValue, 7.0);
    if (peakIndex != 6) {
        fprintf (stderr, "peakIndex: %d, expected 6\n", peakIndex);
        failures++;
    }

    /* Two values are too few for a window of three. */
    status = SmoothAndFindPeak (signal, 2, smoothed, &smoothedSize, &peakValue, &peakIndex);
    if (status != DAQ_ERR_ARGUMENT) {
        fprintf (stderr, "SmoothAndFindPeak with 2 values returned %d, expected %d\n", status,
                 DAQ_ERR_ARGUMENT);
        failures++;
    }
    return failures == 0 ? 0 : 1;
}
