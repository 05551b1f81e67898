/*
 * Implements the rich-text label. Content and option setters store an attributed text and mark
 * layout as pending. A posted LayoutRequest, a resize or any geometry query then runs layoutText,
 * which builds the frame from the kept framesetter and places the inline pictures and animated
 * views; paintEvent only draws the last frame. A press or release maps a point to a line, then a
 * character index, then a detected or custom link. That link is highlighted while pressed and, on
 * release, followed within a scheme allow-list or dialled, as the delegate chooses. A label with
 * no custom links lets mouse events pass through to what lies behind it.
 */
#include "general/markup/CTLabel.h"

#include "general/markup/AnimatedImageView.h"
#include "general/markup/CallPhoneTool.h"
#include "general/markup/DataDetector.h"
#include "general/markup/DecodedPictureCache.h"
#include "general/markup/FolderGuard.h"
#include "general/markup/MarkupParser.h"
#include "general/markup/MarkupServices.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/platform/UrlOpener.h"
#include "base/Logger.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// A touch that moves less than this in both directions is a tap.
constexpr double kTapSlop = 10;
// Lines and the text area take touches a little above and below themselves.
constexpr double kTouchMargin = 5;
// Extra room below the text with extendBottomToFit.
constexpr double kExtendBottom = 10;
// Pictures are drawn this far below their placeholder.
constexpr double kPictureDrop = 3;

// These are the default detection bits: links always, and phone numbers only when telephone URLs
// can be opened.
uint64_t defaultDetectedTypes()
{
    // Asked once per process: whether this desktop can dial.
    static const bool canDial = CallPhoneTool::canOpenTelephoneURLs();
    return TextCheckingType::kLink | (canDial ? TextCheckingType::kPhoneNumber : 0);
}

// Non-emoticon picture paths must lie inside this folder before attachImages shows them.
QString resourceFolder()
{
    return QString::fromStdString(MarkupServices::resources()->resourceFolder());
}

// Emoticon file names must lie inside this folder before attachImages animates them.
QString emoticonFolder()
{
    return QString::fromStdString(MarkupServices::emotions()->emotionResourcePath());
}

}  // namespace

// No decision by default, so mouseReleaseEvent follows the link rather than dialling it.
std::optional<bool> CTLabelDelegate::attributedLabelShouldFollowLink(CTLabel&, const LinkResult&)
{
    return std::nullopt;
}

// Declines by default, so followLink falls back to the desktop opener.
bool CTLabelDelegate::openURL(const QUrl&)
{
    return false;
}

// Starts with no stored attributed text, so painting falls back to QLabel until text is set. With
// no custom links yet, the label also starts transparent to mouse events.
CTLabel::CTLabel(QWidget* parent) : QLabel(parent)
{
    highlightedLinkColor_ = QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.3f);
    detectedTypes_ = defaultDetectedTypes();
    // The label's own text is what drivers read; never taken as HTML.
    setTextFormat(Qt::PlainText);
    // The label does not claim to fill its whole area, so whatever is behind it shows through
    // between the glyphs.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    updateTouchTransparency();
}

CTLabel::~CTLabel() = default;

// ---- Content ----

void CTLabel::setAttString(const AttributedString& text, const std::vector<ImageDescriptor>& images)
{
    // The descriptors are stored first, so the layout requested by setAttributedText pairs the new
    // text with the new descriptors.
    images_ = images;
    setAttributedText(text);
}

void CTLabel::setAttributedText(const AttributedString& text)
{
    TK_REQUIRE_GUI_THREAD();
    stored_ = text;
    QLabel::setText(text.string());  // what drivers and accessibility read
    setNeedsLayout();
}

AttributedString CTLabel::attributedText() const
{
    // Without stored text, a fresh copy is rebuilt on each call from the QLabel text and the
    // current font, colour and options.
    return stored_ ? *stored_ : plainAttributedText();
}

