/*[[ ERROR_TYPE = "int" ]]*/
template int Step(void);
