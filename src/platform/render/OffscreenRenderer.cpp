// Offscreen rendering without a display: EGL on Mesa's surfaceless platform, an OpenGL ES 3 context
// and a framebuffer object of the frame's size, read back before anything else touches it.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <mutex>

#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Renderer.h"

namespace engine::render {

namespace {

// EGL unloads Mesa's DRI driver at eglTerminate, while blocks the driver still points at from its
// globals stay allocated; a leak checker at exit then sees them as lost, with no module to name them
// by. Pinning the driver keeps those blocks reachable and its frames nameable.
void keepGraphicsDriverLoaded() {
    // Goes through the libraries now loaded; returning 0 carries on to the next. RTLD_NOLOAD opens
    // a library only if it is already in memory, and RTLD_NODELETE then keeps it there whatever is
    // closed later.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// EGL hands every renderer the same display and terminates it for all at once: the last renderer to go
// terminates it.
std::mutex displayUsersMutex;
// Counts the renderers whose eglInitialize succeeded; read and changed only under the mutex.
int displayUsers = 0;

// init() comes first, then startRenderer(), then any number of frames and reads. Both
// renderFrame() and readPixels() make this renderer's context current before using OpenGL, since
// another renderer on the same thread may have left its own current.
class OffscreenRenderer : public Renderer {
  public:
    // Also cleans up after an init() that stopped half-way: each handle still at its "none" value
    // is passed over.
    ~OffscreenRenderer() override {
        if (display_ == EGL_NO_DISPLAY) return;
        if (context_ != EGL_NO_CONTEXT) {
            // Deleting OpenGL objects acts on the current context, so this one is made current,
            // and gl_ and the framebuffer go before the context does.
            eglMakeCurrent(display_, surface_, surface_, context_);
            gl_.reset();
            releaseFbo();
            // EGL puts off destroying a context while it is current, so it is released first.
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        // The lock is held through eglTerminate, so no other renderer can initialise the display
        // between the count reaching 0 and the display going down.
        std::lock_guard lock(displayUsersMutex);
        if (--displayUsers == 0) eglTerminate(display_);
    }

    // Returns "" or the reason for failing. On failure, what was made so far is left to the
    // destructor.
    std::string init() {
        // Asked without a display, EGL lists the extensions of the library itself; where it cannot
        // do that it returns null.
        const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!ext || !std::strstr(ext, "EGL_MESA_platform_surfaceless"))
            return "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return "EGL has no eglGetPlatformDisplayEXT";
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY) return "no EGL surfaceless display";
        {
            std::lock_guard lock(displayUsersMutex);
            if (!eglInitialize(display_, nullptr, nullptr)) {
                // This renderer was not counted, so the destructor must not count it down; without
                // a display it returns at once.
                display_ = EGL_NO_DISPLAY;
                return "EGL could not be initialised";
            }
            ++displayUsers;
        }
        // Has to follow eglInitialize, as only a driver already loaded can be pinned.
        keepGraphicsDriverLoaded();
        if (!eglBindAPI(EGL_OPENGL_ES_API)) return "EGL has no OpenGL ES";
        const EGLint configAttrs[] = {EGL_SURFACE_TYPE,
                                      EGL_PBUFFER_BIT,
                                      EGL_RENDERABLE_TYPE,
                                      EGL_OPENGL_ES3_BIT,
                                      EGL_RED_SIZE,
                                      8,
                                      EGL_GREEN_SIZE,
                                      8,
                                      EGL_BLUE_SIZE,
                                      8,
                                      EGL_ALPHA_SIZE,
                                      8,
                                      EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        // The call succeeds even when nothing matches, so the count is checked as well.
        if (!eglChooseConfig(display_, configAttrs, &config, 1, &count) || count < 1)
            return "no EGL configuration for OpenGL ES 3";
        // The frame goes to a framebuffer object; the pbuffer only makes the context current.
        const EGLint pbufferAttrs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, pbufferAttrs);
        if (surface_ == EGL_NO_SURFACE) return "no EGL pbuffer surface";
        const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttrs);
        if (context_ == EGL_NO_CONTEXT) return "no OpenGL ES 3 context";
        if (!eglMakeCurrent(display_, surface_, surface_, context_))
            return "the OpenGL ES 3 context cannot be made current";
        return "";
    }