AttributedString CTLabel::plainAttributedText() const
{
    AttributedString s = AttributedString::plain(QLabel::text(), QLabel::font(), textColor_);
    AttributedString::Paragraph p;
    // Alignment 0 and 2 add AlignAbsolute, so they stay left or right even in right-to-left text.
    // The default value 4 falls through to the natural alignment.
    switch (textAlignment_) {
    case 0: p.alignment = Qt::AlignLeft | Qt::AlignAbsolute; break;
    case 1: p.alignment = Qt::AlignHCenter; break;
    case 2: p.alignment = Qt::AlignRight | Qt::AlignAbsolute; break;
    case 3: p.alignment = Qt::AlignJustify; break;
    default: p.alignment = Qt::AlignLeft; break;
    }
    // Modes 0 and 1 wrap, and 1 may break between any characters; modes 2 to 5 end lines only at
    // line ends.
    p.wraps = lineBreakMode_ == 0 || lineBreakMode_ == 1;
    p.wrapsAnywhere = lineBreakMode_ == 1;
    s.setParagraph(p);
    return s;
}

void CTLabel::setText(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain = plain.trimmed();
    QLabel::setText(plain);
    // Setting plain text always replaces any stored attributed text, dropping its runs, fonts and
    // placeholders.
    stored_ = plainAttributedText();
    setNeedsLayout();
}

void CTLabel::setFont(const QFont& font)
{
    QLabel::setFont(font);
    // Without stored text there is nothing to relay out: attributedText reads QLabel::font() when
    // it rebuilds.
    if (stored_) {
        stored_->setFont(font);
        setNeedsLayout();
    }
}

void CTLabel::setTextColor(const QColor& color)
{
    textColor_ = color;
    if (stored_) {
        stored_->setForegroundColor(color);
        setNeedsLayout();
    }
}

void CTLabel::applyParagraph()
{
    if (stored_) {
        // Only the paragraph comes from the rebuilt plain text; the stored runs, fonts and colours
        // are kept.
        stored_->setParagraph(plainAttributedText().paragraph());
        setNeedsLayout();
    }
}

void CTLabel::setTextAlignment(int alignment)
{
    textAlignment_ = alignment;
    applyParagraph();
}

void CTLabel::setLineBreakMode(int mode)
{
    // For example, mode 7 is stored as 0, so lineBreakMode() then returns 0.
    lineBreakMode_ = (mode >= 0 && mode <= 5) ? mode : 0;
    applyParagraph();
}

void CTLabel::setShadowColor(const QColor& color)
{
    shadowColor_ = color;
    update();
}

void CTLabel::setShadowOffset(QPointF offset)
{
    shadowOffset_ = offset;
    update();
}

void CTLabel::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    update();
}

void CTLabel::setHighlightedTextColor(const QColor& color)
{
    highlightedTextColor_ = color;
    update();
}

void CTLabel::setFrameRef(TextFramesetterPtr framesetter)
{
    // This framesetter, with its own attributed string, is used as is for measuring, placing
    // pictures and drawing; layoutText builds one only when none is kept.
    frameRef_ = std::move(framesetter);
    setNeedsLayout();
}

// ---- Links ----

void CTLabel::setCustomLinks(std::vector<LinkResult> links)
{
    // An empty list makes the label transparent to mouse events again.
    customLinks_ = std::move(links);
    updateTouchTransparency();
}

void CTLabel::addCustomLink(const QUrl& url, int location, int length)
{
    LinkResult link;
    link.location = location;
    link.length = length;
    // An invalid URL leaves link.url empty: the range still highlights and can be dialled, but
    // followLink opens nothing for it.
    if (url.isValid()) {
        link.url = url;
    }
    customLinks_.push_back(link);
    updateTouchTransparency();
    update();
}

void CTLabel::removeAllCustomLinks()
{
    customLinks_.clear();
    updateTouchTransparency();
    update();
}

void CTLabel::updateTouchTransparency()
{
    // Without links the label takes no touches: they reach what lies behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents, customLinks_.empty());
}

