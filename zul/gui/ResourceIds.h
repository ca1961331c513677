// The ids of the resource set's dialogs and of the controls on them and on
// the main window: the dialog tables and the handlers name them from here.
#pragma once

// Dialog resources.
enum ResourceDialog
{
    IDD_FILE_SEARCH = 1,
    IDD_RESIZE = 13,
    IDD_REPLACE = 22
};

enum ControlId
{
    // Page "File Search".
    IDC_SEARCH_PATTERN = 3,
    IDC_SEARCH_START = 4,
    IDC_SEARCH_LOCAL = 5,
    IDC_SEARCH_NETWORK = 6,
    IDC_SEARCH_STOP = 7,
    IDC_SEARCH_RESULTS = 8,
    IDC_SEARCH_STATUS = 11,
    IDC_SEARCH_SKIP = 12,
    IDC_SEARCH_SERVERS = 13,  // ours: the servers the network search visits

    // Page "Resize".
    IDC_RESIZE_FILE = 15,
    IDC_RESIZE_BROWSE = 16,
    IDC_RESIZE_SIZE = 18,
    IDC_RESIZE_UNIT = 19,
    IDC_RESIZE_SET = 20,

    // Page "Text Search/Replace".
    IDC_REPLACE_FIND = 24,
    IDC_REPLACE_WHOLE_WORDS = 25,
    IDC_REPLACE_MATCH_CASE = 26,
    IDC_REPLACE_WITH = 28,
    IDC_REPLACE_FOLDER = 31,
    IDC_REPLACE_BROWSE = 32,
    IDC_REPLACE_MASKS = 34,
    IDC_REPLACE_START = 35,
    IDC_REPLACE_BACKUP = 36,
    IDC_REPLACE_BACKUP_EXT = 37,
    IDC_REPLACE_STATUS = 38,

    // The main window.
    IDC_TABS = 10,
    IDC_COLOUR_LABEL = 100,
    IDC_TEXT_VIEW = 102,

    // Page "Thumbs": the thumbnail view's scroll bar.
    IDC_THUMB_SCROLL = 14000
};
