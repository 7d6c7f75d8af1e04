//**************************************************************************
//* WARNING: This file was automatically generated.  Any changes you make  *
//*          to this file will be lost if you generate the file again.     *
//**************************************************************************
static int Acquire(double rate, int *count);

int MyFunction(double rate,
               int *n)
{
	int error = 0;
    int count;

	errChk(Acquire(rate, &count));

    *n = count;

Error:
	return error;
}

// Acquires samples at a rate.
static int Acquire(double rate, int *count)
{
    *count = (int) (rate * 2.0);
    return 0;
}
