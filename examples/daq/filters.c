// Signal conditioning steps of the daq template library: gain, moving
// average, peak search and comparison with a reference.  A block holds at most
// DAQ_MAX_SAMPLES values; with AUTO_GEN_ARRAY_SIZE_PARAMS the generated
// function takes the number of values in use beside every block it receives
// or hands out.  This template does not exclude unreferenced constructs: its
// macros and types are all written, so it declares no static variables that a
// task might leave unused.
/*[[ ERROR_TYPE = "DaqStatus", ERROR_VARNAME = "error", ERROR_MACRO = "fltCheck",
     ERROR_LABEL = "Error", AUTO_GEN_ARRAY_SIZE_PARAMS,
     ADD_TO_INCLUDE_BEFORE = "#include \"daq.h\"\n" ]]*/
#include <string.h>
#include "daq.h"

/// Stops the generated function at the first failing step.
#define fltCheck(call)          \
    do {                        \
        error = (call);         \
        if (error < 0)          \
            goto Error;         \
    } while (0)

/// The widest moving-average window.
#define FLT_MAX_WIDTH 16

utility static DaqStatus fltCheckCount(int count, int lowest, int highest);
utility static double fltAbs(double value);
utility static long fltRound(double value);

/// Multiplies count values by gain and adds offset.
template static DaqStatus FltGain(const double input[], int count, double gain, double offset,
    double output[]);
/// The moving average over width values: count - width + 1 values.
template static DaqStatus FltMovingAverage(const double input[], int count, int width,
    double output[], int *outputCount);
/// The largest value and its position.
template static DaqStatus FltPeak(const double input[], int count, double *peak,
    int *position);
/// The largest difference between count values and a reference.
template static DaqStatus FltDeviation(const double data[], const double reference[],
    int count, double *error);

utility static DaqStatus fltCheckCount(int count, int lowest, int highest)
{
    return count < lowest || count > highest ? DAQ_ERR_ARGUMENT : DAQ_OK;
}

utility static double fltAbs(double value)
{
    return value < 0.0 ? -value : value;
}

// No step uses this one, so no generated file carries it.
utility static long fltRound(double value)
{
    return (long) (value < 0.0 ? value - 0.5 : value + 0.5);
}

template static DaqStatus FltGain(
    const double input[] /*[[ ARRAY_SIZE = "DAQ_MAX_SAMPLES", SIZE_PARAM = "count" ]]*/,
    int count, double gain, double offset,
    double output[] /*[[ OUT, ARRAY_SIZE = "DAQ_MAX_SAMPLES" ]]*/)
{
    DaqStatus error = DAQ_OK;
    int i;

    fltCheck (fltCheckCount (count, 1, DAQ_MAX_SAMPLES));
    for (i = 0; i < count; i++)
        output[i] = input[i] * gain + offset;
Error:
    return error;
}

template static DaqStatus FltMovingAverage(
    const double input[] /*[[ ARRAY_SIZE = "DAQ_MAX_SAMPLES", SIZE_PARAM = "count" ]]*/,
    int count, int width,
    double output[] /*[[ OUT, ARRAY_SIZE = "DAQ_MAX_SAMPLES", SIZE_PARAM = "outputCount" ]]*/,
    int *outputCount /*[[ OUT, INITIAL_VALUE = "0" ]]*/)
{
    DaqStatus error = DAQ_OK;
    double sum = 0.0;
    int i;

    fltCheck (fltCheckCount (count, 1, DAQ_MAX_SAMPLES));
    fltCheck (fltCheckCount (width, 1, count < FLT_MAX_WIDTH ? count : FLT_MAX_WIDTH));
    for (i = 0; i < count; i++) {
        sum += input[i];
        if (i >= width)
            sum -= input[i - width];
        if (i >= width - 1)
            output[i - width + 1] = sum / width;
    }
    *outputCount = count - width + 1;
Error:
    return error;
}

template static DaqStatus FltPeak(
    const double input[] /*[[ ARRAY_SIZE = "DAQ_MAX_SAMPLES", SIZE_PARAM = "count" ]]*/,
    int count,
    double *peak /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/,
    int *position /*[[ OUT, INITIAL_VALUE = "-1" ]]*/)
{
    DaqStatus error = DAQ_OK;
    int i;

    fltCheck (fltCheckCount (count, 1, DAQ_MAX_SAMPLES));
    *position = 0;
    for (i = 1; i < count; i++) {
        if (input[i] > input[*position])
            *position = i;
    }
    *peak = input[*position];
Error:
    return error;
}

// Returns the status itself rather than through fltCheck: its last parameter
// is the measurement error, which shares its name with the generated
// function's error variable.
template static DaqStatus FltDeviation(
    const double data[] /*[[ ARRAY_SIZE = "DAQ_MAX_SAMPLES", SIZE_PARAM = "count" ]]*/,
    const double reference[] /*[[ ARRAY_SIZE = "DAQ_MAX_SAMPLES" ]]*/,
    int count,
    double *error /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    int i;

    if (fltCheckCount (count, 1, DAQ_MAX_SAMPLES) != DAQ_OK)
        return DAQ_ERR_ARGUMENT;
    *error = 0.0;
    for (i = 0; i < count; i++) {
        if (fltAbs (data[i] - reference[i]) > *error)
            *error = fltAbs (data[i] - reference[i]);
    }
    return DAQ_OK;
}