std::optional<LinkResult> CTLabel::linkAtCharacterIndex(int index) const
{
    // Detected links are searched before custom ones, so where both cover the index the detected
    // match wins. The detector runs over the whole text on every call.
    const AttributedString text = attributedText();
    if (!text.isEmpty() && detectedTypes_ != 0) {
        for (const LinkResult& found : DataDetector(detectedTypes_).matchesInString(text.string())) {
            if (found.contains(index)) {
                return found;
            }
        }
    }
    for (const LinkResult& link : customLinks_) {
        if (link.contains(index)) {
            return link;
        }
    }
    return std::nullopt;
}

int CTLabel::characterIndexAtPoint(QPointF point)
{
    layoutIfNeeded();
    // The drawing rect is widened by kTouchMargin (5) above and below; for example, a point 3
    // pixels above the first line still counts.
    if (!drawingRect_.adjusted(0, -kTouchMargin, 0, kTouchMargin).contains(point) || !frame_.isValid()) {
        return -1;
    }
    for (const TextFrame::Line& line : frame_.lines()) {
        // The first line in frame order whose widened rect holds the point wins, which decides the
        // overlap between neighbouring lines.
        if (frame_.lineRect(line).adjusted(0, -kTouchMargin, 0, kTouchMargin).contains(point)) {
            return frame_.stringIndexAt(line, point.x());
        }
    }
    return -1;
}

std::optional<LinkResult> CTLabel::linkAtPoint(QPointF point)
{
    layoutIfNeeded();
    if (!drawingRect_.adjusted(0, -kTouchMargin, 0, kTouchMargin).contains(point) || !frame_.isValid()) {
        return std::nullopt;
    }
    for (const TextFrame::Line& line : frame_.lines()) {
        const QRectF area = frame_.lineRect(line).adjusted(0, -kTouchMargin, 0, kTouchMargin);
        if (!area.contains(point)) {
            continue;
        }
        // A line with no link at that x does not end the search: the next line whose widened area
        // holds the point is tried as well.
        if (auto link = linkAtCharacterIndex(frame_.stringIndexAt(line, point.x()))) {
            return link;
        }
    }
    return std::nullopt;
}

// ---- Options ----

void CTLabel::setCenterVertically(bool center)
{
    centerVertically_ = center;
    setNeedsLayout();
}

void CTLabel::setExtendBottomToFit(bool extend)
{
    extendBottomToFit_ = extend;
    setNeedsLayout();
}

void CTLabel::setAutomaticallyAddLinksForType(uint64_t types)
{
    detectedTypes_ = types;
    // Only a repaint is needed, because detection runs on demand in linkAtCharacterIndex.
    update();
}

void CTLabel::setHighlightedLinkColor(const QColor& color)
{
    highlightedLinkColor_ = color;
    update();
}

// ---- Geometry ----

QSizeF CTLabel::sizeThatFits(QSizeF size)
{
    const AttributedString text = attributedText();
    // Empty text returns zero without creating a framesetter.
    if (text.isEmpty()) {
        return QSizeF(0, 0);
    }
    // The typesetting made for measuring is the one later drawn.
    if (!frameRef_) {
        frameRef_ = std::make_shared<TextFramesetter>(text);
    }
    // For example, a suggested 200x80 within an offer of 300x50 gives 200x50; an offered height of
    // 0 or less leaves 200x80.
    const QSizeF suggested = frameRef_->suggestFrameSize(size.width());
    // Like the layout engine: no more than the height offered.
    return QSizeF(suggested.width(), size.height() > 0 ? std::min(suggested.height(), size.height())
                                                       : suggested.height());
}

unsigned CTLabel::indexForCellImagesAtLocation(QPointF point)
{
    layoutIfNeeded();
    // Rectangles are tested in order, so where two overlap the lower index wins.
    for (size_t i = 0; i < imagesRect_.size(); ++i) {
        if (imagesRect_[i].contains(point)) {
            return static_cast<unsigned>(i);
        }
    }
    return 0;
}

