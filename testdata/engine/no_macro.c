/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_LABEL = "Error" ]]*/
template static int Acquire(double rate);
template static int Acquire(double rate)
{
    return 0;
}
