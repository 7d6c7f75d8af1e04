/*[[ EXCLUDE_UNREFERENCED_CONSTRUCTS,
     ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_INIT = "MND_OK",
     ERROR_MACRO = "mndCheck", ERROR_LABEL = "Done" ]]*/
#include <stdlib.h>
#include <string.h>

// Steps that exercise what plain template rules get wrong: string values with
// quotes, backslashes and control characters; array sizes and initial values
// that name a parameter passed as a literal; outputs updated in place through
// links; an output written through a parameter of the generated function; an
// input array of a size that only the caller knows; 64-bit values at the ends
// of their range; a negative argument after a minus in an inline template.
// No template names the error macro or MND_OK: the generated function does.

/// Nonzero for a failed step.
#define MND_FAILED(result) ((result) != MND_OK)

/// Success.
#define MND_OK 0

/// What no step uses stays out of the generated file.
#define MND_UNUSED 42

/// Stops the generated function at the first failing step.
#define mndCheck(call)               \
    do {                             \
        status = (call);             \
        if (MND_FAILED (status))     \
            goto Done;               \
    } while (0)

/// Copies a text into a buffer of 64 characters.
template static int MndCopyText(const char *text, char copy[]);
/// Sets count values, tells how many it set and how far below limit that is.
template static int MndFill(double data[], int count, double value, int *filled, int limit,
    int *remaining);
/// Adds amount to each of count values.
template static int MndAdd(double data[], int count, double amount);
/// Counts one more.
template static int MndIncrement(int *counter);
/// Appends a word to a text that grows on the heap.
template static int MndAppend(char **text, const char *word);
/// The sum of count values of an array whose size only the caller knows.
template static int MndSum(const double data[], int count, double *sum);
/// Copies the widest values there are.
template static int MndWide(unsigned long long big, long long small, unsigned long long *bigCopy,
    long long *smallCopy);
/// The value less a step, computed in the generated function itself.
template inline static void MndLower(int value, int step, int *lowered);

template static int MndCopyText(const char *text, char copy[] /*[[ OUT, ARRAY_SIZE = "64" ]]*/)
{
    strncpy (copy, text, 63);
    copy[63] = '\0';
    return 0;
}

template static int MndFill(
    double data[] /*[[ OUT, ARRAY_SIZE = "count" ]]*/,
    int count, double value,
    int *filled /*[[ OUT, INITIAL_VALUE = "count * 0" ]]*/,
    int limit,
    int *remaining /*[[ OUT, INITIAL_VALUE = "0-limit" ]]*/)
{
    int i;

    for (i = 0; i < count; i++)
        data[i] = value;
    *filled = *filled + count;
    *remaining = *remaining - count;
    if (*remaining < -limit - count)
        return -1;
    return 0;
}

template static int MndAdd(double data[] /*[[ OUT, ARRAY_SIZE = "count" ]]*/, int count,
    double amount)
{
    int i;

    for (i = 0; i < count; i++)
        data[i] += amount;
    return 0;
}

template static int MndIncrement(int *counter /*[[ OUT ]]*/)
{
    ++*counter;
    return 0;
}

template static int MndAppend(
    char **text /*[[ OUT, INITIAL_VALUE = "NULL", DISCARD = "free (text);" ]]*/,
    const char *word)
{
    size_t length = *text != NULL ? strlen (*text) : 0;
    char *grown = realloc (*text, length + strlen (word) + 1);

    if (grown == NULL)
        return -1;
    strcpy (grown + length, word);
    *text = grown;
    return 0;
}

template static int MndSum(const double data[], int count, double *sum /*[[ OUT ]]*/)
{
    int i;

    *sum = 0;
    for (i = 0; i < count; i++)
        *sum += data[i];
    return 0;
}

template static int MndWide(unsigned long long big, long long small,
    unsigned long long *bigCopy /*[[ OUT ]]*/, long long *smallCopy /*[[ OUT ]]*/)
{
    *bigCopy = big;
    *smallCopy = small;
    return 0;
}

template inline static void MndLower(int value, int step, int *lowered /*[[ OUT ]]*/)
{
    int status = MND_OK;

    *lowered = value-step;
Done:
    return;
}
