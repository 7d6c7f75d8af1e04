/* The types of the text_mends template that its generated headers name: a
   header compiles alone, in C and in C++, when it includes this. */
#ifndef TEXT_MENDS_TYPES_H
#define TEXT_MENDS_TYPES_H

/* What TxConfigure sets up. */
typedef struct {
    int count;
    int level;
    int mode;
} TxConfig;

/* What TxOpen opens. */
typedef struct {
    int range;
    char name[8];
    int closed;
} TxHandle;

#endif /* TEXT_MENDS_TYPES_H */
