/*[[ ERROR_TYPE = "int", ERROR_VARNAME = "error", ERROR_MACRO = "check", ERROR_LABEL = "Error" ]]*/
template static int B0(double out[] /*[[ OUT, ARRAY_SIZE = "" ]]*/);
template static int B1(double out[] /*[[ OUT, ARRAY_SIZE = " " ]]*/);
template static int B2(double out[] /*[[ OUT, ARRAY_SIZE = "0" ]]*/);
template static int B3(double out[] /*[[ OUT, ARRAY_SIZE = "-1" ]]*/);
template static int B4(double out[] /*[[ OUT, ARRAY_SIZE = "(-2)" ]]*/);
template static int B5(double out[] /*[[ OUT, ARRAY_SIZE = "- 0x10" ]]*/);
template static int B6(double out[] /*[[ OUT, ARRAY_SIZE = "99999999999999999999" ]]*/);
