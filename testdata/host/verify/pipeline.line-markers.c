//**************************************************************************
//* WARNING: This file was automatically generated.  Any changes you make  *
//*          to this file will be lost if you generate the file again.     *
//**************************************************************************
#line 6 "sense.c"
#include <stddef.h>
#include "sense.h"

#define senCheck(call)   \
    do {                 \
        status = (call); \
        if (status < 0)  \
            goto Error;  \
    } while (0)

static SenHandle senOpenHandle(void);
#line 22 "sense.c"
// Opens a handle.
static int SenOpen(SenHandle *handle);
#line 18 "sense.c"
// Adds up count values.
static int SenSum(const double values[], int count, double *sum);

#line 25 "out/pipeline.c"
int Pipeline(const double values[4],
             double *result,
             SenHandle *opened)
{
	int status = 0;
#line 46 "sense.c"
    SenHandle handle = 0;
#line 31 "sense.c"
    double sum;
#line 40 "sense.c"
    double scaled;
#line 42 "sense.c"
    int unused = 0;

#line 47 "sense.c"
    handle = senOpenHandle ();

#line 46 "sense.c"
	senCheck(SenOpen(&handle));

#line 30 "sense.c"
	senCheck(SenSum(values, 4, &sum));

#line 43 "sense.c"
    scaled = sum * 2;

#line 52 "out/pipeline.c"
    *result = scaled;
    *opened = handle;

Error:
	return status;
}

#line 46 "sense.c"
static int SenOpen(SenHandle *handle)
#line 48 "sense.c"
{
    return *handle > 0 ? 0 : -1;
}
#line 30 "sense.c"
static int SenSum(const double values[], int count,
    double *sum)
{
    double total = 0.0;
    for (int i = 0; i < count; ++i)
        total += values[i];
    *sum = total;
    return 0;
}

#line 25 "sense.c"
static SenHandle senOpenHandle(void)
{
    return 1;
}

