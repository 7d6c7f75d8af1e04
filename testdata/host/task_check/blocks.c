/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "blkCheck",
     ERROR_LABEL = "Done", AUTO_GEN_ARRAY_SIZE_PARAMS ]]*/
// Block steps that keep every construct of the file and take the size of
// every array beside it; there is no lookup table beside this file.
#define blkCheck(call) do { status = (call); if (status < 0) goto Done; } while (0)

static int blkRounds = 1;

template static int BlkSum(const double block[], int count, int blkRounds, double *sum);
template static int BlkPick(int mode);

/// The sum of a block, taken blkRounds times.
template static int BlkSum(const double block[] /*[[ SIZE_PARAM = "count" ]]*/, int count,
    int blkRounds, double *sum /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    int i;

    for (i = 0; i < count; i++)
        *sum += block[i] * blkRounds;
    return 0;
}

/// Picks a mode by its name.
template static int BlkPick(int mode /*[[ ENUM = "Mode" ]]*/)
{
    return mode < 0;
}

// An output array whose size the step is given: with
// AUTO_GEN_ARRAY_SIZE_PARAMS the generated function returns that size too.
#include <string.h>

/// Fills count values of a block of 8.
template static int BlkFill(int count, double filled[]);

template static int BlkFill(int count,
    double filled[] /*[[ OUT, ARRAY_SIZE = "8", SIZE_PARAM = "count" ]]*/)
{
    int i;

    for (i = 0; i < count; i++)
        filled[i] = i;
    return 0;
}
