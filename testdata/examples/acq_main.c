/* Calls the function generated from examples/acquire.json, the task of the
   README's sample template, on a simulated device that supplies the
   functions of examples/acq_device.h: the channel opens by its name, and each
   read delivers the channel number times ten plus the sample's index.  A
   channel that does not exist fails the generated function.  Exits non-zero
   on the first wrong result. */
#include <stdio.h>
#include <string.h>

#include "acq_device.h"

/* The generated header names the template's error type. */
typedef int AcqStatus;

#include "acq.h"

struct AcqDevice {
    int channel;
    double rate;
};

static AcqDevice openDevice;
static int openCalls = 0;

int acqDeviceOpen(const char *channel, AcqDevice **device)
{
    openCalls++;
    if (strncmp (channel, "dev0/ai", 7) != 0 || channel[7] < '0' || channel[7] > '7'
        || channel[8] != '\0')
        return -1;
    openDevice.channel = channel[7] - '0';
    *device = &openDevice;
    return 0;
}

int acqDeviceRead(AcqDevice *device, double rate, double *samples, int count)
{
    int i;

    if (device != &openDevice || rate <= 0.0)
        return -2;
    device->rate = rate;
    for (i = 0; i < count; i++)
        samples[i] = device->channel * 10.0 + i;
    return count;
}

int main(void)
{
    double block[8];
    AcqStatus status;
    int i;

    memset (block, 0, sizeof block);
    status = AcquireSamples (500.0, block);
    if (status != 8 || openCalls != 1 || openDevice.rate != 500.0) {
        fprintf (stderr, "AcquireSamples returned %d after %d opens at rate %g\n", status,
                 openCalls, openDevice.rate);
        return 1;
    }
    for (i = 0; i < 8; i++) {
        if (block[i] != 10.0 + i) {
            fprintf (stderr, "block[%d]: %g, expected %g\n", i, block[i], 10.0 + i);
            return 1;
        }
    }
    /* A failing step ends the function with its error. */
    status = AcquireSamples (-1.0, block);
    if (status != -2) {
        fprintf (stderr, "AcquireSamples at rate -1 returned %d, expected -2\n", status);
        return 1;
    }
    return 0;
}
