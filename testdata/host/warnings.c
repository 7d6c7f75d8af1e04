/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "check",
     ERROR_LABLE = "Error" ]]*/
/// Parses, but the error label is misspelt and so is a parameter's OUT.
template inline static void Clear(int count, int *value);

template inline static void Clear(int count, int *value /*[[ OTU ]]*/)
{
    if (count == 0)
        return;
    *value = 0;
}
