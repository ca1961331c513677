// Page "Screen": the magnifier, its colour label, the pointer watcher that
// keeps it following the pointer, and the Wayland desktop's leave to read the
// screen (settings key "ScreenCastToken").
#pragma once

#include <functional>
#include <memory>

class GTabPage;
class GTabView;
class GText;
class GThread;
class GZoom;
class ObjProperties;

class MagnifierController
{
public:
    MagnifierController() = default;
    // Stops the watcher before the page's views go with the window.
    ~MagnifierController();
    MagnifierController(const MagnifierController &) = delete;
    MagnifierController &operator=(const MagnifierController &) = delete;

    // Appends the page to tabs; its views are made when it is first shown.
    void Build(GTabView *tabs);
    // Starts following the pointer; update runs on the user interface thread
    // whenever the pointer moved.
    void Follow(std::function<void()> update);
    // Hands the zoom factor, the grid switch and the colour label to the zoom
    // view and repaints it; a page not yet shown gets them when it is.
    void Show(int zoom, bool grid);
    // Repaints the zoom view.
    void Repaint();
    // The page's settings keys.
    static void LoadSettings(const ObjProperties &settings);
    static void SaveSettings(ObjProperties &settings);

    GTabPage *Page = nullptr;
    GText *ColourLabel = nullptr;
    GZoom *ZoomView = nullptr;  // the magnifier
    std::unique_ptr<GThread> PointerWatcher;  // follows the pointer

private:
    void Fill();
    // Hands zoom_ and grid_ to the zoom view and repaints it.
    void ShowSettings();

    int zoom_ = 0;  // below 1 the zoom view paints at its default
    bool grid_ = false;
};
