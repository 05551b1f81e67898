// Text measurement and table scrolling of the screen toolkit, per item, beside
// bare baselines measured in the same run:
//   BM_TextSize/cold   10,000 message texts (Latin, Chinese, emoji) through
//                      TextSize::sizeFor with an empty cache
//   BM_TextSize/cached the same texts again, answered from the cache
//   BM_BareTextLayout  QTextLayout alone, no cache (the floor of a cold call)
//   BM_BareHashLookup  a hash look-up of the same strings (the floor of a hit)
//   BM_TableScroll     scrolling a table of 10,000 rows row by row
//   BM_BareWidgetMove  moving the same number of plain widgets (the floor)
#include "toolkit/core/Fonts.h"
#include "toolkit/drawing/TextSize.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QStyleFactory>
#include <QTextLayout>

#include <vector>

namespace {

constexpr int kTexts = 10000;

std::vector<QString> messageTexts() {
    static const QStringList latin = {"See you at the meeting", "ok", "Thanks, that works for me!",
                                      "The build is green again after the fix"};
    static const QStringList chinese = {"明天上午十点开会", "好的，收到", "新版本的设计稿已经上传，请大家看一下",
                                        "晚上一起吃饭吗"};
    static const QStringList emoji = {"👍", "😀😀", "🎉 恭喜", "🍜?"};
    std::vector<QString> out;
    out.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i) {
        // Mixed: every text differs (a number), most carry Chinese, one in four an emoji.
        QString t = latin[i % 4] + " " + chinese[(i / 4) % 4] + QString::number(i);
        if (i % 4 == 0) t += " " + emoji[(i / 16) % 4];
        out.push_back(t);
    }
    return out;
}

void perItem(benchmark::State& state, int items) {
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["us_per_item"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * items * 1e-6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TextSize(benchmark::State& state) {
    const auto texts = messageTexts();
    const QFont font = toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16);
    auto& sizes = toolkit::TextSize::shared();
    const bool cached = state.range(0) == 1;
    sizes.clear();
    if (cached)
        for (const auto& t : texts) sizes.sizeFor(t, font, 240);
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            sizes.clear();
            state.ResumeTiming();
        }
        for (const auto& t : texts) benchmark::DoNotOptimize(sizes.sizeFor(t, font, 240));
    }
    perItem(state, kTexts);
}
BENCHMARK(BM_TextSize)->Arg(0)->Arg(1)->ArgName("cached")->Unit(benchmark::kMillisecond);

void BM_BareTextLayout(benchmark::State& state) {
    const auto texts = messageTexts();
    const QFont font = toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16);
    for (auto _ : state) {
        for (const auto& t : texts) {
            QTextLayout layout(t, font);
            layout.beginLayout();
            double h = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(240);
                h += line.height();
            }
            layout.endLayout();
            benchmark::DoNotOptimize(h);
        }
    }
    perItem(state, kTexts);
}
BENCHMARK(BM_BareTextLayout)->Unit(benchmark::kMillisecond);

void BM_BareHashLookup(benchmark::State& state) {
    const auto texts = messageTexts();
    QHash<QString, double> table;
    for (const auto& t : texts) table.insert(t, t.size());
    for (auto _ : state)
        for (const auto& t : texts) benchmark::DoNotOptimize(table.value(t));
    perItem(state, kTexts);
}
BENCHMARK(BM_BareHashLookup)->Unit(benchmark::kMillisecond);

class Rows : public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
public:
    int numberOfRowsInSection(toolkit::TableView&, int) override { return kTexts; }
    double heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& p) override {
        return 44 + (p.row % 3) * 20;
    }
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& t, const toolkit::IndexPath& p) override {
        auto* cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = new toolkit::TableViewCell("row");
        cell->textLabel()->setText(texts[p.row]);
        return cell;
    }
    std::vector<QString> texts = messageTexts();
};

void BM_TableScroll(benchmark::State& state) {
    Rows rows;
    toolkit::TableView table;
    table.resize(375, 603);
    table.show();
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.reloadData();
    QApplication::processEvents();
    for (auto _ : state) {
        for (int r = 0; r < kTexts; ++r)
            table.scrollToRowAtIndexPath({0, r}, toolkit::TableView::ScrollPosition::Top, false);
        state.PauseTiming();
        table.setContentOffset(QPointF(0, 0));
        state.ResumeTiming();
    }
    perItem(state, kTexts);
}
BENCHMARK(BM_TableScroll)->Unit(benchmark::kMillisecond);

void BM_BareWidgetMove(benchmark::State& state) {
    QWidget parent;
    parent.resize(375, 603);
    std::vector<QLabel*> labels;
    for (int i = 0; i < 12; ++i) labels.push_back(new QLabel("row", &parent));
    parent.show();
    QApplication::processEvents();
    int y = 0;
    for (auto _ : state) {
        for (int r = 0; r < kTexts; ++r) {
            ++y;
            for (size_t i = 0; i < labels.size(); ++i) labels[i]->move(0, static_cast<int>(i) * 50 - y % 50);
        }
    }
    perItem(state, kTexts);
}
BENCHMARK(BM_BareWidgetMove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
