/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "errChk" ]]*/
template static int Acquire(double rate, int *count);
template static int Acquire(double rate, int *count /*[[ OUT ]]*/)
{
    return 0;
}
