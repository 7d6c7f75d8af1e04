/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS,
     ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "ctlCheck",
     ERROR_LABEL = "Done" ]]*/
// Control steps that the checks of tasks against their template are tried
// on: arrays sized by a number and by a parameter, ENUM values, outputs,
// parameters named like a global and a #define, a time stamp and a text.
#include <time.h>

/// Stops the generated function at the first failing step.
#define ctlCheck(call) do { status = (call); if (status < 0) goto Done; } while (0)

/// The sample period that every step shares.
#define CTL_PERIOD 0.01

/// The gain of every reading.
static const double ctlGain = 1.5;

template static int CtlSettle(double tolerance, const double readings[], int count, int mode,
    int *settledAt);
template static int CtlWeigh(const double input[], const double weights[], int count,
    double *sum);
template static int CtlScale(double value, double offset, double ctlGain, double CTL_PERIOD,
    double *scaled);
template static int CtlTrigger(int edge);
template static int CtlStamp(struct tm when, char label[]);

/// The first reading within the tolerance of zero.
template static int CtlSettle(double tolerance,
    const double readings[] /*[[ ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/, int count,
    int mode /*[[ ENUM = "Mode" ]]*/,
    int *settledAt /*[[ OUT, INITIAL_VALUE = "-1" ]]*/)
{
    int i;

    (void) mode;
    for (i = 0; i < count; i++) {
        if (readings[i] < tolerance && readings[i] > -tolerance) {
            *settledAt = i;
            break;
        }
    }
    return 0;
}

/// The weighted sum of the first three values.
template static int CtlWeigh(
    const double input[] /*[[ ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/,
    const double weights[] /*[[ ARRAY_SIZE = "3" ]]*/, int count,
    double *sum /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    int i;

    for (i = 0; i < 3 && i < count; i++)
        *sum += input[i] * weights[i];
    return 0;
}

/// A value scaled by the gain, per sample period, with an offset.
template static int CtlScale(double value, double offset, double ctlGain, double CTL_PERIOD,
    double *scaled /*[[ OUT ]]*/)
{
    *scaled = value * ctlGain / CTL_PERIOD + offset;
    return 0;
}

/// Arms the trigger for an edge.
template static int CtlTrigger(int edge /*[[ ENUM = "Edge" ]]*/)
{
    return edge < 0;
}

/// Stamps a label of three characters with a time.
template static int CtlStamp(struct tm when /*[[ TM ]]*/, char label[] /*[[ ARRAY_SIZE = "4" ]]*/)
{
    return when.tm_year < 0 || label[0] == '\0';
}
