/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "errChk", ERROR_LABEL = "Error" ]]*/

/// The word static is missing.
template int Scale(double *value, double factor);

/// Templates must return the error type.
template static long Offset(double *value, double offset);

template static int Clip(double *value, double limit)
{
    if (*value > limit)
        *value = limit;
    return 0;
}