const std::vector<QRectF>& CTLabel::imagesRect()
{
    layoutIfNeeded();
    return imagesRect_;
}

QRectF CTLabel::drawingRect()
{
    layoutIfNeeded();
    return drawingRect_;
}

const TextFrame& CTLabel::textFrame()
{
    layoutIfNeeded();
    return frame_;
}

QList<AnimatedImageView*> CTLabel::animatedViews() const
{
    QList<AnimatedImageView*> views;
    for (const auto& view : animated_) {
        // A view destroyed elsewhere leaves a null QPointer, which is skipped.
        if (view) {
            views << view.data();
        }
    }
    return views;
}

// ---- Layout ----

void CTLabel::setNeedsLayout()
{
    // Several changes in one turn of the event loop post a single LayoutRequest, because
    // layoutPosted_ stays set until it arrives. The repaint requested here also runs the pending
    // layout if it comes first.
    needsLayout_ = true;
    update();
    if (!layoutPosted_) {
        layoutPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

bool CTLabel::event(QEvent* e)
{
    if (e->type() == QEvent::LayoutRequest) {
        // The flag is cleared before laying out, so a change made afterwards posts a fresh
        // request.
        layoutPosted_ = false;
        layoutIfNeeded();
    }
    return QLabel::event(e);
}

void CTLabel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    // A label laid out before it was shown gets its pending resize at show:
    // at the size it was laid out for, that layout stands.
    if (size() != laidOutSize_) {
        needsLayout_ = true;
    }
    // Runs now rather than posting, so the frame matches the new size before the next paint.
    layoutIfNeeded();
}

void CTLabel::layoutIfNeeded()
{
    if (!needsLayout_) {
        return;
    }
    // Cleared first: the frame built below counts as current until the next setNeedsLayout.
    needsLayout_ = false;
    layoutText();
}

void CTLabel::clearAnimatedViews()
{
    for (const auto& view : animated_) {
        // Views are deleted outright; an entry that is already null deletes nothing.
        delete view.data();
    }
    animated_.clear();
}

void CTLabel::layoutText()
{
    // Each layout starts from an empty frame, no pictures and the full bounds, so stale places
    // never survive.
    laidOutSize_ = size();
    pictures_.clear();
    imagesRect_.clear();
    frame_ = TextFrame();
    drawingRect_ = QRectF(rect());
    if (!stored_) {
        clearAnimatedViews();
        return;
    }
    if (!frameRef_) {
        frameRef_ = std::make_shared<TextFramesetter>(*stored_);
    }
    QRectF area = QRectF(rect());
    if (centerVertically_ || extendBottomToFit_) {
        // The height the text needs at the current width, taken from the same framesetter that is
        // laid out below.
        const double needed = frameRef_->suggestFrameSize(area.width()).height();
        if (extendBottomToFit_) {
            // For example, bounds 100 high with text needing 120.4 grow by ceil(20.4) + 10 = 31 to
            // 131. Text needing only 60 still grows by 10.
            const float grow =
                std::max(std::ceil(static_cast<float>(needed - area.height())), 0.0f) + static_cast<float>(kExtendBottom);
            area.setHeight(area.height() + grow);
        }
        if (centerVertically_) {
            // Moves the area down by half the spare height, measured after any growth. For
            // example, bounds 100 high with 60 needed move down 20; text taller than the area
            // moves it up.
            area.translate(0, (area.height() - needed) / 2);
        }
    }
    drawingRect_ = area;
    frame_ = TextFrame(frameRef_, area);
    // With no descriptors the pictures stay empty, and any animated views from an earlier layout
    // are removed.
    if (!images_.empty()) {
        attachImages();
    } else {
        clearAnimatedViews();
    }
    // After a draw the label's own font is the 14-point system font; the
    // attributed text keeps the fonts it was laid out in.
    QLabel::setFont(toolkit::Fonts::systemFont(kSystemFontSizeAfterDraw));
}

void CTLabel::attachImages()
{
    // Walk the runs of the shown lines in order; each placeholder run takes
    // the next descriptor when it holds that descriptor's location. A
    // descriptor no shown run holds (text cut off) stops the matching.
    const AttributedString& text = frameRef_->attributedString();
    // Descriptors must come in text order: each is looked for only after the one before it has
    // matched.
    size_t next = 0;
    std::vector<std::pair<size_t, QRectF>> matched;
    for (const TextFrame::Line& line : frame_.lines()) {
        // Each run is clipped to each line, and only the clipped part is tested for the next
        // descriptor's location. Once all descriptors match, every further inner loop stops at
        // once.
        for (const AttributedString::Run& run : text.runs()) {
            if (next >= images_.size()) {
                break;
            }
            const int from = std::max(run.start, line.start);
            const int to = std::min(run.end(), line.start + line.length);
            if (from >= to) {
                continue;
            }
            const int location = images_[next].location;
            // For example, with the next location at 12, a run part covering 10 to 15 matches it,
            // while one covering 0 to 10 is skipped.
            if (location < from || location >= to) {
                continue;
            }
            const auto [left, right] = frame_.span(line, from, to - from);
            // A placeholder's box is its reserved size standing on the baseline; any other run
            // holding the location gets the line's full height from the line's top.
            const double height = run.placeholder ? run.placeholder->height() : line.ascent + line.descent;
            const double top = run.placeholder ? line.origin.y() - height : line.top();
            matched.emplace_back(next, QRectF(left, top, right - left, height));
            ++next;
        }
    }

    const QString resources = resourceFolder();
    const QString emoticons = emoticonFolder();
    for (const auto& [index, box] : matched) {
        const ImageDescriptor& d = images_[index];
        Picture picture;
        picture.rect = box.translated(0, kPictureDrop);
        // Emoticons are checked by fileName and GIF pictures by filePath; a name outside its
        // folder leaves the path empty, so the entry shows nothing.
        if (d.emotion) {
            if (FolderGuard::isInside(d.fileName, emoticons)) {
                picture.path = d.fileName;
            }
        } else if (d.isGifPicture()) {
            if (FolderGuard::isInside(d.filePath, resources)) {
                picture.path = d.filePath;
            }
        } else {
            // A still picture is taken from the first of three sources that yields an image: the
            // decoded cache for a file inside the resource folder, then the image bundle by name,
            // then the image data carried by a descriptor named MarkupParser::kImageData.
            if (FolderGuard::isInside(d.filePath, resources)) {
                const auto frames = DecodedPictureCache::shared().framesForPath(d.filePath);
                if (!frames->images.isEmpty()) {
                    picture.image = frames->images.front();
                }
            }
            if (picture.image.isNull() && toolkit::ImageBundle::shared().contains(d.fileName)) {
                picture.image = toolkit::ImageBundle::shared().image(d.fileName);
            }
            if (picture.image.isNull() && d.fileName == QLatin1String(MarkupParser::kImageData) && d.receiveImage) {
                picture.image = *d.receiveImage;
            }
            // A hit rectangle is recorded for each matched still descriptor, whether or not an
            // image was found for it.
            imagesRect_.push_back(picture.rect);
        }
        pictures_.push_back(picture);
    }
    // An entry with nothing to show ends the pictures: it and all after it
    // stay undrawn.
    for (size_t i = 0; i < pictures_.size(); ++i) {
        if (pictures_[i].image.isNull() && pictures_[i].path.isEmpty()) {
            pictures_.resize(i);
            break;
        }
    }
    // The views of the last layout that show the same file move to their
    // new places (still animating where they were); the rest go.
    QList<QPointer<AnimatedImageView>> spare;
    // The spare list holds the last layout's views. Each path takes the first unused spare view
    // with the same path, and nulling the entry marks it as taken; two pictures of one file
    // therefore reuse two old views of it.
    spare.swap(animated_);
    for (const Picture& picture : pictures_) {
        if (picture.path.isEmpty()) {
            continue;
        }
        AnimatedImageView* view = nullptr;
        for (auto& candidate : spare) {
            if (candidate && candidate->path() == picture.path) {
                view = candidate.data();
                candidate = nullptr;
                break;
            }
        }
        if (!view) {
            view = new AnimatedImageView(picture.path, this);
        }
        // Places both reused and new views at the picture's rectangle, already shifted down by
        // kPictureDrop.
        toolkit::setFrame(view, picture.rect);
        view->show();
        animated_ << view;
    }
    for (const auto& view : spare) {
        // Leftover views are deleted; taken or already destroyed entries are null and delete
        // nothing.
        delete view.data();
    }
}

// ---- Drawing ----

void CTLabel::paintEvent(QPaintEvent* e)
{
    // Without stored text, QLabel draws its plain text itself.
    if (!stored_) {
        QLabel::paintEvent(e);
        return;
    }
    layoutIfNeeded();
    if (!frame_.isValid()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (activeLink_) {
        // The highlight is drawn before the text, so the glyphs lie over it.
        drawActiveLinkHighlight(painter);
    }
    QTextLayout* layout = frameRef_->layoutAt(drawingRect_.width());
    frameRef_->applyPen(painter);
    const QPointF at = drawingRect_.topLeft();
    // Only the lines of the frame: the layout skips lines that start below
    // the clip's bottom.
    constexpr double kFar = 1e5;
    // With no lines the clip ends above the drawing rect's top, so no line is drawn. The extra 0.5
    // below keeps the line whose top is exactly lastTop.
    const double lastTop = frame_.lines().empty() ? at.y() - 1 : frame_.lines().back().top();
    const QRectF clip(QPointF(-kFar, -kFar), QPointF(kFar, lastTop + 0.5));
    QList<QTextLayout::FormatRange> recolour;
    // Builds one format range covering the whole text in a single colour, overriding every run's
    // own colour; it is used for the shadow and the highlighted text.
    auto over = [&](const QColor& colour) {
        QTextLayout::FormatRange all;
        all.start = 0;
        all.length = frameRef_->attributedString().length();
        all.format.setForeground(colour);
        return QList<QTextLayout::FormatRange>{all};
    };
    if (shadowColor_.isValid() && shadowColor_.alpha() > 0) {
        // The shadow is drawn first, shifted by the offset (by default one pixel up), with its
        // clip shifted along with it.
        layout->draw(&painter, at + shadowOffset_, over(shadowColor_), clip.translated(shadowOffset_));
    }
    if (highlighted_ && highlightedTextColor_.isValid()) {
        recolour = over(highlightedTextColor_);
    }
    // An empty recolour list draws each run in its own colour.
    layout->draw(&painter, at, recolour, clip);
    // Still pictures are painted over the text; animated ones are child views and draw themselves.
    for (const Picture& picture : pictures_) {
        if (!picture.image.isNull()) {
            painter.drawImage(picture.rect, picture.image);
        }
    }
}

void CTLabel::drawActiveLinkHighlight(QPainter& painter)
{
    // One box for each stretch of the link on each line.
    const LinkResult& link = *activeLink_;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlightedLinkColor_);
    for (const TextFrame::Line& line : frame_.lines()) {
        if (!line.meets(link.location, link.length)) {
            continue;
        }
        const auto [left, right] = frame_.span(line, link.location, link.length);
        QRectF box(left, line.top(), right - left, line.ascent + line.descent);
        // Snaps the box out to whole pixels, then grows it by one on each side. For example, 10.3
        // to 40.6 becomes 10 to 41, then 9 to 42.
        box = QRectF(box.toAlignedRect()).adjusted(-1, -1, 1, 1);
        painter.drawRect(box);
    }
    painter.restore();
}

// ---- Touches ----

void CTLabel::mousePressEvent(QMouseEvent* e)
{
    // With no custom links, presses are ignored and the widget is already transparent to the
    // mouse.
    if (customLinks_.empty()) {
        e->ignore();
        return;
    }
    const QPointF point = e->position();
    std::optional<LinkResult> link = linkAtPoint(point);
    if (onlyCatchTouchesOnLinks_ && !link) {
        e->ignore();  // for the view behind the text
        return;
    }
    // When onlyCatchTouchesOnLinks is off, a press away from any link is still accepted with no
    // active link, so its release follows nothing.
    activeLink_ = link;
    touchStart_ = point;
    update();
    e->accept();
}

void CTLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (customLinks_.empty()) {
        e->ignore();
        return;
    }
    const QPointF point = e->position();
    const std::optional<LinkResult> ended = linkAtPoint(point);
    // A tap moves less than kTapSlop (10) in both x and y.
    const bool tap = std::abs(point.x() - touchStart_.x()) < kTapSlop && std::abs(point.y() - touchStart_.y()) < kTapSlop;
    const std::optional<LinkResult> active = activeLink_;
    activeLink_.reset();
    update();
    // Follows only if the press was on a link and either the touch was a tap or the release lands
    // on a link with the same range; for example, dragging 30 pixels along a link and releasing on
    // it still follows it.
    if (active && (tap || (ended && ended->sameRange(*active)))) {
        std::optional<bool> follow;
        if (delegate_) {
            follow = delegate_->attributedLabelShouldFollowLink(*this, *active);
        }
        // Only an explicit false from the delegate dials; no delegate, or no decision, follows the
        // link.
        if (follow.has_value() && !*follow) {
            dial(*active);
        } else {
            followLink(*active);
        }
    }
    e->accept();
}

