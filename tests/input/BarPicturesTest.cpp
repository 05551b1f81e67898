// Pictures of the bar in each state, written to build/screens for a person
// to look at: typing, the emoticon panel, the "+" panel, recording, the
// voice preview and the favourite stickers.
#include "PanelTestFixture.h"

#include "base/VirtualClock.h"
#include "input/audio/WavFileMicrophone.h"
#include "input/bar/JJTextView.h"
#include "toolkit/drawing/ImageView.h"
#include "input/panels/VoiceChatView.h"
#include "input/voice/VoiceOperator.h"
#include "input/widgets/PagingScrollView.h"
#include "input/widgets/StateButton.h"
#include "support/SpeechSamples.h"

#include <QLabel>
#include <QTest>

using namespace inputtest;

namespace {

// Adds only a layout check to the panel fixture; the test saves one picture per bar state through
// savePng.
class BarPicturesTest : public PanelTest {
protected:
    // Every label of the bar fits its frame and no two visible row parts overlap.
    void expectTidy(IMTextBar* bar)
    {
        // Only visible labels with text are measured; the one-pixel allowance keeps a text exactly
        // as wide as its label from failing on rounding.
        for (QLabel* label : bar->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty()) continue;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width() + 1)
                << label->text().toStdString();
        }
        // The row holds whichever of the voice, emoticon and expand buttons are visible, plus one
        // field: the text background while the text view shows, otherwise the record button. Each
        // pair is checked once, so three buttons and a field make six checks.
        std::vector<QWidget*> row;
        for (QWidget* w : {static_cast<QWidget*>(bar->voiceButton()), static_cast<QWidget*>(bar->emotionButton()),
                           static_cast<QWidget*>(bar->expandButton())}) {
            if (w && w->isVisible()) row.push_back(w);
        }
        QWidget* field = bar->textView()->isVisible() ? static_cast<QWidget*>(bar->textViewBackgroundView())
                                                       : static_cast<QWidget*>(bar->recordButton());
        row.push_back(field);
        for (size_t i = 0; i < row.size(); ++i)
            for (size_t j = i + 1; j < row.size(); ++j)
                EXPECT_FALSE(row[i]->geometry().intersects(row[j]->geometry()))
                    << row[i]->objectName().toStdString() << " / " << row[j]->objectName().toStdString();
    }
};

TEST_F(BarPicturesTest, EachStateOfTheBar)
{
    installPack("pa", 12);
    IMTextBar* bar = makeBar();

    // Typed text, then a built-in face, then more text, so the picture shows a face between
    // characters.
    driver.type(bar->textView(), QStringLiteral("明天上午十点在三楼开会"));
    bar->SendTheFaceStr(firstFace().first, EmotionManager::kBuiltInPackId, false);
    driver.type(bar->textView(), QStringLiteral(" ok"));
    qttest::ScreenDriver::advance(1);
    expectTidy(bar);
    qttest::ScreenDriver::savePng(window_, "input_bar_text");

    driver.tap(bar->emotionButton());
    qttest::ScreenDriver::advance(1);
    expectTidy(bar);
    qttest::ScreenDriver::savePng(window_, "input_bar_emoticons");

    // Five stickers with hues 0, 70, 140, 210 and 280 are added before the tab "emotionTab10000"
    // is tapped, so the sticker page has items to draw.
    for (int i = 0; i < 5; ++i) addSticker(QColor::fromHsv(i * 70, 180, 230));
    auto* tabs = bar->emotionContainer()->findChild<PagingScrollView*>("emotionTabs");
    driver.tap(tabs->findChild<StateButton*>("emotionTab10000"));
    qttest::ScreenDriver::advance(1);
    qttest::ScreenDriver::savePng(window_, "input_bar_stickers");

    driver.tap(bar->expandButton());
    qttest::ScreenDriver::advance(1);
    expectTidy(bar);
    qttest::ScreenDriver::savePng(window_, "input_bar_plus");

    // Twenty seconds of speech samples become the microphone's input, paced by the test's clock
    // rather than by wall time.
    const std::string wav = home_.path() + "/microphone.wav";
    writeFile(wav, speech::wavFile(speech::samples(20.0, 9)));
    bar->setVoiceOperator(std::make_shared<VoiceOperator>(std::make_shared<WavFileMicrophone>(wav, clock), clock));
    driver.tap(bar->voiceButton());
    qttest::ScreenDriver::advance(1);
    expectTidy(bar);
    qttest::ScreenDriver::savePng(window_, "input_bar_voice");
    StateButton* button = bar->voiceChatView()->voiceBtn();
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // Forty-three steps of 0.1 s put the clock about 4.3 s into the recording before the picture
    // is taken.
    for (int i = 0; i < 43; ++i) clock->advance(0.1);
    qttest::ScreenDriver::settle();
    qttest::ScreenDriver::savePng(window_, "input_bar_recording");
    // The finger, still pressed, moves to the point (50, 50) of the voice chat view, mapped into
    // the button's own coordinates because QTest takes positions relative to the given widget;
    // releasing at that same point comes just before the preview picture.
    const QPoint listen = button->mapFrom(bar->voiceChatView(), QPoint(50, 50));
    QTest::mouseMove(button, listen);
    qttest::ScreenDriver::settle();
    qttest::ScreenDriver::savePng(window_, "input_bar_recording_listen");
    QTest::mouseRelease(button, Qt::LeftButton, {}, listen);
    qttest::ScreenDriver::advance(1);
    qttest::ScreenDriver::savePng(window_, "input_bar_voice_preview");
}

}  // namespace
