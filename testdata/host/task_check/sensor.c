/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "snsCheck",
     ERROR_LABEL = "Done" ]]*/
// Sensor steps whose parameters take values of many C types, which the
// checks of values against their parameters are tried on.  sensor.h beside
// this file declares the device's functions, and sensor.lut names the modes;
// it has no section for the ENUM of SnsTrigger.
#include <string.h>
#include "sensor.h"

#define snsCheck(call) do { status = (call); if (status < 0) goto Done; } while (0)

/// How many taps every filter has.
#define SNS_TAPS 3

/// How a sensor samples.
typedef enum { SNS_SLOW, SNS_FAST } SnsMode;

template static int SnsConfigure(const char *label, unsigned char level, double gain,
    SnsMode mode, int *length);
template static int SnsFilter(const int taps[], const double weights[], int count,
    double *rows[], double *sum);
template static int SnsRead(int channel, double *reading);
template static int SnsTrigger(int edge);

/// Applies a label, a level, a gain and a mode; length tells the label's length.
template static int SnsConfigure(const char *label, unsigned char level, double gain,
    SnsMode mode /*[[ ENUM = "Mode" ]]*/, int *length /*[[ OUT, INITIAL_VALUE = "0" ]]*/)
{
    *length = (int) strlen (label);
    return level > 200 || gain < 0.0 || mode > SNS_FAST ? -1 : 0;
}

/// The sum of the first value of each row, weighted by a tap and a weight.
template static int SnsFilter(const int taps[] /*[[ ARRAY_SIZE = "SNS_TAPS" ]]*/,
    const double weights[] /*[[ ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/, int count,
    double *rows[], double *sum /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    int i;

    for (i = 0; i < SNS_TAPS && i < count; i++)
        *sum += taps[i] * weights[i] * rows[i][0];
    return 0;
}

/// A reading of a channel of the device.
template static int SnsRead(int channel, double *reading /*[[ OUT ]]*/)
{
    *reading = snsDeviceRead (channel);
    return 0;
}

/// Arms the trigger for an edge.
template static int SnsTrigger(int edge /*[[ ENUM = "Edge" ]]*/)
{
    return edge < 0;
}
