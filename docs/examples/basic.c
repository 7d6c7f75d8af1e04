/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_INIT = "0",
     ERROR_MACRO = "check", ERROR_LABEL = "Done" ]]*/
// Leaves the generated function at the first step that fails.
#define check(call) do { status = (call); if (status < 0) goto Done; } while (0)

/// Scales a reading: value * gain + offset.
template static int Scale(double value, double gain, double offset, double *result);
/// Adds two readings.
template static int Add(double a, double b, double *sum);

template static int Scale(double value, double gain, double offset,
    double *result /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    *result = value * gain + offset;
    return 0;
}

template static int Add(double a, double b, double *sum /*[[ OUT ]]*/)
{
    *sum = a + b;
    return 0;
}
