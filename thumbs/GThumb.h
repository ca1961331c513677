// One thumbnail: the picture of an image file shrunk to fit a 96 x 96 square,
// with the figures of the full image and its place in the view. A cell may
// stand in the view before its picture is made, and lose the picture again
// (memory) to have it made anew when it comes back into view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "thumbs/ThumbMaker.h"
#include "zul/core/GRegion.h"

class GMouse;
class GSurface;
class GThumbView;

inline constexpr int ThumbSize = 96;

// What a click on a thumbnail asks the view to do once the click's own
// handling (the selection) is over.
enum class ThumbClick
{
    NONE,
    OPEN,  // a double click: open the file
    MENU   // a right click: offer the thumbnail menu
};

// Where a cell's picture stands.
enum class ThumbState
{
    UNMADE,     // not made yet, or dropped to save memory
    MAKING,     // a loader thread is making it
    MADE,       // Strip and Source name it
    UNREADABLE  // no filter could read the file: an empty cell with its name
};

// Asks for a cell whose picture is made later.
struct ThumbLater
{
};

class GThumb
{
public:
    // Loads the file and shrinks it into a picture of its own (Image, named by
    // Strip). Strip stays none when the file is not an image. Touches nothing
    // of the view, so it may run on any thread.
    GThumb(GThumbView *view, std::string path);
    // A cell without its picture yet.
    GThumb(GThumbView *view, std::string path, ThumbLater);
    ~GThumb();
    GThumb(const GThumb &) = delete;
    GThumb &operator=(const GThumb &) = delete;

    int ImageX = 0;  // the full image, whatever size it was read at
    int ImageY = 0;
    int ImageBits = 0;
    std::int64_t FileBytes = 0;
    GThumbView *View = nullptr;
    bool Selected = false;
    std::string File;
    // Where the cell stood when it was last painted; invalid while the user
    // has not seen it, so that no click can hit it.
    GRegion Cell;
    GRegion Source;  // the picture's rectangle inside Strip
    GSurface *Strip = nullptr;
    // The picture while it is not in one of the view's strips.
    std::unique_ptr<GSurface> Image;
    ThumbState State = ThumbState::UNMADE;
    // Deleted from the view while a loader thread was making its picture:
    // kept by the view until that thread has handed it back.
    bool Removed = false;

    // Takes a made picture and the image's figures (Strip then names Image,
    // or stays none for an unreadable file).
    void TakePicture(ThumbPicture picture);
    // Forgets the picture (its strip is dropped); the figures stay.
    void DropPicture();

    // Draws the cell at Cell; the caller has set Cell.
    void Paint(GSurface *surface);
    // Selection by a click on the cell (button-down events only); the view's
    // lock is held. Returns what the view must do after that.
    ThumbClick OnClick(GMouse &m);
    // The text of "Properties".
    std::string Properties() const;
    // The part of File behind its last '/'.
    std::string FileName() const;
};

// The thumbnail of image, whose full size is fullX x fullY (image may be a
// reduced read of it): scaled by nearest-neighbour sampling so that its
// larger side is size (96) pixels. 8-bit images become 16-bit 5-6-5 through their
// palette (a grey ramp without one); other depths keep their raw pixels. An
// empty surface when a side shrinks to nothing or memory runs out.
std::unique_ptr<GSurface> ShrinkToThumb(const GSurface &image, int fullX, int fullY, int size = ThumbSize);
