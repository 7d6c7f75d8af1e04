/* The public side of the daq template library: what a generated header and
   the programs that call a generated function need.  Both templates of the
   library include it, and so does every header generated from them. */
#ifndef DAQ_H
#define DAQ_H

/* The result of every step and of the generated function: DAQ_OK, or the
   first error, which is negative. */
typedef int DaqStatus;

#define DAQ_OK 0
#define DAQ_ERR_CHANNEL (-1)     /* the channel name names no channel */
#define DAQ_ERR_ARGUMENT (-2)    /* a count, rate, range or width out of bounds */
#define DAQ_ERR_CALIBRATION (-3) /* the calibration date is not plausible */
#define DAQ_ERR_MEMORY (-4)      /* a device record could not be allocated */

/* The most samples that one block holds. */
#define DAQ_MAX_SAMPLES 64

/* The size of a record header text, terminating zero included. */
#define DAQ_HEADER_LENGTH 96

#endif /* DAQ_H */
