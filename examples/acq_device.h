/* The acquisition device that the sample template acquire.c drives: a
 * channel opened by its name, then read in blocks of samples.  A program that
 * uses code generated from acquire.c supplies these functions. */
#ifndef ACQ_DEVICE_H
#define ACQ_DEVICE_H

/* An open channel of the device; only the device's functions look inside. */
typedef struct AcqDevice AcqDevice;

/* Opens the device that serves a channel, for example "dev0/ai1", and stores
 * it in *device.  0 on success, a negative error otherwise. */
int acqDeviceOpen(const char *channel, AcqDevice **device);

/* Reads count samples at rate samples per second into samples.  The number
 * of samples read, or a negative error. */
int acqDeviceRead(AcqDevice *device, double rate, double *samples, int count);

#endif
