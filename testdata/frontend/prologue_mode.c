/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "check" ]]*/
#include <stdio.h>

/// Shared state stays in the prologue outside exclude mode.
typedef struct { int id; } Device;
static Device devices[4];
#define DEVICE_COUNT 4

// Author's note: not written anywhere.
/// Opens a device.
template static int OpenDevice(int id, Device **device /*[[ OUT, INITIAL_VALUE = "NULL" ]]*/);
utility static int validId(int id);

utility static int validId(int id)
{
    return id >= 0 && id < DEVICE_COUNT;
}

template static int OpenDevice(int id, Device **device /*[[ OUT ]]*/)
{
    if (!validId(id)) return -1;
    *device = &devices[id];
    return 0;
} /* after the body */

/*[[ AFTER_GENERATED_FUNCTION_COMMENT = "/* end */" ]]*/
template inline static void Pulse(unsigned long width);
template inline static void Pulse(unsigned long width /*[[ INIT = "width = width * 2;" ]]*/)
{
    printf ("%lu\n", width);
}
