// Parsing and measuring message bodies, per message, beside bare baselines
// measured in the same run:
//   BM_ParseAndMeasure/cached:0  10,000 varied bodies (plain Latin, Chinese,
//                                emoji, links, mentions, emoticons, inline
//                                pictures) parsed and measured into an
//                                empty TextLayoutCache
//   BM_ParseAndMeasure/cached:1  the same bodies again, answered by the cache
//   BM_BareTextLayout            QTextLayout of the same bodies as plain
//                                text, no parsing, no cache (a floor of a
//                                cold call)
//   BM_BareHashLookup            a hash look-up of the same ids (the floor
//                                of a hit)
#include "base/AppHome.h"
#include "general/markup/MarkupServices.h"
#include "general/markup/TextLayoutCache.h"
#include "toolkit/core/Fonts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextLayout>

#include <map>
#include <vector>

namespace {

// Number of bodies built for every benchmark; perMessage multiplies the iteration count by it, so
// the counters are per body rather than per pass over the list.
constexpr int kBodies = 10000;
// The cache and the bare layout both wrap at this width, so the cold run and the floor break lines
// at the same places.
constexpr double kTextWidth = 281.25;  // the text cells' width on a 375-point screen

// One temporary directory holds the emoticon files, the resource folder and the app home. As a
// function-local static, it is created on first call and, with its default auto-removal, deleted
// along with its contents at program exit.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Emoticons as files of one pack, found by shortcut.
class BenchEmotions : public EmotionLookup {
public:
    BenchEmotions()
    {
        root_ = scratch().path().toStdString() + "/emotions";
        QDir().mkpath(QString::fromStdString(root_ + "/p1"));
        for (const char* name : {"smile", "heart", "wave"}) {
            QImage image(48, 48, QImage::Format_ARGB32);
            image.fill(Qt::yellow);
            const std::string path = root_ + "/p1/" + name + "@2x.png";
            image.save(QString::fromStdString(path));
            files_[name] = path;
        }
    }
    // Answers the recorded path only for an exact match on one of the three names and nullopt for
    // anything else; the pack argument is ignored.
    std::optional<std::string> getEmotionImagePathForShortCut(const std::string& shortcut,
                                                              const std::optional<std::string>&) override
    {
        auto it = files_.find(shortcut);
        return it == files_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // Empty, so an emoticon that is not found locally is never fetched and stays unresolved.
    void getEmotionImageFromHttpForPkId(const std::optional<std::string>&, const std::string&,
                                        const std::string&) override
    {
    }
    std::string emotionResourcePath() const override { return root_; }

private:
    std::string root_;
    std::map<std::string, std::string> files_;
};

// Every picture already cached, in memory.
class BenchResources : public ResourceCache {
public:
    // Creates the resource folder and one 400×300 picture that every image lookup returns, the
    // same size the image body declares.
    BenchResources() : folder_(scratch().path().toStdString() + "/resources")
    {
        QDir().mkpath(QString::fromStdString(folder_));
        picture_ = QImage(400, 300, QImage::Format_RGB32);
        picture_.fill(Qt::darkCyan);
    }
    std::optional<std::string> getResourceData(const std::string&) override { return std::nullopt; }
    QImage getResourceImage(const std::string&) override { return picture_; }
    // Names a file after std::hash of the key, so different keys normally get different paths in
    // the folder; nothing is ever written there, because saving does nothing.
    std::optional<std::string> getSourcePath(const std::string& key) override
    {
        return folder_ + "/" + std::to_string(std::hash<std::string>()(key));
    }
    void saveResourceWithFileName(const std::string&, const std::string&) override {}
    std::string resourceFolder() const override { return folder_; }

private:
    std::string folder_;
    QImage picture_;
};

// Fixed session answers for a user named alice; looking up any user's info yields a null value.
struct BenchSession : SessionFacts {
    std::optional<std::string> getLastUserName() override { return std::string("alice"); }
    std::string myRemotelogginKey() override { return "key"; }
    std::string getLastJid() override { return "alice@zarvo.example"; }
    std::optional<std::string> myNickname() override { return std::string("Alice"); }
    std::string innerFileHttpHost() override { return "http://files.zarvo.example/fs"; }
    base::Value getUserInfoByUserId(const std::string&) override { return nullptr; }
};

// Cycles the eight sample kinds into kBodies messages. For example, i=9 picks kinds[9 % 8] =
// kinds[1], appends " #9", takes id "M9", and gets direction 0 because 9 % 3 == 0. Every other
// index not divisible by three gets direction 1.
std::vector<MessageFacts> bodies()
{
    static const std::vector<std::string> kinds = {
        "See you at the meeting tomorrow, the build is green again after the fix",
        "明天上午十点开会，新版本的设计稿已经上传，请大家看一下",
        "🎉 恭喜 👍😀 great news",
        "Docs are here: [obj type=\"url\" value=\"http://zarvo.example/docs\"] please read",
        "@Alice 请在周五之前回复 thanks",
        "ok [obj type=\"emoticon\" value=\"[smile]\" width=p1 height=0 ][obj type=\"emoticon\" value=\"[heart]\" "
        "width=p1 height=0 ] 好的",
        "photo [obj type=\"image\" value=\"img/a.jpg\" width=400 height=300 ] from the trip",
        "call me at 13812345678 or write [obj type=\"emoticon\" value=\"[wave]\" width=p1 height=0 ]",
    };
    std::vector<MessageFacts> out;
    out.reserve(kBodies);
    for (int i = 0; i < kBodies; ++i) {
        MessageFacts m;
        m.messageId = "M" + std::to_string(i);
        m.message = kinds[i % kinds.size()] + " #" + std::to_string(i);  // every body differs
        m.messageDirection = i % 3 == 0 ? 0 : 1;
        out.push_back(std::move(m));
    }
    return out;
}

// All three benchmarks lay out in this same 16-point font, so their results compare like with
// like.
QFont cellFont()
{
    return toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16);
}

// Turns totals into per-body figures. Items count each body once per iteration. The counter's
// value is in millions of bodies, and an inverted rate turns it into microseconds per body.
// Example: 2 iterations × 10,000 bodies = 0.02 million in 0.5 s gives 0.5 / 0.02 = 25 µs.
void perMessage(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBodies);
    state.counters["us_per_message"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBodies * 1e-6,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ParseAndMeasure(benchmark::State& state)
{
    const auto messages = bodies();
    const QFont font = cellFont();
    // Argument 1 is the warm case: every body is measured once before timing starts, so each timed
    // call should be answered from the cache.
    const bool cached = state.range(0) == 1;
    auto cache = std::make_unique<TextLayoutCache>();
    if (cached) {
        for (const auto& m : messages) cache->cacheFor(m, font, kTextWidth);
    }
    // In the cold case each iteration swaps in a new, empty cache. Building it and destroying the
    // old one happen while timing is paused.
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            cache = std::make_unique<TextLayoutCache>();
            state.ResumeTiming();
        }
        // Passing CellSize through DoNotOptimize stops the compiler from dropping a look-up whose
        // result is otherwise unused.
        for (const auto& m : messages) benchmark::DoNotOptimize(cache->cacheFor(m, font, kTextWidth)->CellSize);
    }
    perMessage(state);
}
BENCHMARK(BM_ParseAndMeasure)->Arg(0)->Arg(1)->ArgName("cached")->Unit(benchmark::kMillisecond);

