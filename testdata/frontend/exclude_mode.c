/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS,
     ERROR_TYPE = "StepStatus", ERROR_VARNAME = "error", ERROR_INIT = "STEP_OK",
     ERROR_MACRO = "stepCheck", ERROR_LABEL = "Error",
     HEADER_FILE_COMMENT = "/* generated */\n" ]]*/
#include <stdlib.h>
#include <string.h>

/// Number of samples kept per channel.
#define HISTORY_LENGTH \
    64

/* Scale of the converter. */
static const double fullScale = 10.0;
unsigned long sampleCount = 0; // counted by every read
struct range { double low; double high; };
enum { MODE_OFF, MODE_ON } currentMode;
typedef struct { int channel; double gain; } ChannelConfig;
typedef unsigned int StepStatus;
char history[HISTORY_LENGTH][4];

/// Clamps a reading to the converter's range.
utility static double clampReading(double value);
template static StepStatus ReadChannel(int channel, double *reading, double samples[]);
template inline static void Accumulate(double value, double *total);

utility static double clampReading(double value)
{
    if (value > fullScale) return fullScale; // upper bound
    return value < -fullScale ? -fullScale : value;
}

/// Reads one value of a channel.
template static StepStatus ReadChannel(int channel /*[[ ENUM = "Channel" ]]*/,
                                       double *reading /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/,
                                       double samples[] /*[[ ARRAY_SIZE = "HISTORY_LENGTH",
                                           INIT = "samples = calloc (HISTORY_LENGTH, sizeof (double));",
                                           DISCARD = "free (samples); // release" ]]*/)
{
    *reading = clampReading(samples[channel] * fullScale);
    sampleCount++;
    return 0;
}

template inline static void Accumulate(double value, double *total /*[[ OUT ]]*/)
{
    StepStatus error = STEP_OK;
    int i, count = 1;
    static double last;

    /// Sum the value up.
    for (i = 0; i < count; i++)
        *total += value;   // running total
    last = value;

Error:
    last = 0.0;
}
