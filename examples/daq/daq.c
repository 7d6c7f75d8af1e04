/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS,
     ERROR_TYPE = "DaqStatus", ERROR_VARNAME = "error", ERROR_INIT = "DAQ_OK",
     ERROR_MACRO = "daqCheck", ERROR_LABEL = "Error",
     BEFORE_GENERATED_FUNCTION_COMMENT = "/* The configured acquisition task, step by step. */\n",
     ADD_TO_INCLUDE_BEFORE = "#include \"daq.h\"\n",
     HEADER_FILE_COMMENT = "/* Runs the acquisition task: DAQ_OK, or the first error. */\n" ]]*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "daq.h"

// The daq template library: steps that open a channel of a simulated
// acquisition device, read blocks of samples from it, average and scale them
// and describe the record.  Only what the steps of a task use reaches the
// generated file: this template starts with EXCLUDE_UNREFERENCED_CONSTRUCTS.
//
// The error macro below, and whatever the error type and ERROR_INIT's value
// name, reach the generated file whether or not a step uses them: the
// generated function itself does.

/// Stops the generated function at the first failing step.
#define daqCheck(call)          \
    do {                        \
        error = (call);         \
        if (error < 0)          \
            goto Error;         \
    } while (0)

/// Channels of the simulated device: sim0/ai0 to sim0/ai3.
#define DAQ_CHANNEL_COUNT 4

/// Offset in volts that DC coupling leaves on the simulated signal.
#define DAQ_DC_OFFSET 1.0

/// Band around a trigger level that the signal must leave before it can
/// trigger again, in volts.
#define DAQ_TRIGGER_HYSTERESIS 0.05

/// How the input stage of a channel is coupled.
typedef enum {
    DAQ_COUPLING_DC,   /* the signal with its offset */
    DAQ_COUPLING_AC    /* the offset removed */
} DaqCoupling;

/// A calendar time as the TM directive writes it.
typedef struct {
    int second;
    int minute;
    int hour;
    int day;
    int month;
    int year;
    int dayOfWeek;     /* 1 is Sunday */
    int dayOfYear;
    int isDst;
} DaqTime;

/// An open channel.
typedef struct {
    int channel;
    DaqCoupling coupling;
    double range;
    DaqTime calibrated;
    long samplesRead;
} DaqDevice;

/// Where a channel starts acquiring once its trigger is armed.
typedef struct {
    double level;
    int rising;
} DaqTrigger;

/// One period of the simulated signal, in parts of the channel's range.
static const double daqStaircase[8] = { 0.0, 0.25, 0.5, 0.75, 1.0, 0.75, 0.5, 0.25 };

/// The armed trigger of every channel.
static DaqTrigger daqTriggers[DAQ_CHANNEL_COUNT];

utility static DaqStatus daqCheckRange(double value, double lowest, double highest);
utility static DaqStatus daqCheckTime(const DaqTime *time);
utility static DaqStatus daqParseChannel(const char *name, int *channel);
utility static const char *daqCouplingName(DaqCoupling coupling);
utility static double daqSimulate(const DaqDevice *device, long index);
utility static double daqTriggerLevel(const DaqTrigger *trigger);
utility static DaqDevice *daqNewDevice(void);
utility static void daqReleaseDevice(DaqDevice *device);

/// Opens a channel, for example "sim0/ai1", with its coupling, its input
/// range in volts and the date of its last calibration.
template static DaqStatus DaqOpen(const char *channel, DaqCoupling coupling, double range,
    DaqTime calibrated, DaqDevice **device);
/// Reads the next count samples of a channel at rate samples per second.
template static DaqStatus DaqRead(DaqDevice *device, double rate, double samples[], int count);
/// The mean of count samples; copied into the generated function.
template inline static void DaqAverage(const double samples[], int count, double *mean);
/// Turns count samples into engineering units: sample * gain + offset.
template static DaqStatus DaqScale(const double samples[], int count, double gain,
    double offset, double scaled[]);
/// Writes the header line of a record: the channel, its settings, the start
/// time and the number of samples read.
template static DaqStatus DaqDescribe(const DaqDevice *device, DaqTime started, char text[]);
/// Arms the trigger of a channel.
template static DaqStatus DaqArmTrigger(DaqDevice *device, double level, int rising);

utility static DaqStatus daqCheckRange(double value, double lowest, double highest)
{
    if (value < lowest || value > highest)
        return DAQ_ERR_ARGUMENT;
    return DAQ_OK;
}

utility static DaqStatus daqCheckTime(const DaqTime *time)
{
    if (time->year < 1990 || time->month < 1 || time->month > 12 || time->day < 1
        || time->day > 31 || time->dayOfYear < 1 || time->dayOfYear > 366)
        return DAQ_ERR_CALIBRATION;
    return DAQ_OK;
}

utility static DaqStatus daqParseChannel(const char *name, int *channel)
{
    // Channel names are "sim0/ai" followed by one digit.
    if (strncmp (name, "sim0/ai", 7) != 0 || name[7] < '0'
        || name[7] >= '0' + DAQ_CHANNEL_COUNT || name[8] != '\0')
        return DAQ_ERR_CHANNEL;
    *channel = name[7] - '0';
    return DAQ_OK;
}

