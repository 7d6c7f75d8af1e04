/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "nmCheck",
     ERROR_LABEL = "Done", AUTO_GEN_ARRAY_SIZE_PARAMS ]]*/
// Steps whose variables take names that can clash: a time stamp, arrays with
// their sizes beside them in the generated function, outputs, and an inline
// step with locals of its own.
#include <string.h>
#define nmCheck(call) do { status = (call); if (status < 0) goto Done; } while (0)

/// A calendar time as the TM directive writes it.
typedef struct {
    int second;
    int minute;
    int hour;
    int day;
    int month;
    int year;
    int dayOfWeek;
    int dayOfYear;
    int isDst;
} NmTime;

template static int NmStart(NmTime stamp, double *level);
template static int NmFill(double level, double samples[], int *count, double *stamp);
template inline static void NmMean(const double samples[], int count, double *mean);
template static int NmScale(const double samples[], int count, double gain, double scaled[]);

/// The level at a time of day.
template static int NmStart(NmTime stamp /*[[ TM ]]*/,
    double *level /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    *level = stamp.hour + stamp.minute / 60.0;
    return 0;
}

/// Samples rising from a level, how many, and when the last was taken.
template static int NmFill(double level,
    double samples[] /*[[ OUT, ARRAY_SIZE = "8", SIZE_PARAM = "count" ]]*/,
    int *count /*[[ OUT, INITIAL_VALUE = "8" ]]*/, double *stamp /*[[ OUT ]]*/)
{
    int i;

    for (i = 0; i < *count; i++)
        samples[i] = level + i;
    *stamp = *count;
    return 0;
}

/// The mean of the samples.
template inline static void NmMean(const double samples[] /*[[ SIZE_PARAM = "count" ]]*/,
    int count, double *mean /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    int i;
    double sum = 0.0;

    for (i = 0; i < count; i++)
        sum += samples[i];
    *mean = sum / count;
}

/// The samples times a gain.
template static int NmScale(const double samples[] /*[[ SIZE_PARAM = "count" ]]*/, int count,
    double gain, double scaled[] /*[[ OUT, ARRAY_SIZE = "8" ]]*/)
{
    int i;

    for (i = 0; i < count; i++)
        scaled[i] = samples[i] * gain;
    return 0;
}
