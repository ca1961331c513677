// The find and replace dialog part of a view: a modeless dialog that calls
// OnFindNext, OnReplaceNext and OnReplaceAll when the user asks, and says in
// its own window when nothing was found.
#pragma once

#include <memory>
#include <string>

#include "zul/gui/GMessage.h"

class GView;
class QDialog;

class GFindReplace
{
public:
    explicit GFindReplace(GView *parent = nullptr);
    virtual ~GFindReplace();
    GFindReplace(const GFindReplace &) = delete;
    GFindReplace &operator=(const GFindReplace &) = delete;

    void FindReplaceParent(GView *parent) { parent_ = parent; }
    void OpenFind();
    void OpenReplace();
    bool HasWindow() const;
    void ActivateWindow();  // raises the dialog when it is open

    // What the dialog holds (UTF-8).
    const char *FindStr() const { return find_.c_str(); }
    const char *ReplaceStr() const { return replace_.c_str(); }
    bool CaseSensitive() const { return caseSensitive_; }
    bool WholeWords() const { return wholeWords_; }

    // The dialog asks for the next match; true when one was found.
    virtual bool OnFindNext() { return false; }
    // Replace: the selected match is replaced and the next one found; true
    // when there is a next one.
    virtual bool OnReplaceNext() { return false; }
    // Replace All: the number of matches replaced, -1 when they could not be.
    virtual int OnReplaceAll() { return 0; }
    // Window messages for the dialog part; nothing needs them here.
    GMessage::Result OnEvent(GMessage *msg) { (void)msg; return 0; }

private:
    struct Controls;
    void Open(bool replace);
    Controls MakeControls(bool replace);
    void Connect(const Controls &c);
    GView *parent_;
    std::unique_ptr<QDialog> dialog_;
    std::string find_, replace_;
    bool caseSensitive_ = false;
    bool wholeWords_ = false;
};
