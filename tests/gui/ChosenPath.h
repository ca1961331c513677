// Answers the page's file and folder choosers in place of the modal dialog,
// for as long as it lives: no focus, timing or dialog state is involved.
#pragma once

#include "zul/gui/GFileSelect.h"

#include <optional>
#include <string>
#include <vector>

class ChosenPath
{
public:
    // Each choice gets answer (none: the user cancelled).
    explicit ChosenPath(std::optional<std::string> answer) : answer_(std::move(answer))
    {
        GFileSelect::ReplaceChooser([this](GFileSelect::Mode mode, const std::string &preset) {
            Asked.push_back({mode, preset});
            return answer_;
        });
    }
    ~ChosenPath() { GFileSelect::ReplaceChooser(nullptr); }
    ChosenPath(const ChosenPath &) = delete;
    ChosenPath &operator=(const ChosenPath &) = delete;

    void Answer(std::optional<std::string> answer) { answer_ = std::move(answer); }

    struct Question
    {
        GFileSelect::Mode Mode;
        std::string Preset;
    };
    std::vector<Question> Asked;

private:
    std::optional<std::string> answer_;
};
