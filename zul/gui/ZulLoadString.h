// The library's string table.
#pragma once

// The text of a string id, or null when the table has none.
const char *ZulLoadString(int id);
