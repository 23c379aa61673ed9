#include "render/gui_session.h"

#include <QGuiApplication>

#include <cstdlib>

namespace ovalune::render {

struct GuiSession::Impl {
    int argc = 1;
    char name[16] = "ovalune-cli";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
};

GuiSession::GuiSession() : impl_(std::make_unique<Impl>()) {
    if (QGuiApplication::instance() != nullptr)
        return;
    // Never ask for a display: the offscreen platform draws fonts and images all the same.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    impl_->app = std::make_unique<QGuiApplication>(impl_->argc, impl_->argv);
}

GuiSession::~GuiSession() = default;

} // namespace ovalune::render
