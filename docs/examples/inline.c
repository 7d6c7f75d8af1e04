/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "check",
     ERROR_LABEL = "Done" ]]*/
#define check(call) do { status = (call); if (status < 0) goto Done; } while (0)

/// The mean of count samples, computed in the generated function itself.
template inline static void Mean(const double samples[], int count, double *mean);

template inline static void Mean(const double samples[] /*[[ SIZE_PARAM = "count" ]]*/,
    int count, double *mean /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    int status = 0;
    int i;
    double sum = 0.0;

    /// The mean of the block; an empty block fails.
    check (count > 0 ? 0 : -1);
    for (i = 0; i < count; i++)
        sum += samples[i];
    *mean = sum / count;
Done:
    return;
}
