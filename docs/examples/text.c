/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "status", ERROR_MACRO = "check",
     ERROR_LABEL = "Done",
     BEFORE_GENERATED_FUNCTION_COMMENT = "/* Runs the configured task. */\n",
     AFTER_GENERATED_FUNCTION_COMMENT = "/* The steps of the task. */\n\n",
     HEADER_FILE_COMMENT = "/* 0, or the first step's error. */\n",
     ADD_TO_INCLUDE_BEFORE = "#include <stddef.h>\n",
     ADD_TO_INCLUDE_AFTER = "/* Generated from text.c. */\n\n" ]]*/
#include <stddef.h>

#define check(call) do { status = (call); if (status < 0) goto Done; } while (0)

/// Counts the bytes of a text.
template static int Length(const char *text, size_t *length);

template static int Length(const char *text, size_t *length /*[[ OUT ]]*/)
{
    *length = 0;
    while (text[*length] != '\0')
        ++*length;
    return 0;
}