// The QString conversion happens before timing, so only layout is measured; markup tags are laid
// out as literal characters.
void BM_BareTextLayout(benchmark::State& state)
{
    const auto messages = bodies();
    std::vector<QString> texts;
    for (const auto& m : messages) texts.push_back(QString::fromStdString(m.message));
    const QFont font = cellFont();
    for (auto _ : state) {
        for (const auto& t : texts) {
            QTextLayout layout(t, font);
            layout.beginLayout();
            double h = 0;
            // Creates lines until the layout runs out of text, giving each the same width and
            // summing their heights.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(kTextWidth);
                h += line.height();
            }
            layout.endLayout();
            benchmark::DoNotOptimize(h);
        }
    }
    perMessage(state);
}
BENCHMARK(BM_BareTextLayout)->Unit(benchmark::kMillisecond);

// Builds the table and the key list in advance, so the timed loop is just kBodies look-ups of keys
// that are all present.
void BM_BareHashLookup(benchmark::State& state)
{
    const auto messages = bodies();
    QHash<QString, double> table;
    for (const auto& m : messages) table.insert(QString::fromStdString(m.messageId), 1);
    std::vector<QString> ids;
    for (const auto& m : messages) ids.push_back(QString::fromStdString(m.messageId));
    for (auto _ : state)
        for (const auto& id : ids) benchmark::DoNotOptimize(table.value(id));
    perMessage(state);
}
BENCHMARK(BM_BareHashLookup)->Unit(benchmark::kMillisecond);

}  // namespace

// Installs the three services before any benchmark runs and resets them only after the last one
// has finished.
int main(int argc, char** argv)
{
    // Chosen only when the environment names no platform, so the run needs no display but can
    // still be overridden.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed style, so results do not depend on the platform's default style.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    base::AppHome::setRoot(scratch().path().toStdString());  // settings read from a scratch home
    MarkupServices::setEmotions(std::make_shared<BenchEmotions>());
    MarkupServices::setResources(std::make_shared<BenchResources>());
    MarkupServices::setSession(std::make_shared<BenchSession>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MarkupServices::reset();
    return 0;
}
