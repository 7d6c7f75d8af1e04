// A stand-in for a message box with a single OK button.
//
// There is no window system here: the caption and the text go to standard
// error, the caption on a line of its own, and the call returns at once, as
// if the user had pressed OK.
#pragma once

#include <string_view>

void showMessageBox(std::string_view text, std::string_view caption);
