/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "errChk", ERROR_LABEL = "Error" ]]*/
template static int Acquire(double rate, int *count);

/// Acquires samples at a rate.
template static int Acquire(double rate, int *count /*[[ OUT ]]*/)
{
    *count = (int) (rate * 2.0);
    return 0;
}
