/* The sensor device that sensor.c drives; a program that uses code
 * generated from sensor.c supplies its function. */
#ifndef SENSOR_H
#define SENSOR_H

/* The current value of a channel of the device. */
double snsDeviceRead(int channel);

#endif
