#pragma once
#include "general/markup/AttributedString.h"
#include "general/markup/ImageDescriptor.h"
#include "general/markup/LinkResult.h"
#include "general/markup/TextFrame.h"
#include "general/markup/TextFramesetter.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <optional>
#include <vector>

class AnimatedImageView;
class CTLabel;

// What a rich text label asks of its owner; every method is optional.
class CTLabelDelegate {
public:
    virtual ~CTLabelDelegate() = default;
    // Yes: follow the tapped link as an address; no: dial it as a phone
    // number. Nothing: the delegate does not decide (the link is followed).
    virtual std::optional<bool> attributedLabelShouldFollowLink(CTLabel& label, const LinkResult& link);
    // True when the delegate opened the address itself; false lets the
    // desktop open it.
    virtual bool openURL(const QUrl& url);
};

// Shows the rich text of a message: the attributed text the mark-up parser
// made, its inline emoticons and GIF pictures animated, still pictures
// drawn; finds the link under a finger, highlights it while pressed and on
// release lets the delegate choose between following and dialling it. It
// also tells which inline still picture lies under a point.
//
// The typeset text (the framesetter) is made once per text and kept; owners
// that cache it (TextCellCache) hand it back with setFrameRef. Layout (the
// frame, the pictures' places and the animated views) happens when content,
// size or options change; painting only draws.
class CTLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int kSystemFontSizeAfterDraw = 14;

    explicit CTLabel(QWidget* parent = nullptr);
    ~CTLabel() override;

    // Whether a tapped link of this address is followed: web pages, mail
    // and telephone addresses, and the application's own scheme (the one
    // with a handler in toolkit::UrlOpener). Local files, shares, scripts
    // and every other scheme open nothing.
    static bool followsLinkTo(const QUrl& url);

    // ---- Content ----
    // Sets the descriptors, then the text.
    void setAttString(const AttributedString& text, const std::vector<ImageDescriptor>& images);
    void setAttributedText(const AttributedString& text);
    // A copy; rebuilt from the plain text when none is stored.
    AttributedString attributedText() const;
    AttributedString attributedTextWithLinks() const { return attributedText(); }
    bool hasAttributedText() const { return stored_.has_value(); }
    const std::vector<ImageDescriptor>& images() const { return images_; }

    // "\r\n" becomes "\n", white space is trimmed at both ends, and the
    // attributed text is rebuilt in the label's font, colour, alignment and
    // line-break mode.
    void setText(const QString& text);
    QString text() const { return QLabel::text(); }
    // Applied over the whole attributed text and to the label.
    void setFont(const QFont& font);
    QFont font() const { return QLabel::font(); }
    void setTextColor(const QColor& color);
    QColor textColor() const { return textColor_; }
    // 0 left, 1 centre, 2 right, 3 justified, anything else natural.
    void setTextAlignment(int alignment);
    int textAlignment() const { return textAlignment_; }
    // 0 word wrap, 1 character wrap, 2 clip, 3 to 5 truncating (no wrap);
    // other values are word wrap.
    void setLineBreakMode(int mode);
    int lineBreakMode() const { return lineBreakMode_; }
    void setNumberOfLines(int lines) { numberOfLines_ = lines; }
    int numberOfLines() const { return numberOfLines_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSize_ = adjusts; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setShadowColor(const QColor& color);
    void setShadowOffset(QPointF offset);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    void setHighlightedTextColor(const QColor& color);

    // ---- The cached typesetting ----
    void setFrameRef(TextFramesetterPtr framesetter);
    TextFramesetterPtr frameRef() const { return frameRef_; }

    // ---- Links ----
    void setCustomLinks(std::vector<LinkResult> links);
    const std::vector<LinkResult>& customLinks() const { return customLinks_; }
    void addCustomLink(const QUrl& url, int location, int length);
    void removeAllCustomLinks();
    std::optional<LinkResult> linkAtCharacterIndex(int index) const;
    std::optional<LinkResult> linkAtPoint(QPointF point);
    // The index of the character under the point (a line of the last frame,
    // taken a little above and below), or -1.
    int characterIndexAtPoint(QPointF point);
    const std::optional<LinkResult>& activeLink() const { return activeLink_; }

    // ---- Options ----
    bool onlyCatchTouchesOnLinks() const { return onlyCatchTouchesOnLinks_; }
    void setOnlyCatchTouchesOnLinks(bool only) { onlyCatchTouchesOnLinks_ = only; }
    bool centerVertically() const { return centerVertically_; }
    void setCenterVertically(bool center);
    bool extendBottomToFit() const { return extendBottomToFit_; }
    void setExtendBottomToFit(bool extend);
    // TextCheckingType bits the label finds by itself (links, and phone
    // numbers when this desktop can dial).
    uint64_t automaticallyAddLinksForType() const { return detectedTypes_; }
    void setAutomaticallyAddLinksForType(uint64_t types);
    QColor highlightedLinkColor() const { return highlightedLinkColor_; }
    void setHighlightedLinkColor(const QColor& color);
    // Kept for callers; links take their colour from the attributed text.
    QColor linkColor() const { return linkColor_; }
    void setLinkColor(const QColor& color) { linkColor_ = color; }
    bool underlineLinks() const { return underlineLinks_; }
    void setUnderlineLinks(bool underline) { underlineLinks_ = underline; }
    CTLabelDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(CTLabelDelegate* delegate) { delegate_ = delegate; }

    // ---- Geometry ----
    // The size the whole attributed text suggests within `size`; zero without text.
    QSizeF sizeThatFits(QSizeF size);
    // The index of the still picture under the point, counting still
    // pictures only; 0 when none is there.
    unsigned indexForCellImagesAtLocation(QPointF point);
    // Hit rectangles of the drawn still pictures, in order.
    const std::vector<QRectF>& imagesRect();
    // The area of the last layout (the bounds, adjusted by the options).
    QRectF drawingRect();
    const TextFrame& textFrame();
    // The animated pictures shown.
    QList<AnimatedImageView*> animatedViews() const;

    // Runs a pending layout now.
    void layoutIfNeeded();
    // The finger left without a tap (the touch was cancelled).
    void touchesCancelled();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Picture {
        QRectF rect;   // where it is drawn
        QImage image;  // still pictures
        QString path;  // animated (emoticons, GIF pictures)
    };

    void setNeedsLayout();
    void layoutText();
    void attachImages();
    void clearAnimatedViews();
    void updateTouchTransparency();
    AttributedString plainAttributedText() const;
    void applyParagraph();
    void followLink(const LinkResult& link);
    void dial(const LinkResult& link);
    void drawActiveLinkHighlight(QPainter& painter);

    std::optional<AttributedString> stored_;
    std::vector<ImageDescriptor> images_;
    std::vector<LinkResult> customLinks_;
    std::optional<LinkResult> activeLink_;
    QPointF touchStart_;
    TextFramesetterPtr frameRef_;
    TextFrame frame_;
    QRectF drawingRect_;
    std::vector<Picture> pictures_;
    std::vector<QRectF> imagesRect_;
    QList<QPointer<AnimatedImageView>> animated_;
    bool needsLayout_ = true;
    bool layoutPosted_ = false;
    // The size the last layout was made for: a resize to it changes nothing.
    QSize laidOutSize_;

    QColor textColor_ = Qt::black;
    int textAlignment_ = 4;
    int lineBreakMode_ = 0;
    int numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
    QColor shadowColor_;
    QPointF shadowOffset_{0, -1};
    bool highlighted_ = false;
    QColor highlightedTextColor_;

    bool onlyCatchTouchesOnLinks_ = true;
    bool centerVertically_ = false;
    bool extendBottomToFit_ = false;
    uint64_t detectedTypes_ = 0;
    QColor highlightedLinkColor_;
    QColor linkColor_ = Qt::blue;
    bool underlineLinks_ = true;
    CTLabelDelegate* delegate_ = nullptr;
};