bool CTLabel::followsLinkTo(const QUrl& url)
{
    // The scheme is compared lowercased, so "HTTPS" passes; a URL with no scheme is never
    // followed.
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty()) {
        return false;
    }
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("tel") ||
           toolkit::UrlOpener::hasSchemeHandler(scheme);
}

void CTLabel::followLink(const LinkResult& link)
{
    if (!link.url) {
        return;  // a link text that is no address opens nothing
    }
    // A sender writes the link: only schemes that show a page, write a mail,
    // call a number or reach this application are followed.
    if (!followsLinkTo(*link.url)) {
        BLOG(Warn, "a link of scheme \"" << link.url->scheme().toStdString() << "\" is not followed");
        return;
    }
    // Schemes with a handler go straight to the opener, before the delegate sees them.
    if (toolkit::UrlOpener::hasSchemeHandler(link.url->scheme())) {
        toolkit::UrlOpener::openURL(*link.url);  // the application's own scheme
        return;
    }
    // The delegate gets web, mail and telephone addresses first; returning false passes them to
    // the desktop.
    if (delegate_ && delegate_->openURL(*link.url)) {
        return;
    }
    toolkit::UrlOpener::openURL(*link.url);
}

void CTLabel::dial(const LinkResult& link)
{
    // Checked on every dial, unlike the detection default, which asks only once per process.
    if (CallPhoneTool::canOpenTelephoneURLs()) {
        CallPhoneTool::shareInstance().CallPhone(link.phoneNumber);
        return;
    }
    // When the desktop cannot dial, an ownerless alert is shown instead.
    auto* alert = new toolkit::AlertView(QString(), QStringLiteral("当前设备不支持打电话"), nullptr, QStringLiteral("确定"));
    alert->show();
}

void CTLabel::touchesCancelled()
{
    // Clears the pressed link so that no highlight is left drawn.
    activeLink_.reset();
    update();
}

void CTLabel::hideEvent(QHideEvent* e)
{
    // Hiding drops a pressed link, so a release that never arrives leaves no highlight behind.
    touchesCancelled();
    QLabel::hideEvent(e);
}
