// Examines a file on page "View": the text pane shows what it is and the
// preview pane its image, if it has one.
#pragma once

#include <string>

class GPreview;
class GView;

// Clears the preview, shows "Examining file..." and lets the waiting events be
// handled once so that shows, then reads the file (InspectFile) and shows the
// result. Either pane may be none. Runs on the user interface thread; the
// window stays unresponsive while a large file is read.
void ExamineFileInto(GView *textPane, GPreview *preview, const std::string &name);
