#include "general/markup/MarkupScreenTest.h"

#include "general/bubble/MenuImageView.h"
#include "toolkit/core/Frame.h"

namespace markuptest {

void MarkupScreenTest::SetUp()
{
    ScreenTest::SetUp();
    env_ = std::make_unique<MarkupEnvironment>();
    window_ = makeWindow();
    host_ = new QWidget(window_);
    toolkit::setFrame(host_, 0, 20, 375, 647);
    host_->show();
}

void MarkupScreenTest::TearDown()
{
    MenuImageView::cancelHighlighted();
    ScreenTest::TearDown();
    env_.reset();
}

}  // namespace markuptest
