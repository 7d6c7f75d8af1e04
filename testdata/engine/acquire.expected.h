//**************************************************************************
//* WARNING: This file was automatically generated.  Any changes you make  *
//*          to this file will be lost if you generate the file again.     *
//**************************************************************************
#ifndef MYTASK_INCLUDE
#define MYTASK_INCLUDE

#ifdef __cplusplus
	extern "C" {
#endif

int MyFunction(double rate,
               int *n);

#ifdef __cplusplus
	}
#endif

#endif // ifndef MYTASK_INCLUDE
