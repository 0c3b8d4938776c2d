// The start-up error box, its texts read from "elements\text\errors.txt".
#pragma once

// Shows the box with the texts of the two keys and returns when the player has closed it. A key
// that no line of the file holds (or no file) gives "Invalid error message" as the text and
// "Error" as the caption.
void ShowErrorMessage(const char* captionKey, const char* textKey);
