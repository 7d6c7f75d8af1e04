/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "check" ]]*/
#define check(call) do { error = (call); } while (0)
template static int Scale(double gain, double input, double *output);

template static int Scale(double gain, double input, double *output /*[[ OUT ]]*/)
{
    *output = gain * input;
    return 0;
}
