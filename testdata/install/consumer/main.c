/*
 * Calls ScaleInput once with 4.0, prints error and output, and exits with that error.
 */
#include <stdio.h>

#include "scale_task.h"

int main(void) {
  double y = 0;
  const int error = ScaleInput(4.0, &y);
  printf("%d %g\n", error, y);
  return error;
}
