/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "check", ERROR_LABEL = "Error" ]]*/
#define check(call) do { error = (call); if (error < 0) goto Error; } while (0)

template static int Scale(double gain, double input, double *output);

/// Multiplies the input by a gain.
template static int Scale(double gain, double input, double *output /*[[ OUT ]]*/)
{
    *output = gain * input;
    return 0;
}
