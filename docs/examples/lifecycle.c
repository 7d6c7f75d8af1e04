/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "tryStep",
     ERROR_LABEL = "Cleanup" ]]*/
#include <stdlib.h>
#include <string.h>

#define tryStep(call) do { error = (call); if (error != 0) goto Cleanup; } while (0)

typedef struct {
    char text[64];
    size_t length;
} Buffer;

/// Checks the buffer that INIT allocated.
template static int Start(Buffer **buffer);
/// Appends a word to the buffer.
template static int Append(Buffer *buffer, const char *word);
/// Hands a copy of the buffer's text to the caller, who frees it.
template static int Finish(Buffer *buffer, char **text);

template static int Start(Buffer **buffer /*[[ OUT, INITIAL_VALUE = "NULL",
                                              INIT = "buffer = calloc (1, sizeof (Buffer));\n",
                                              DISCARD = "free (buffer);" ]]*/)
{
    return *buffer != NULL ? 0 : -1;
}

template static int Append(Buffer *buffer, const char *word)
{
    size_t length = strlen (word);

    if (buffer->length + length >= sizeof buffer->text)
        return -2;
    memcpy (buffer->text + buffer->length, word, length + 1);
    buffer->length += length;
    return 0;
}

template static int Finish(Buffer *buffer,
    char **text /*[[ OUT, INITIAL_VALUE = "NULL", DISCARD = "free (text);" ]]*/)
{
    *text = malloc (buffer->length + 1);
    if (*text == NULL)
        return -1;
    memcpy (*text, buffer->text, buffer->length + 1);
    return 0;
}
