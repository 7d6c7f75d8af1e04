#!/usr/bin/python3
"""The peer that bench/compare times orvek-codegen against: a Jinja2 script that
renders the same source and header text for a chain task (orvek-bench-inputs
chain), as a user would write one for that template library.

    jinja_peer.py TASK.json OUTPUT.c     writes OUTPUT.c and OUTPUT.h
"""
import json
import os
import sys

import jinja2

BANNER = (
    "//" + "*" * 74 + "\n"
    "//* WARNING: This file was automatically generated.  Any changes you make  *\n"
    "//*          to this file will be lost if you generate the file again.     *\n"
    "//" + "*" * 74 + "\n"
)

SOURCE = """{{ banner }}#define check(call) do { status = (call); if (status != 0) goto Done; } while (0)

// Scales a value.
static int Gain(double in, double gain, double *out);

int {{ function }}(double {{ input }},
{{ pad }}double *{{ output }})
{
\tint status = 0;
{% for step in steps %}    double {{ step.var }};
{% endfor %}
{% for step in steps %}\tcheck(Gain({{ step.arg }}, {{ step.gain }}, &{{ step.var }}));

{% endfor %}    *{{ output }} = {{ steps[-1].var }};

Done:
\treturn status;
}

static int Gain(double in, double gain, double *out)
{
    *out = in * gain;
    return 0;
}
"""

HEADER = """{{ banner }}#ifndef {{ guard }}
#define {{ guard }}

#ifdef __cplusplus
\textern "C" {
#endif

int {{ function }}(double {{ input }},
{{ pad }}double *{{ output }});

#ifdef __cplusplus
\t}
#endif

#endif // ifndef {{ guard }}
"""


def number_text(value):
    """A configured number as C text: integers plainly, reals in their shortest form."""
    if isinstance(value, int):
        return str(value)
    text = repr(value)
    return text[:-2] if text.endswith(".0") else text


def main():
    task_path, source_path = sys.argv[1], sys.argv[2]
    with open(task_path, encoding="utf-8") as file:
        task = json.load(file)
    function = task.get("functionName", "MyFunction")
    input_name = task["inputs"][0]["name"]
    output_name = task["outputs"][0]["name"]
    steps = []
    for index, step in enumerate(task["steps"]):
        var = "out" if index == 0 else "out%d" % index
        arg = input_name if index == 0 else steps[-1]["var"]
        steps.append({"var": var, "arg": arg, "gain": number_text(step["values"]["gain"])})
    names = {
        "banner": BANNER,
        "function": function,
        "input": input_name,
        "output": output_name,
        "pad": " " * (len("int ") + len(function) + 1),
        "steps": steps,
    }
    header_path = source_path[:-2] + ".h"
    # The task's name, or else the header's base name, names the guard.
    names["guard"] = (task.get("taskName") or os.path.basename(header_path)[:-2]).upper() + \
        "_INCLUDE"
    environment = jinja2.Environment(keep_trailing_newline=True, autoescape=False)
    with open(source_path, "w", encoding="utf-8", newline="") as file:
        file.write(environment.from_string(SOURCE).render(names))
    with open(header_path, "w", encoding="utf-8", newline="") as file:
        file.write(environment.from_string(HEADER).render(names))


if __name__ == "__main__":
    main()
