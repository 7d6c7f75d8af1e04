/* What a caller of the generated pipeline needs: the handle type. */
#ifndef SENSE_H
#define SENSE_H

/* Handles are numbered from one. */
typedef int SenHandle;

#endif
