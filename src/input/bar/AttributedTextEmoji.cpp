/*
 * Turns the typed document into several text forms through one shared walk. walkRuns visits the
 * blocks in order, reports each plain fragment as text with Qt's line and paragraph separators
 * turned into "\n", puts "\n" between blocks, and calls the emoticon callback once per character
 * of an emoticon fragment. Each public function supplies the two callbacks that decide what an
 * emoticon becomes: its send text, an item string, the object character or its tip name.
 */
#include "input/bar/AttributedTextEmoji.h"

#include "input/bar/EmojiTextObject.h"

#include <QTextBlock>
#include <QTextDocument>

#include <functional>

namespace {

// Walks the document's runs in order: text runs (breaks as "\n") and
// emoticon characters one by one.
void walkRuns(const QTextDocument& document, const std::function<void(const QString&)>& text,
              const std::function<void(const EmojiTextAttachment&)>& emoticon)
{
    bool firstBlock = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Breaks go only between blocks: one block yields none, two blocks yield one "\n".
        if (!firstBlock) text(QStringLiteral("\n"));
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const auto attachment = EmojiTextObject::attachment(fragment.charFormat());
            QString runText = fragment.text();
            if (attachment) {
                // Adjacent emoticons with equal formats share one fragment; one callback per
                // character keeps each of them.
                for (int i = 0; i < runText.size(); ++i) emoticon(*attachment);
                continue;
            }
            runText.replace(QChar::LineSeparator, QLatin1Char('\n'));
            runText.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            text(runText);
        }
    }
}

}  // namespace

std::string AttributedTextEmoji::getPlainString(const QTextDocument& document)
{
    std::string out;
    walkRuns(
        document, [&out](const QString& text) { out += text.toStdString(); },
        [&out](const EmojiTextAttachment& attachment) {
            const auto send = attachment.getSendText();
            // An emoticon with no send text falls back to the object character, encoded as UTF-8.
            out += send ? *send : QString(QChar::ObjectReplacementCharacter).toStdString();
        });
    return out;
}

base::Value AttributedTextEmoji::getAttributedTextItems(const QTextDocument& document)
{
    base::Value items = base::Value::array();
    QString pending;
    // Text runs gather into one item until an emoticon ends it, so text, emoticon, text gives
    // three items; empty text items are never written.
    auto flush = [&] {
        if (!pending.isEmpty()) items.push_back(pending.toStdString());
        pending.clear();
    };
    walkRuns(
        document, [&pending](const QString& text) { pending += text; },
        [&](const EmojiTextAttachment& attachment) {
            flush();
            // Missing fields become empty strings: pack "p" with no shortcut and tip "t" gives
            // "p________t".
            items.push_back(attachment.packageId.value_or("") + kItemSeparator + attachment.shortCut.value_or("") +
                            kItemSeparator + attachment.tipsName.value_or(""));
        });
    // Writes text that follows the last emoticon.
    flush();
    return items;
}

QString AttributedTextEmoji::plainText(const QTextDocument& document)
{
    QString out;
    walkRuns(
        document, [&out](const QString& text) { out += text; },
        [&out](const EmojiTextAttachment&) { out += QChar::ObjectReplacementCharacter; });
    return out;
}

QString AttributedTextEmoji::readableText(const QTextDocument& document)
{
    QString out;
    walkRuns(
        document, [&out](const QString& text) { out += text; },
        [&out](const EmojiTextAttachment& attachment) {
            const QString tip = QString::fromStdString(attachment.tipsName.value_or(""));
            out += tip.isEmpty() ? QString(QChar::ObjectReplacementCharacter) : tip;
        });
    return out;
}
