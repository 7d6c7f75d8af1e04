/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_INIT = "0",
     ERROR_MACRO = "fauCheck", ERROR_LABEL = "Error" ]]*/
// Faults that only a compiler sees: a copied body that gives a double to a
// pointer, and an INIT text that names a variable nobody declares.
#include <stddef.h>

#define fauCheck(call)   \
    do {                 \
        status = (call); \
        if (status < 0)  \
            goto Error;  \
    } while (0)

/// Scales a value; its statements are copied into the caller.
template inline static void FauScale(double value, double gain, double *scaled);
/// Opens a handle.
template static int FauOpen(int *handle);

template inline static void FauScale(double value, double gain, double *scaled /*[[ OUT ]]*/)
{
    double *wrong = value;
    *scaled = value * gain + (wrong != NULL);
}

template static int FauOpen(int *handle /*[[ OUT, INITIAL_VALUE = "0",
                                             INIT = "handle = undeclaredHandle;\n" ]]*/)
{
    return *handle > 0 ? 0 : -1;
}
