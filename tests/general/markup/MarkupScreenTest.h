#pragma once
// Screen tests of the text and bubble views: the mark-up stand-ins, a shown
// window and a plain host view below its status bar strip.
#include "general/markup/MarkupStandIns.h"
#include "qtsupport/ScreenTest.h"

#include <QWidget>

#include <memory>

namespace markuptest {

class MarkupScreenTest : public qttest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<MarkupEnvironment> env_;
    toolkit::Window* window_ = nullptr;
    QWidget* host_ = nullptr;
};

}  // namespace markuptest
