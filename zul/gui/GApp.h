// The application object: owns the Qt application, runs the message loop and
// holds the standard font.
#pragma once

#include <memory>
#include <string>
#include <vector>

class GFont;
class GWindow;
class QApplication;

class GApp
{
public:
    // The one application object, set by the constructor; null before and after.
    static inline GApp *TheApp = nullptr;

    // argc and argv as main received them; they must outlive the object.
    GApp(int &argc, char **argv);
    virtual ~GApp();
    GApp(const GApp &) = delete;
    GApp &operator=(const GApp &) = delete;

    // Run(true): the message loop, until Exit or the last window closed; returns
    // true. Run(false): handles the events that are waiting, then returns.
    virtual bool Run(bool loop = true);
    // Closes every window (running their destructors, as closing them does)
    // and then ends the message loop with the code. Callable from any thread.
    virtual void Exit(int code = 0);

    // The arguments after the program name.
    const std::vector<std::string> &Arguments() const { return args_; }
    // The command line: the default hands the arguments that name existing
    // files or folders, made absolute, to OnReceiveFiles.
    virtual void OnCmdLine(const std::vector<std::string> &args);
    // The default hands the files to the main window's OnFilesDropped.
    virtual void OnReceiveFiles(const std::vector<std::string> &files);

    // The standard font (the desktop's general font), owned by the application;
    // loaded at the first call, on the user interface thread, since measuring
    // a font costs milliseconds of a start that may not draw with it.
    GFont *SystemFont();
    // The main window: the first window created that still exists.
    GWindow *AppWindow() const;

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<GFont> systemFont_;
    std::vector<std::string> args_;
};
