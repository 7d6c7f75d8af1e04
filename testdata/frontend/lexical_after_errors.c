/*[[ ERROR_TYPE = "int" ]]*/
template long A();
template static long B();
int x = 1 $ 2;
