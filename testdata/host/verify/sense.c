/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_INIT = "0",
     ERROR_MACRO = "senCheck", ERROR_LABEL = "Error",
     ADD_TO_INCLUDE_BEFORE = "#include \"sense.h\"\n" ]]*/
// Steps of a small sensor pipeline: a sum over a block, a scale copied into
// the caller, and a handle opened before the first step.
#include <stddef.h>
#include "sense.h"

#define senCheck(call)   \
    do {                 \
        status = (call); \
        if (status < 0)  \
            goto Error;  \
    } while (0)

utility static SenHandle senOpenHandle(void);

/// Adds up count values.
template static int SenSum(const double values[], int count, double *sum);
/// Scales a value; its statements are copied into the caller.
template inline static void SenScale(double value, double gain, double *scaled);
/// Opens a handle.
template static int SenOpen(SenHandle *handle);

utility static SenHandle senOpenHandle(void)
{
    return 1;
}

template static int SenSum(const double values[] /*[[ ARRAY_SIZE = "4" ]]*/, int count,
    double *sum /*[[ OUT ]]*/)
{
    double total = 0.0;
    for (int i = 0; i < count; ++i)
        total += values[i];
    *sum = total;
    return 0;
}

template inline static void SenScale(double value, double gain, double *scaled /*[[ OUT ]]*/)
{
    int unused = 0;
    *scaled = value * gain;
}

template static int SenOpen(SenHandle *handle /*[[ OUT, INITIAL_VALUE = "0",
                                                    INIT = "handle = senOpenHandle ();\n" ]]*/)
{
    return *handle > 0 ? 0 : -1;
}