    // Needs the context that init() leaves current.
    std::string startRenderer() {
        gl_ = std::make_unique<GlRenderer>();
        return gl_->init();
    }

    std::string renderFrame(Scene& scene, int width, int height) override {
        if (width <= 0 || height <= 0) return "the frame size must be positive";
        GLint maxSize = 0;
        eglMakeCurrent(display_, surface_, surface_, context_);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        if (width > maxSize || height > maxSize)
            return "the frame size exceeds the renderer's limit of " + std::to_string(maxSize);
        // The framebuffer is kept from frame to frame and made anew only when the size changes.
        if (width != width_ || height != height_) {
            releaseFbo();
            // Colour only: the renderer draws the scene's depth in a buffer of its own.
            glGenRenderbuffers(1, &rb_);
            glBindRenderbuffer(GL_RENDERBUFFER, rb_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glGenFramebuffers(1, &fbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                // Sets the stored size back to 0, so the next call tries again instead of taking
                // the broken framebuffer for a finished one.
                releaseFbo();
                return "the offscreen framebuffer is incomplete";
            }
            width_ = width;
            height_ = height;
            // New storage has undefined contents, so nothing of the last picture may be counted
            // on.
            gl_->targetLost();
        }
        // The last argument says that the pixels persist, which allows partial redraws. The result
        // is not needed: when nothing was drawn, the framebuffer already holds this picture.
        gl_->render(scene, width, height, fbo_, true);
        // Waits until the drawing is complete, so a frame is finished when this returns.
        glFinish();
        rendered_ = true;
        return "";
    }

    std::string readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        if (!rendered_) return "no frame has been rendered";
        eglMakeCurrent(display_, surface_, surface_, context_);
        // Four bytes per pixel and no padding, as the pack alignment of 1 below asks for: a frame
        // 640 wide has rows of 2560 bytes.
        size_t row = size_t(width_) * 4;
        rgba.resize(row * size_t(height_));
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (GLenum e = glGetError(); e != GL_NO_ERROR)
            return "reading the frame failed (OpenGL error " + std::to_string(e) + ")";
        // GL rows run bottom up; flipped in place, so a frame is held once.
        rowSwap_.resize(row);
        // Swaps rows from the outside in: with 5 rows, 0 and 4, then 1 and 3, while row 2 stays
        // put.
        for (int y = 0; y < height_ / 2; ++y) {
            uint8_t* a = rgba.data() + size_t(y) * row;
            uint8_t* b = rgba.data() + size_t(height_ - 1 - y) * row;
            std::memcpy(rowSwap_.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, rowSwap_.data(), row);
        }
        width = width_;
        height = height_;
        return "";
    }

  private:
    // Needs this renderer's context current. Clearing the size makes the next renderFrame()
    // allocate, and clearing rendered_ makes readPixels() refuse until a frame has been drawn.
    void releaseFbo() {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (rb_) glDeleteRenderbuffers(1, &rb_);
        fbo_ = 0;
        rb_ = 0;
        width_ = height_ = 0;
        rendered_ = false;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    std::unique_ptr<GlRenderer> gl_;
    GLuint fbo_ = 0;
    GLuint rb_ = 0;
    int width_ = 0, height_ = 0;
    bool rendered_ = false;
    // Room for one row, kept between reads so that it need not be allocated each time.
    std::vector<uint8_t> rowSwap_;
};

}  // namespace

// Never returns null: on failure the half-made renderer is destroyed and a NullRenderer takes its
// place, giving the reason whenever a frame or its pixels are asked for.
std::unique_ptr<Renderer> createOffscreenRenderer() {
    auto r = std::make_unique<OffscreenRenderer>();
    if (std::string err = r->init(); !err.empty())
        return std::make_unique<NullRenderer>("no OpenGL for offscreen rendering: " + err);
    if (std::string err = r->startRenderer(); !err.empty())
        return std::make_unique<NullRenderer>("the offscreen renderer could not start: " + err);
    return r;
}

}  // namespace engine::render
