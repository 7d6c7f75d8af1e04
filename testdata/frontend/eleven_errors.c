/*[[ ERROR_TYPE = "int" ]]*/
template long F0();
/* Returns long while ERROR_TYPE is int, as do the prototypes around it. */
template long F1();
template long F2();
template long F3();
template long F4();
template long F5();
