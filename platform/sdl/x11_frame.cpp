// SPDX-License-Identifier: MIT
#include "platform/sdl/x11_frame.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace Engine::Sdl {

// Shares a block of memory with the X server, so that pixels drawn there reach the window without
// travelling through the connection. Open builds the segment, image and graphics context; Send
// queues rectangles and counts one pending completion; WaitSent blocks until that count is zero.
// It must run before the pixels are drawn again, or the server may read a half-changed picture.
// Close undoes whatever Open had set up, so Open's failure paths end in it too.
struct X11Frame::State {
  XShmSegmentInfo shm{};
};

namespace {
// An X error handler is given no user pointer, so the outcome travels through a global.
bool g_attachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
  g_attachFailed = true;
  return 0;
}
}  // namespace

bool X11Frame::Open(SDL_Window* window, int width, int height) {
  Close();
  if (!window || width <= 0 || height <= 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // A second connection to the same server keeps the completion events out of SDL's own event
  // queue.
  Display* d = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!d) return false;
  display_ = d;
  window_ = info.info.x11.window;
  XWindowAttributes attrs;
  // Pixels are sent unconverted, so red must sit in bits 16-23, green in 8-15 and blue in 0-7; on
  // false the window driver falls back to SDL's surface.
  if (!XShmQueryExtension(d) || !XGetWindowAttributes(d, window_, &attrs) || attrs.depth < 24 ||
      attrs.visual->red_mask != 0xFF0000 || attrs.visual->green_mask != 0xFF00 || attrs.visual->blue_mask != 0xFF) {
    Close();
    return false;
  }
  state_ = new State;
  XImage* image = XShmCreateImage(d, attrs.visual, static_cast<unsigned>(attrs.depth), ZPixmap, nullptr, &state_->shm,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image || image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
    if (image) XDestroyImage(image);
    Close();
    return false;
  }
  image_ = image;
  state_->shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height),
                             IPC_CREAT | 0600);
  if (state_->shm.shmid < 0) {
    Close();
    return false;
  }
  state_->shm.shmaddr = image->data = static_cast<char*>(shmat(state_->shm.shmid, nullptr, 0));
  if (state_->shm.shmaddr == reinterpret_cast<char*>(-1)) {
    state_->shm.shmaddr = image->data = nullptr;
    Close();
    return false;
  }
  state_->shm.readOnly = False;
  // A server on another machine refuses the segment: an X error, caught here.
  g_attachFailed = false;
  XErrorHandler before = XSetErrorHandler(&NoteAttachError);
  // XShmAttach only queues the request; XSync waits for the server's answer, so a refusal sets the
  // flag before it is read and before the old handler is put back.
  const bool attached = XShmAttach(d, &state_->shm) && (XSync(d, False), !g_attachFailed);
  XSetErrorHandler(before);
  // Freed once both sides have let go of it (at exit, too).
  shmctl(state_->shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    state_->shm.shmid = -1;  // (the server never took it)
    Close();
    return false;
  }
  gc_ = XCreateGC(d, window_, 0, nullptr);
  // The server assigns extension event numbers at run time, so the type has to be computed for
  // each connection.
  completionEvent_ = XShmGetEventBase(d) + ShmCompletion;
  width_ = width;
  height_ = height;
  return true;
}

void X11Frame::Close() {
  auto* d = static_cast<Display*>(display_);
  if (d && pending_ > 0) WaitSent();
  if (d && state_ && image_ && state_->shm.shmid >= 0) XShmDetach(d, &state_->shm);
  if (image_) {
    auto* image = static_cast<XImage*>(image_);
    image->data = nullptr;  // (the segment is not the image's to free)
    XDestroyImage(image);
  }
  if (state_ && state_->shm.shmaddr) shmdt(state_->shm.shmaddr);
  if (d && gc_) XFreeGC(d, static_cast<GC>(gc_));
  if (d) XCloseDisplay(d);
  delete state_;
  // Cleared so that another Close finds nothing to release, as when Open begins with one.
  state_ = nullptr;
  image_ = nullptr;
  gc_ = nullptr;
  display_ = nullptr;
  width_ = height_ = 0;
  pending_ = 0;
}

std::uint8_t* X11Frame::pixels() const {
  return image_ ? reinterpret_cast<std::uint8_t*>(static_cast<XImage*>(image_)->data) : nullptr;
}

int X11Frame::stride() const { return image_ ? static_cast<XImage*>(image_)->bytes_per_line : 0; }

void X11Frame::Send(const SDL_Rect* rects, int count) {
  if (!image_ || count <= 0) return;
  auto* d = static_cast<Display*>(display_);
  auto* image = static_cast<XImage*>(image_);
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    // Only the last one asks for a note: the server takes them in order.
    XShmPutImage(d, window_, static_cast<GC>(gc_), image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                 static_cast<unsigned>(r.h), i == count - 1 ? True : False);
  }
  // One for the whole call: five rectangles add 1, matching the single completion event the last
  // of them requests.
  ++pending_;
  XFlush(d);
}

void X11Frame::WaitSent() {
  auto* d = static_cast<Display*>(display_);
  if (!d || pending_ == 0) return;
  XEvent ev;
  // The notes that came (reading the connection without a round trip), then, for any still
  // missing, the wait.
  while (pending_ > 0 && XCheckTypedEvent(d, completionEvent_, &ev)) --pending_;
  if (pending_ == 0) return;
  ++waits_;
  while (pending_ > 0) {
    // XIfEvent blocks until a match and leaves other events queued. Xlib takes a plain function
    // pointer, so the lambda captures nothing and gets the event type through its argument.
    XIfEvent(
        d, &ev, [](Display*, XEvent* e, XPointer type) { return e->type == *reinterpret_cast<int*>(type) ? True : False; },
        reinterpret_cast<XPointer>(&completionEvent_));
    --pending_;
  }
}

}  // namespace Engine::Sdl
