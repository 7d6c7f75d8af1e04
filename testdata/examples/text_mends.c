/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS,
     ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "txCheck",
     ERROR_LABEL = "Done",
     ADD_TO_INCLUDE_BEFORE = "#include \"text_mends_types.h\"\n" ]]*/
#include <string.h>
#include "text_mends_types.h"

// Steps whose generated text plain rules got wrong: member names in inline
// bodies, an output reached through its address, INIT and DISCARD code that
// names parameters passed literals and parameters bound to the caller's
// pointer, the size of a linked array beside an output of the same size,
// names that only the written texts and the lookup table's names use, text
// for char arrays, an inline body that ends in an unbraced if, a constant
// array input sized by a later input, a pointer to constant text as output.

/// Stops the generated function at the first failing step.
#define txCheck(call) do { status = (call); if (status != 0) goto Done; } while (0)

/// The level TxConfigure gives; only an inline body names it.
#define TX_LEVEL 7
/// Named only by the lookup table's names of a range.
#define TX_RANGE_LOW 1
#define TX_RANGE_HIGH 2
/// Named only by an ARRAY_SIZE, by INIT code and by DISCARD code.
#define TX_NAME_LENGTH 16
#define TX_START (-1)
#define TX_BONUS 100
/// Left out: nothing written names it.
#define TX_UNUSED 0

/// A conditional group stays in the prologue whole, its #define lines too.
#if defined(TX_WIDE)
#define TX_CLIP 1000.0
#else
#define TX_CLIP 2.5
#endif

/// Reached through its constant, which the lookup table names.
typedef enum { TX_MODE_PLAIN, TX_MODE_SCALED } TxMode;

utility static int txOpen(TxHandle *handle, int range, const char *name);
utility static void txClose(TxHandle *handle);

/// Sets a configuration up in the generated function itself.
template inline static void TxConfigure(TxConfig *cfg, int count, int mode);
/// Checks the handle that INIT opened.
template static int TxOpen(TxHandle *handle, int range, const char *name);
/// Fills count values with 1, 2, 3 ...
template static int TxMake(double block[], int count);
/// Doubles count values.
template static int TxDouble(const double input[], int count, double output[]);
/// Counts one more.
template static int TxCounter(int *count);
/// Copies a text of at most TX_NAME_LENGTH - 1 characters.
template static int TxLabel(const char name[], char copy[]);
/// The length of a text.
template static int TxMeasure(const char text[], int *length);
/// Clips a value in the generated function itself.
template inline static void TxClip(double *value);
/// The sum of n values.
template static int TxSum(const double values[], int n, double *sum);
/// The name of the unit, which the caller must not change.
template static int TxUnit(const char **unit);

utility static int txOpen(TxHandle *handle, int range, const char *name)
{
    handle->range = range;
    strncpy (handle->name, name, sizeof handle->name - 1);
    handle->name[sizeof handle->name - 1] = '\0';
    handle->closed = 0;
    return 0;
}

utility static void txClose(TxHandle *handle)
{
    handle->closed = 1;
}

template inline static void TxConfigure(TxConfig *cfg /*[[ OUT ]]*/, int count,
    int mode /*[[ ENUM = "Mode" ]]*/)
{
    int status = 0;

    cfg->count = count;
    cfg->level = TX_LEVEL;
    cfg->mode = mode;
Done:
    return;
}

template static int TxOpen(
    TxHandle *handle /*[[ OUT, INIT = "txOpen (&handle, range, name);\n",
                          DISCARD = "txClose (&handle);" ]]*/,
    int range /*[[ ENUM = "Range" ]]*/, const char *name)
{
    return handle->range == range && strcmp (handle->name, name) == 0 ? 0 : -1;
}

template static int TxMake(double block[] /*[[ OUT, ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/,
    int count)
{
    int i;

    for (i = 0; i < count; i++)
        block[i] = i + 1;
    return 0;
}

template static int TxDouble(const double input[] /*[[ SIZE_PARAM = "count" ]]*/, int count,
    double output[] /*[[ OUT, ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/)
{
    int i;

    for (i = 0; i < count; i++)
        output[i] = 2 * input[i];
    return 0;
}

template static int TxCounter(
    int *count /*[[ OUT, INIT = "count = TX_START;\n", DISCARD = "count += TX_BONUS;" ]]*/)
{
    ++*count;
    return 0;
}

template static int TxLabel(const char name[] /*[[ ARRAY_SIZE = "TX_NAME_LENGTH" ]]*/,
    char copy[] /*[[ OUT, ARRAY_SIZE = "TX_NAME_LENGTH" ]]*/)
{
    strcpy (copy, name);
    return 0;
}

template static int TxMeasure(const char text[], int *length /*[[ OUT ]]*/)
{
    *length = (int) strlen (text);
    return 0;
}

template inline static void TxClip(double *value /*[[ OUT, INITIAL_VALUE = "TX_CLIP * 4" ]]*/)
{
    int status = 0;

    if (*value > TX_CLIP)
        *value = TX_CLIP;
Done:
    return;
}

template static int TxSum(const double values[] /*[[ ARRAY_SIZE = "n" ]]*/, int n,
    double *sum /*[[ OUT ]]*/)
{
    int i;

    *sum = 0;
    for (i = 0; i < n; i++)
        *sum += values[i];
    return 0;
}

template static int TxUnit(const char **unit /*[[ OUT ]]*/)
{
    *unit = "volt";
    return 0;
}
