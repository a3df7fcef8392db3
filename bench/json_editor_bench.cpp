// The JSON editor on a configuration of 5,000 outbounds: opening it (decoding the text, building
// the tree model and the first frame of the tree with the outbounds list expanded), scrolling
// through it, and the text form of the text mode. Prints the longest hold of the event loop.

#include "features/profile/details/profile_config_text.h"
#include "features/profile/widget/json_editor/json_editor.h"
#include "features/profile/model/json_text_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTreeView>

#include "bench_support.h"

#include <benchmark/benchmark.h>

using namespace zarvo;
using json_editor::Json;

namespace {

// The reduced text of a configuration with `count` VLESS outbounds with TLS and a transport.
QString largeConfig(int count) {
    // Starting from an explicit array keeps the value a list even for a count of 0, where a
    // default Json would be null.
    Json outbounds = Json::array();
    for (int i = 0; i < count; ++i) {
        outbounds.push_back(Json{{"type", "vless"},
                                 {"tag", "proxy-" + std::to_string(i)},
                                 {"server", "s" + std::to_string(i) + ".example.net"},
                                 {"server_port", 443},
                                 {"uuid", "5c1e9a47-3b8d-4f26-9e0c-d2a417b6f3e8"},
                                 {"flow", "xtls-rprx-vision"},
                                 {"tls", {{"enabled", true}, {"server_name", "cdn.example.net"}, {"utls", {{"enabled", true}, {"fingerprint", "chrome"}}}}},
                                 {"transport", {{"type", "ws"}, {"path", "/ws"}}}});
    }
    // The endpoints list is spelled out as an empty array for the same reason; the reduction then
    // takes the document as text, so a caller that needs a Json parses the result again.
    const Json document{{"outbounds", outbounds}, {"endpoints", Json::array()}};
    return *reduceProfileConfig(QString::fromStdString(document.dump()));
}

// An editor on `text`, shown and laid out.
std::unique_ptr<json_editor::JsonEditor> openEditor(const QString& text) {
    // The callback drops the Json it is handed, as no benchmark here looks at it.
    auto editor = std::make_unique<json_editor::JsonEditor>(text, [](const Json&) {});
    editor->resize(900, 600);
    editor->show();
    // Runs the events that show() leaves queued, so that a caller timing this function also pays
    // for the layout and painting they do.
    QCoreApplication::processEvents();
    return editor;
}

// Each round builds a new editor from the same text, made once before the loop. The figure is
// taken while the editor is still alive, so its destruction at the end of the round is left out of
// both counters, though Google Benchmark's own time includes it.
void BM_OpenEditorOn5000Outbounds(benchmark::State& state) {
    const QString text = largeConfig(5000);
    double longest = 0, total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto editor = openEditor(text);
        const double ms = t.nsecsElapsed() / 1e6;
        longest = std::max(longest, ms);
        total += ms;
    }
    state.counters["open_ms"] = total / double(state.iterations());
    state.counters["longest_open_ms"] = longest;
}
BENCHMARK(BM_OpenEditorOn5000Outbounds)->Unit(benchmark::kMillisecond)->Iterations(10);

// The parts of the open: decoding the text, and building the model over the decoded document.
void BM_DecodeAndModel5000Outbounds(benchmark::State& state) {
    const std::string text = largeConfig(5000).toStdString();
    double decode = 0, model = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const Json document = Json::parse(text);
        decode += t.nsecsElapsed() / 1e6;
        // Restarting here keeps the decoding out of the model's share; both objects are destroyed
        // after the last reading, so freeing them counts in neither sum.
        t.restart();
        json_editor::JsonTreeModel built(document);
        model += t.nsecsElapsed() / 1e6;
    }
    state.counters["decode_ms"] = decode / double(state.iterations());
    state.counters["model_ms"] = model / double(state.iterations());
}
BENCHMARK(BM_DecodeAndModel5000Outbounds)->Unit(benchmark::kMillisecond)->Iterations(5);

// One editor serves all rounds, so each round scrolls on from where the previous one stopped.
void BM_ScrollThrough5000Outbounds(benchmark::State& state) {
    const auto editor = openEditor(largeConfig(5000));
    QScrollBar* bar = editor->tree()->verticalScrollBar();
    double longest = 0;
    for (auto _ : state) {
        for (int step = 0; step < 50; ++step) {
            QElapsedTimer t;
            t.start();
            // Moves by a fiftieth of the range and wraps round: with a maximum of 1030 the step is
            // 20, and 1020 is followed by 1040 % 1030 = 10. The lower bound of 1 avoids a modulo
            // by zero when there is nothing to scroll.
            bar->setValue((bar->value() + bar->maximum() / 50) % std::max(1, bar->maximum()));
            // repaint() paints at once, whereas update() would only queue a paint that could be
            // merged with others, so each step's time holds a frame of its own.
            editor->tree()->viewport()->repaint();
            QCoreApplication::processEvents();
            longest = std::max(longest, t.nsecsElapsed() / 1e6);
        }
    }
    state.counters["longest_scroll_frame_ms"] = longest;
}
BENCHMARK(BM_ScrollThrough5000Outbounds)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExpandAll5000Outbounds(benchmark::State& state) {
    const auto editor = openEditor(largeConfig(5000));
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        editor->expandAll();
        QCoreApplication::processEvents();
        longest = std::max(longest, t.nsecsElapsed() / 1e6);
        // Collapsing comes after the reading, so it stays out of the counter, and gives the next
        // round a collapsed tree to expand.
        editor->collapseAll();
        QCoreApplication::processEvents();
    }
    state.counters["longest_expand_all_ms"] = longest;
}
BENCHMARK(BM_ExpandAll5000Outbounds)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TextForm5000Outbounds(benchmark::State& state) {
    // Parsed once outside the loop, so only the making of the text form is timed.
    const Json document = Json::parse(largeConfig(5000).toStdString());
    for (auto _ : state) benchmark::DoNotOptimize(json_editor::textForm(document));
}
BENCHMARK(BM_TextForm5000Outbounds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runWidgetBenchmarks(argc, argv); }
