/* Calls the generated Pipeline with four values, as the README's example of
   #line markers builds it: cc -std=c99 -Wall -g -I. out/pipeline.c main.c */
#include <stdio.h>
#include "out/pipeline.h"

int main(void)
{
    const double values[4] = {1, 2, 3, 4};
    double result = 0;
    SenHandle opened = 0;
    const int status = Pipeline(values, &result, &opened);

    printf("%d %g %d\n", status, result, opened);
    return status == 0 && result == 20.0 && opened == 1 ? 0 : 1;
}
