/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "check",
     ERROR_LABEL = "Done" ]]*/
#define check(call) do { status = (call); if (status < 0) goto Done; } while (0)

typedef enum { MODE_SINGLE, MODE_CONTINUOUS } Mode;

/// A calendar time in the fields, and the order, that TM writes.
typedef struct {
    int second, minute, hour, day, month, year, dayOfWeek, dayOfYear, isDst;
} Stamp;

/// Starts a measurement in a mode at a time; minutes tells the minute of the day.
template static int Schedule(Mode mode, Stamp start, int *minutes);

template static int Schedule(Mode mode /*[[ ENUM = "Mode" ]]*/,
    Stamp start /*[[ TM ]]*/,
    int *minutes /*[[ OUT ]]*/)
{
    *minutes = start.hour * 60 + start.minute;
    return mode == MODE_CONTINUOUS ? 1 : 0;
}
