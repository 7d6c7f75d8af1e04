/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "check", ERROR_LABEL = "Error" ]]*/
template int Scale(double gain);

template static int Scale(double gain)
{
    return 0;
}
