#pragma once
#include "general/markup/TextCellCache.h"
#include "im/model/Message.h"

class CTLabel;
class QScrollArea;

// One message read alone, full screen, in large type: the text preview's
// layout and the text mode of the burn-after-read viewer. The text is in
// "FZLTHJW--GB1-0" at 30 points, as wide as the screen less 20; a text
// that fits is centred, a longer one starts at the top and scrolls to its
// end plus 20 points.
class FullScreenText {
public:
    static constexpr double kFontSize = 30;

    FullScreenText() = delete;

    // A new layout of the message's text (an empty text gives an empty one).
    static TextCellCachePtr layout(const Message& message);
    // A scroll area filling `parent` (no horizontal bar), holding `label`.
    static QScrollArea* makeScrollView(QWidget* parent);
    // Places the label in the scroll area and shows the layout in it.
    static void show(QScrollArea& scroll, CTLabel& label, TextCellCache& layout);
};
