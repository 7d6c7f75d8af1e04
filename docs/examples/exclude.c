/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS,
     ERROR_TYPE = "Status", ERROR_VARNAME = "status", ERROR_INIT = "STATUS_OK",
     ERROR_MACRO = "check", ERROR_LABEL = "Done" ]]*/
#include <stdio.h>

/// Every step's result: negative values are errors.
typedef int Status;

#define STATUS_OK 0
#define check(call) do { status = (call); if (status < 0) goto Done; } while (0)

/// Kept: Celsius names it.
#define ABSOLUTE_ZERO (-273.15)
/// Left out: no step that the task uses names it.
#define FAHRENHEIT_OFFSET 32.0

/// Left out, with the template and the utility that use it.
static int conversions = 0;

utility static int isPlausible(double kelvin);
utility static double toFahrenheit(double celsius);

/// Converts kelvin to degrees Celsius.
template static Status Celsius(double kelvin, double *celsius);
/// Converts degrees Celsius to Fahrenheit.
template static Status Fahrenheit(double celsius, double *fahrenheit);

utility static int isPlausible(double kelvin)
{
    return kelvin >= 0.0;
}

utility static double toFahrenheit(double celsius)
{
    conversions++;
    return celsius * 1.8 + FAHRENHEIT_OFFSET;
}

template static Status Celsius(double kelvin, double *celsius /*[[ OUT ]]*/)
{
    if (!isPlausible (kelvin))
        return -1;
    *celsius = kelvin + ABSOLUTE_ZERO;
    return STATUS_OK;
}

template static Status Fahrenheit(double celsius, double *fahrenheit /*[[ OUT ]]*/)
{
    *fahrenheit = toFahrenheit (celsius);
    return STATUS_OK;
}
