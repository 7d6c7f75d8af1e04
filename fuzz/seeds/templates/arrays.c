/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "check", ERROR_LABEL = "Error" ]]*/
#include <string.h>
#include <stdint.h>
#include <stddef.h>
#include <stdbool.h>
typedef struct { double x; } Sample;
#define N 4
#define check(call) do { error = (call); if (error < 0) goto Error; } while (0)
template static int A0(char out[], int count);
template static int A0(char out[] /*[[ OUT, ARRAY_SIZE = "1" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A1(unsigned char out[], int count);
template static int A1(unsigned char out[] /*[[ OUT, ARRAY_SIZE = "16" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A2(signed char out[], int count);
template static int A2(signed char out[] /*[[ OUT, ARRAY_SIZE = "0x10" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A3(short out[], int count);
template static int A3(short out[] /*[[ OUT, ARRAY_SIZE = "(4)" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A4(unsigned short out[], int count);
template static int A4(unsigned short out[] /*[[ OUT, ARRAY_SIZE = "+8" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A5(short int out[], int count);
template static int A5(short int out[] /*[[ OUT, ARRAY_SIZE = "2000000" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A6(int out[], int count);
template static int A6(int out[] /*[[ OUT, ARRAY_SIZE = "0X7FFFFFFF" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A7(unsigned out[], int count);
template static int A7(unsigned out[] /*[[ OUT, ARRAY_SIZE = "2147483648" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A8(unsigned int out[], int count);
template static int A8(unsigned int out[] /*[[ OUT, ARRAY_SIZE = "count" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A9(long out[], int count);
template static int A9(long out[] /*[[ OUT, ARRAY_SIZE = "N + 1" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A10(long int out[], int count);
template static int A10(long int out[] /*[[ OUT, ARRAY_SIZE = "1" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A11(unsigned long out[], int count);
template static int A11(unsigned long out[] /*[[ OUT, ARRAY_SIZE = "16" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A12(long long out[], int count);
template static int A12(long long out[] /*[[ OUT, ARRAY_SIZE = "0x10" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A13(unsigned long long out[], int count);
template static int A13(unsigned long long out[] /*[[ OUT, ARRAY_SIZE = "(4)" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A14(float out[], int count);
template static int A14(float out[] /*[[ OUT, ARRAY_SIZE = "+8" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A15(double out[], int count);
template static int A15(double out[] /*[[ OUT, ARRAY_SIZE = "2000000" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A16(long double out[], int count);
template static int A16(long double out[] /*[[ OUT, ARRAY_SIZE = "0X7FFFFFFF" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A17(_Bool out[], int count);
template static int A17(_Bool out[] /*[[ OUT, ARRAY_SIZE = "2147483648" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A18(bool out[], int count);
template static int A18(bool out[] /*[[ OUT, ARRAY_SIZE = "count" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A19(int8_t out[], int count);
template static int A19(int8_t out[] /*[[ OUT, ARRAY_SIZE = "N + 1" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A20(uint8_t out[], int count);
template static int A20(uint8_t out[] /*[[ OUT, ARRAY_SIZE = "1" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A21(int16_t out[], int count);
template static int A21(int16_t out[] /*[[ OUT, ARRAY_SIZE = "16" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A22(uint16_t out[], int count);
template static int A22(uint16_t out[] /*[[ OUT, ARRAY_SIZE = "0x10" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A23(int32_t out[], int count);
template static int A23(int32_t out[] /*[[ OUT, ARRAY_SIZE = "(4)" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A24(uint32_t out[], int count);
template static int A24(uint32_t out[] /*[[ OUT, ARRAY_SIZE = "+8" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A25(int64_t out[], int count);
template static int A25(int64_t out[] /*[[ OUT, ARRAY_SIZE = "2000000" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A26(uint64_t out[], int count);
template static int A26(uint64_t out[] /*[[ OUT, ARRAY_SIZE = "0X7FFFFFFF" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A27(size_t out[], int count);
template static int A27(size_t out[] /*[[ OUT, ARRAY_SIZE = "2147483648" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A28(ptrdiff_t out[], int count);
template static int A28(ptrdiff_t out[] /*[[ OUT, ARRAY_SIZE = "count" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A29(intptr_t out[], int count);
template static int A29(intptr_t out[] /*[[ OUT, ARRAY_SIZE = "N + 1" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A30(uintptr_t out[], int count);
template static int A30(uintptr_t out[] /*[[ OUT, ARRAY_SIZE = "1" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A31(const double out[], int count);
template static int A31(const double out[] /*[[ OUT, ARRAY_SIZE = "16" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A32(volatile int out[], int count);
template static int A32(volatile int out[] /*[[ OUT, ARRAY_SIZE = "0x10" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
template static int A33(Sample out[], int count);
template static int A33(Sample out[] /*[[ OUT, ARRAY_SIZE = "(4)" ]]*/, int count)
{
    (void) out;
    (void) count;
    return 0;
}
