// Moving files to the desktop's trash (the freedesktop trash), from where the
// user's file manager can restore them.
#pragma once

#include <string>

// Moves the file at path into the trash of its file system: the user's own
// trash ($XDG_DATA_HOME/Trash, ~/.local/share/Trash by default) when it is on
// the same file system, else (or when that is another mount of it, a bind
// mount) the trash at the top of the file's mount (.Trash/<uid> when the
// administrator made .Trash, else .Trash-<uid>). A trash info file records
// where it came from and when; a name too long to name it too is cut in the
// trash. False, leaving the file where it was, when no trash on its file
// system can take it.
bool MoveToTrash(const std::string &path);
