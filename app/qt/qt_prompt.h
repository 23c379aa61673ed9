#pragma once
// The core's messages and questions as message boxes.

#include "core/interaction/prompt.h"

class QWidget;

namespace ovalune::app {

class QtPrompt : public Prompt {
public:
    explicit QtPrompt(QWidget* parent) : parent_(parent) {}
    void message(const std::string& text, const std::string& caption, Icon icon) override;
    Answer question(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override;

private:
    QWidget* parent_;
};

} // namespace ovalune::app
