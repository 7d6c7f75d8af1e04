/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS,
     ERROR_TYPE = "AcqStatus", ERROR_VARNAME = "status", ERROR_INIT = "ACQ_OK",
     ERROR_MACRO = "acqCheck", ERROR_LABEL = "Error" ]]*/
#include <stdlib.h>
#include "acq_device.h"

/// Result of every acquisition step: negative values are errors.
typedef int AcqStatus;

#define ACQ_OK 0
#define ACQ_MAX_SAMPLES 4096

// Wraps each step call: the generated function stops at the first failure.
#define acqCheck(call)   \
    do {                 \
        status = (call); \
        if (status < 0)  \
            goto Error;  \
    } while (0)

/// Samples as one read delivers them.
typedef struct {
    double values[ACQ_MAX_SAMPLES];
    int count;
} AcqBlock;

utility static int acqClampCount(int requested);

/// Opens the device that serves a channel, for example "dev0/ai1".
template static AcqStatus AcqOpen(const char *channel, AcqDevice **device);
/// Reads up to count samples at the given rate in samples per second.
template static AcqStatus AcqRead(AcqDevice *device, double rate, double samples[], int count);
/// Averages up to count samples; its statements are copied into the caller.
template inline static void AcqAverage(AcqDevice *device, int count, double *mean,
    AcqBlock *block);

utility static int acqClampCount(int requested)
{
    // One read never delivers more than one block.
    if (requested > ACQ_MAX_SAMPLES)
        return ACQ_MAX_SAMPLES;
    return requested < 0 ? 0 : requested;
}

template static AcqStatus AcqOpen(const char *channel,
    AcqDevice **device /*[[ OUT, INITIAL_VALUE = "NULL" ]]*/)
{
    return acqDeviceOpen (channel, device);
}

template static AcqStatus AcqRead(AcqDevice *device, double rate,
    double samples[] /*[[ OUT, ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/,
    int count)
{
    return acqDeviceRead (device, rate, samples, acqClampCount (count));
}

template inline static void AcqAverage(AcqDevice *device, int count,
    double *mean /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/,
    AcqBlock *block /*[[ INIT = "block = malloc (sizeof (AcqBlock));",
                         DISCARD = "free (block);" ]]*/)
{
    AcqStatus status = ACQ_OK;
    int i, n;
    double sum = 0.0;

    /// Read one block, then average what arrived.
    n = acqClampCount (count);
    acqCheck (acqDeviceRead (device, 1000.0, block->values, n));
    for (i = 0; i < block->count; i++)
        sum += block->values[i];
    *mean = block->count > 0 ? sum / block->count : 0.0;
Error:
    return;
}
