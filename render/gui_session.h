#pragma once
// Drawing text needs a Qt Gui application object. The command line has none and may run without a
// display: a GuiSession creates one on the offscreen platform for its lifetime, unless the process
// already has one (the desktop program, the widget tests), which is then used as it is.

#include <memory>

namespace ovalune::render {

class GuiSession {
public:
    GuiSession();
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ovalune::render
