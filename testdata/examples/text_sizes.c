/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "szCheck",
     ERROR_LABEL = "Done", AUTO_GEN_ARRAY_SIZE_PARAMS ]]*/
// Size parameters that AUTO_GEN_ARRAY_SIZE_PARAMS adds: for an output array
// whose SIZE_PARAM the step is given rather than writes, and for an input
// array whose ARRAY_SIZE names its own size parameter, which comes after it.
#include <string.h>

#define szCheck(call) do { status = (call); if (status != 0) goto Done; } while (0)

/// Fills count values with 10, 20, 30 ...
template static int SzMake(double block[], int count);
/// The sum of n values.
template static int SzSum(const double values[], int n, double *sum);

template static int SzMake(double block[] /*[[ OUT, ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/,
    int count)
{
    int i;

    for (i = 0; i < count; i++)
        block[i] = 10.0 * (i + 1);
    return 0;
}

template static int SzSum(const double values[] /*[[ ARRAY_SIZE = "n", SIZE_PARAM = "n" ]]*/,
    int n, double *sum /*[[ OUT ]]*/)
{
    int i;

    *sum = 0;
    for (i = 0; i < n; i++)
        *sum += values[i];
    return 0;
}
