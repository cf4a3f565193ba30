#include "ui/window/back_buffer_parts.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <epoxy/glx.h>
#include <sys/ipc.h>
#include <sys/shm.h>
// GLFW after epoxy so that it does not include a GL header of its own.
#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstring>
#include <vector>

// GLFW's native access for X11 and GLX (glfw3native.h would also want the XRandR headers).
extern "C" {
GLFWAPI Display* glfwGetX11Display(void);
GLFWAPI Window glfwGetX11Window(GLFWwindow* window);
GLFWAPI GLXWindow glfwGetGLXWindow(GLFWwindow* window);
}

namespace ui::detail {
namespace {

// One copy call, and one round trip, a part.
class GlxCopy final : public BackBufferParts {
 public:
  GlxCopy(Display* display, GLXDrawable drawable) : display_(display), drawable_(drawable) {}
  bool show(std::span<const gl::PixelRect> parts, int, int height) override {
    for (const gl::PixelRect& p : parts)
      glXCopySubBufferMESA(display_, drawable_, p.x, height - p.bottom(), p.width, p.height);
    return true;
  }

 private:
  Display* display_;
  GLXDrawable drawable_;
};

// Whether the last request before it was refused; the X error it would otherwise end the program
// with is kept for that.
bool refused = false;
int note_refusal(Display*, XErrorEvent*) {
  refused = true;
  return 0;
}

// The parts read back into an image in memory shared with the X server, and sent together.
class SharedImage final : public BackBufferParts {
 public:
  // None where the server shares no memory with this program, or where the window's pixels are
  // not 32-bit BGRX (which GL reads as GL_BGRA).
  static std::unique_ptr<SharedImage> make(Display* display, Window window, int width, int height) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (!XShmQueryVersion(display, &major, &minor, &pixmaps)) return nullptr;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
    const Visual* v = attributes.visual;
    if (ImageByteOrder(display) != LSBFirst || v->red_mask != 0xff0000 || v->green_mask != 0xff00 ||
        v->blue_mask != 0xff)
      return nullptr;
    auto image = std::unique_ptr<SharedImage>(new SharedImage(display, window, attributes));
    if (!image->fit(width, height)) return nullptr;
    return image;
  }

  ~SharedImage() override {
    release();
    XFreeGC(display_, gc_);
  }

  bool show(std::span<const gl::PixelRect> parts, int width, int height) override {
    if (!fit(width, height)) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    for (const gl::PixelRect& p : parts) {
      // GL counts rows from the bottom, X from the top: read, then turn the rows over.
      const std::size_t row = static_cast<std::size_t>(p.width) * 4;
      rows_.resize(row * static_cast<std::size_t>(p.height));
      glReadPixels(p.x, height - p.bottom(), p.width, p.height, GL_BGRA, GL_UNSIGNED_BYTE,
                   rows_.data());
      for (int r = 0; r < p.height; ++r)
        std::memcpy(image_->data + static_cast<std::ptrdiff_t>(p.y + r) * image_->bytes_per_line +
                        static_cast<std::ptrdiff_t>(p.x) * 4,
                    rows_.data() + row * static_cast<std::size_t>(p.height - 1 - r), row);
    }
    for (const gl::PixelRect& p : parts)
      XShmPutImage(display_, window_, gc_, image_, p.x, p.y, p.x, p.y,
                   static_cast<unsigned>(p.width), static_cast<unsigned>(p.height), False);
    // The one round trip: the server has copied the image before the next frame writes it.
    XSync(display_, False);
    return true;
  }

 private:
  SharedImage(Display* display, Window window, const XWindowAttributes& attributes)
      : display_(display),
        window_(window),
        visual_(attributes.visual),
        depth_(attributes.depth),
        gc_(XCreateGC(display, window, 0, nullptr)) {}

  // An image of the window's size, in memory the server has taken up.
  bool fit(int width, int height) {
    if (image_ && image_->width == width && image_->height == height) return true;
    release();
    image_ =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                        &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image_) return false;
    if (image_->bits_per_pixel != 32) return release(), false;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height,
                            IPC_CREAT | 0600);
    if (segment_.shmid < 0) return release(), false;
    void* memory = shmat(segment_.shmid, nullptr, 0);
    // Gone once both sides let go of it, even if this program ends abruptly.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return release(), false;
    segment_.shmaddr = image_->data = static_cast<char*>(memory);
    segment_.readOnly = False;
    // A server that cannot reach the memory (another machine's) refuses it.
    refused = false;
    XSync(display_, False);
    const auto previous = XSetErrorHandler(note_refusal);
    XShmAttach(display_, &segment_);
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (refused) return release(), false;
    attached_ = true;
    return true;
  }

  void release() {
    if (attached_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
      attached_ = false;
    }
    if (segment_.shmaddr) shmdt(segment_.shmaddr);
    if (image_) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
    image_ = nullptr;
    segment_ = {};
    segment_.shmid = -1;
  }

  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  GC gc_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
  std::vector<std::uint8_t> rows_;  // one part as GL reads it
};

}  // namespace

std::unique_ptr<BackBufferParts> BackBufferParts::find(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  if (display == nullptr) return nullptr;
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  if (auto shared = SharedImage::make(display, glfwGetX11Window(window), width, height))
    return shared;
  if (!glfwExtensionSupported("GLX_MESA_copy_sub_buffer")) return nullptr;
  const GLXDrawable drawable = glfwGetGLXWindow(window);
  if (drawable == 0) return nullptr;
  return std::make_unique<GlxCopy>(display, drawable);
}

}  // namespace ui::detail
