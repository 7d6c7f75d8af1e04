#!/usr/bin/python3
"""Validates task files against a JSON schema with python3-jsonschema.

    validate.py SCHEMA TASK...

Checks the schema itself (Draft 2020-12), then prints one line per task:
"valid PATH" or "invalid PATH: MESSAGE" for the first error found.
Exit status 0, or 2 when the schema is not a valid 2020-12 schema.
"""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as file:
        schema = json.load(file)
    try:
        jsonschema.Draft202012Validator.check_schema(schema)
    except jsonschema.SchemaError as error:
        print("invalid schema:", error.message)
        return 2
    validator = jsonschema.Draft202012Validator(schema)
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as file:
            task = json.load(file)
        error = jsonschema.exceptions.best_match(validator.iter_errors(task))
        if error is None:
            print("valid", path)
        else:
            print("invalid", path + ":", error.message)
    return 0


if __name__ == "__main__":
    sys.exit(main())