utility static const char *daqCouplingName(DaqCoupling coupling)
{
    return coupling == DAQ_COUPLING_AC ? "AC" : "DC";
}

utility static double daqSimulate(const DaqDevice *device, long index)
{
    // Each channel runs the staircase two steps later than the one before.
    double value = device->range * daqStaircase[(index + 2 * device->channel) % 8];

    if (device->coupling == DAQ_COUPLING_DC)
        value += DAQ_DC_OFFSET;
    return value;
}

utility static double daqTriggerLevel(const DaqTrigger *trigger)
{
    return trigger->rising ? trigger->level + DAQ_TRIGGER_HYSTERESIS
                           : trigger->level - DAQ_TRIGGER_HYSTERESIS;
}

utility static DaqDevice *daqNewDevice(void)
{
    return calloc (1, sizeof (DaqDevice));
}

utility static void daqReleaseDevice(DaqDevice *device)
{
    free (device);
}

template static DaqStatus DaqOpen(const char *channel,
    DaqCoupling coupling /*[[ ENUM = "Coupling" ]]*/,
    double range,
    DaqTime calibrated /*[[ TM ]]*/,
    DaqDevice **device /*[[ OUT, INITIAL_VALUE = "NULL",
                            INIT = "device = daqNewDevice ();\n",
                            DISCARD = "daqReleaseDevice (device);" ]]*/)
{
    DaqStatus error = DAQ_OK;
    int index = 0;

    if (*device == NULL)
        return DAQ_ERR_MEMORY;
    daqCheck (daqParseChannel (channel, &index));
    daqCheck (daqCheckRange (range, 0.1, 10.0));
    daqCheck (daqCheckTime (&calibrated));
    (*device)->channel = index;
    (*device)->coupling = coupling;
    (*device)->range = range;
    (*device)->calibrated = calibrated;
    (*device)->samplesRead = 0;
Error:
    return error;
}

template static DaqStatus DaqRead(DaqDevice *device, double rate,
    double samples[] /*[[ OUT, ARRAY_SIZE = "count", SIZE_PARAM = "count" ]]*/,
    int count)
{
    DaqStatus error = DAQ_OK;
    int i;

    daqCheck (daqCheckRange (rate, 1.0, 100000.0));
    daqCheck (daqCheckRange (count, 1, DAQ_MAX_SAMPLES));
    for (i = 0; i < count; i++)
        samples[i] = daqSimulate (device, device->samplesRead + i);
    device->samplesRead += count;
Error:
    return error;
}

template inline static void DaqAverage(const double samples[] /*[[ SIZE_PARAM = "count" ]]*/,
    int count,
    double *mean /*[[ OUT, INITIAL_VALUE = "0.0" ]]*/)
{
    DaqStatus error = DAQ_OK;
    int i;
    double sum = 0.0;

    /// The mean of the block.
    daqCheck (daqCheckRange (count, 1, DAQ_MAX_SAMPLES));
    for (i = 0; i < count; i++)
        sum += samples[i];
    *mean = sum / count;
Error:
    return;
}

template static DaqStatus DaqScale(const double samples[] /*[[ SIZE_PARAM = "count" ]]*/,
    int count, double gain, double offset,
    double scaled[] /*[[ OUT, ARRAY_SIZE = "count" ]]*/)
{
    DaqStatus error = DAQ_OK;
    int i;

    daqCheck (daqCheckRange (count, 1, DAQ_MAX_SAMPLES));
    for (i = 0; i < count; i++)
        scaled[i] = samples[i] * gain + offset;
Error:
    return error;
}

template static DaqStatus DaqDescribe(const DaqDevice *device,
    DaqTime started /*[[ TM ]]*/,
    char text[] /*[[ OUT, ARRAY_SIZE = "DAQ_HEADER_LENGTH" ]]*/)
{
    DaqStatus error = DAQ_OK;
    const DaqTime *c = &device->calibrated;
    int length;

    daqCheck (daqCheckTime (&started));
    length = snprintf (text, DAQ_HEADER_LENGTH,
                       "sim0/ai%d %s %g V, calibrated %04d-%02d-%02d,"
                       " started %04d-%02d-%02d %02d:%02d:%02d (day %d), %ld samples",
                       device->channel, daqCouplingName (device->coupling), device->range,
                       c->year, c->month, c->day, started.year, started.month, started.day,
                       started.hour, started.minute, started.second, started.dayOfYear,
                       device->samplesRead);
    daqCheck (length < DAQ_HEADER_LENGTH ? DAQ_OK : DAQ_ERR_ARGUMENT);
Error:
    return error;
}

template static DaqStatus DaqArmTrigger(DaqDevice *device, double level,
    int rising /*[[ ENUM = "Edge" ]]*/)
{
    DaqStatus error = DAQ_OK;
    DaqTrigger *trigger = &daqTriggers[device->channel];

    daqCheck (daqCheckRange (level, -device->range, device->range));
    trigger->level = level;
    trigger->rising = rising;
    daqCheck (daqCheckRange (daqTriggerLevel (trigger), -device->range, device->range));
Error:
    return error;
}
