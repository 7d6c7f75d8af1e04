/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "check",
     ERROR_LABEL = "Done", AUTO_GEN_ARRAY_SIZE_PARAMS ]]*/
#include <string.h>

#define check(call) do { status = (call); if (status < 0) goto Done; } while (0)
#define MAX_SAMPLES 64

/// Multiplies count samples by a factor; filled tells how many it wrote.
template static int Gain(const double samples[], int count, double factor, double scaled[],
    int *filled);
/// The largest of count samples.
template static int Peak(const double samples[], int count, double *peak);

template static int Gain(const double samples[] /*[[ SIZE_PARAM = "count" ]]*/,
    int count, double factor,
    double scaled[] /*[[ OUT, ARRAY_SIZE = "MAX_SAMPLES", SIZE_PARAM = "filled" ]]*/,
    int *filled /*[[ OUT, INITIAL_VALUE = "0" ]]*/)
{
    int i;

    if (count > MAX_SAMPLES)
        return -1;
    for (i = 0; i < count; i++)
        scaled[i] = samples[i] * factor;
    *filled = count;
    return 0;
}

template static int Peak(const double samples[] /*[[ SIZE_PARAM = "count" ]]*/, int count,
    double *peak /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    int i;

    for (i = 0; i < count; i++)
        if (i == 0 || samples[i] > *peak)
            *peak = samples[i];
    return count > 0 ? 0 : -1;
}
